#pragma once

#include <string>
#include <string_view>
#include <vector>

// CSV as spreadsheets read it: UTF-8 with a byte-order mark, ";" between
// cells, CR LF after each record, quotes where a cell needs them.
namespace vantorel {

inline constexpr std::string_view Utf8_Bom = "\xEF\xBB\xBF";

// One record; a cell a spreadsheet would take for a formula (= + - @ first)
// gets a leading apostrophe, so it stays text.
std::string Csv_Record(const std::vector<std::string>& cells);

// The records of a file's bytes, the mark and the apostrophes above taken off.
std::vector<std::vector<std::string>> Parse_Csv(std::string_view bytes);

} // namespace vantorel
