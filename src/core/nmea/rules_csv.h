#pragma once

#include "app/workspace.h"
#include "text/ui_texts.h"

#include <string>
#include <string_view>

// The rules of the access table in and out of spreadsheets: the table's
// columns under its headers, one rule a line, CSV as spreadsheets read it.
namespace vantorel {

// The saved access file's rules, each attribute as the file holds it (a
// missing one as an empty cell), under the headers of the user's language.
// Throws File_Error for a file that does not parse.
std::string Export_Rules_Csv(const Workspace& ws, const UI_Texts_Table& texts);

// Reads the file's bytes (UTF-8 with or without its mark, UTF-16 with its
// mark; the header line first), checks the rules as the access window would on
// OK, and replaces the access file atomically with the rules exactly as the
// cells hold them. Unless keep_left_out, a value the window would show as an
// empty cell, a rule that would not reach the device and one the image would
// hold other than written fail too, as the window asks before saving them.
// Returns the first error, naming its line, and writes nothing then; "" on
// success.
std::string Import_Rules_Csv(const Workspace& ws, std::string_view bytes,
                             const UI_Texts_Table& texts, bool keep_left_out = false);

} // namespace vantorel
