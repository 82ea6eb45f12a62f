#pragma once

#include <string>
#include <string_view>
#include <vector>

// CSV as spreadsheets read it: UTF-8 with a byte-order mark, ";" between
// cells, CR LF after each record, quotes where a cell needs them.
namespace vantorel {

inline constexpr std::string_view Utf8_Bom = "\xEF\xBB\xBF";

// One record. A cell a spreadsheet would take for a formula (= + - @ TAB CR
// first) or that starts with an apostrophe gets a leading apostrophe, so that
// it stays text and reads back as it was.
std::string Csv_Record(const std::vector<std::string>& cells);

enum class Csv_Fault {
    None,
    Not_Utf8,     // a byte that is not UTF-8 (or an odd UTF-16 text)
    Open_Quote,   // a quote not closed at the end of the file
    Stray_Quote,  // a quote inside a cell that does not start with one
    Control_Char, // NUL or another control character other than TAB, CR, LF
};

struct Csv_Records {
    std::vector<std::vector<std::string>> records;
    Csv_Fault fault = Csv_Fault::None;
    int line = 0; // of the fault, from 1
    int byte = 0; // of a byte that is not UTF-8, from 1 in its line
};

// The records of a file's bytes: UTF-8 with or without its mark, or UTF-16
// with its mark; the apostrophes above taken off. The first fault stops it.
Csv_Records Parse_Csv(std::string_view bytes);

} // namespace vantorel
