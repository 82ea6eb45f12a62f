#pragma once

#include "app/workspace.h"
#include "text/ui_texts.h"

#include <string>
#include <string_view>

// The rules of the access table in and out of spreadsheets: the table's
// columns under its headers, one rule a line, CSV as spreadsheets read it.
namespace vantorel {

// The saved access file's rules, each attribute as the file holds it.
// Throws File_Error for a file that does not parse.
std::string Export_Rules_Csv(const Workspace& ws, const UI_Texts_Table& texts);

// Checks the lines as the access window would on loading and on OK, and
// replaces the access file atomically when all pass. A rule that would not
// reach the device fails too unless keep_left_out, as the window asks before
// saving one. Returns the first error, naming its line, and writes nothing
// then; "" on success.
std::string Import_Rules_Csv(const Workspace& ws, std::string_view csv, const UI_Texts_Table& texts,
                             bool keep_left_out = false);

} // namespace vantorel
