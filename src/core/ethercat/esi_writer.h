#pragma once

#include "app/workspace.h"
#include "ethercat/esi_sources.h"
#include "text/prompt.h"
#include "text/ui_texts.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel {

// A name from the settings or the tables as character data of the device
// description: &, < and > escaped, every character outside ASCII as a
// numeric character reference, so that the file is plain ASCII. Text that is
// not UTF-8 is read as Windows-1252; characters XML cannot hold become U+FFFD.
std::string ESI_Escape(std::string_view text);

// The device description, line by line, each line ended by CR LF.
std::string ESI_Lines(const TESI_Data& data);

// ESI_Lines, written atomically to the target. Throws File_Error.
void Write_ESI_Lines(const TESI_Data& data, const std::filesystem::path& target);

// Reads the configuration's saved files and writes the device description.
// A source that does not parse throws File_Error and nothing is written.
void Create_ESI_File(const Workspace& ws, const std::filesystem::path& target);

// The step after the save dialog: ".xml" is added to a name without
// extension, an existing file is replaced only when the user confirms.
// True when the file was written.
bool Save_ESI_File(const Workspace& ws, std::filesystem::path chosen, const UI_Texts_Table& texts,
                   Prompt& prompt);

} // namespace vantorel
