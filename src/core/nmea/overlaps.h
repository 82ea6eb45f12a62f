#pragma once

#include "image/rule_meaning.h"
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

// The bytes the device fills for the rules marked "Y" whose field belongs to
// their sentence, at the position the image stores, in row order (rows from
// 1); those the image holds only when in_image.
std::vector<Byte_Span> Rule_Spans(const std::vector<Rule_Meaning>& rules, bool in_image);
// The same for rules as the access window saves them, whatever their channel.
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

// The overlaps among the rules that reach the image, one text each.
std::vector<std::string> Overlap_Warnings(const UI_Texts_Table& texts,
                                          const std::vector<Rule_Meaning>& rules);

} // namespace vantorel
