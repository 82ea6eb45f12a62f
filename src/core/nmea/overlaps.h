#pragma once

#include "nmea/access_table.h"
#include "text/ui_texts.h"

#include <map>
#include <string>
#include <vector>

// Rules whose values share bytes of the data array. They stay allowed, since
// a user may mean them, but the access window and check name them.
namespace vantorel {

// The bytes a rule fills: first to last, both included.
struct Byte_Span {
    int row;
    int first;
    int last;
};

// The rules the image takes ("Y") whose field belongs to their sentence and
// whose position is in the data array, in row order; rows count from 1.
std::vector<Byte_Span> Rule_Spans(const std::vector<Access_Rule>& rules);

struct Overlap {
    Byte_Span a, b; // a's row before b's
};
std::vector<Overlap> Find_Overlaps(const std::vector<Byte_Span>& spans);

// How many bytes of the data array the spans fill, each byte counted once.
int Bytes_Occupied(const std::vector<Byte_Span>& spans);

// "Warning! Row 1 (bytes 0-3) overlaps row 9 (bytes 2-5)"
std::string Overlap_Text(const UI_Texts_Table& texts, const Overlap& overlap);

// For each row whose bytes overlap another's, the lines that name the others,
// one a line (row, from 1, to text).
std::map<int, std::string> Overlap_Tips(const UI_Texts_Table& texts,
                                        const std::vector<Access_Rule>& rules);

// The access window's status line: rows in use and bytes of the array filled.
std::string Status_Text(const UI_Texts_Table& texts, const Access_Table& table);

// The question OK asks before saving rules that overlap, listing them; ""
// when none do.
std::string Overlap_Question(const UI_Texts_Table& texts, const Access_Table& table);

// The overlaps among the rules that reach the image (their rows, from 1, as
// the compile report lists them), one text each.
std::vector<std::string> Overlap_Warnings(const UI_Texts_Table& texts,
                                          const std::vector<Access_Rule>& rules,
                                          const std::vector<int>& rows_in_image);

} // namespace vantorel
