#pragma once

#include "text/prompt.h"
#include "text/ui_texts.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel {

// The fixed first part of the GSDML file name.
inline constexpr std::string_view GSDML_First_Part = "GSDML-V2.25-Tarvex-";

// The fixed last part: "-" + year + two-digit month + two-digit day + ".xml".
std::string GSDML_Last_Part(int year, int month, int day);

// GSDML_Last_Part of today's local date; the window takes it once, when it
// is created, so the name keeps the date the program started on.
std::string GSDML_Last_Part_Today();

// Name_File_XML: the first part, the user part (as typed, joined by "_"
// unless it starts with one, left out when it is blank) and the last part.
std::string Compose_GSDML_Name(std::string_view user_part, std::string_view last_part);

// The step after the save dialog: the target is the chosen file's folder
// with the composed name; when it exists, the user is asked whether to
// overwrite it. No GSDML content is defined for this device, so nothing is
// written either way. Returns the target.
std::filesystem::path Save_PROFINET_XML(const std::filesystem::path& chosen, std::string_view name,
                                        const UI_Texts_Table& texts, Prompt& prompt);

} // namespace vantorel
