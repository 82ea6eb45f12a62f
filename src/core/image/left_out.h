#pragma once

#include "image/bank.h"
#include "text/ui_texts.h"

#include <string>
#include <vector>

// The rules an image leaves out, in the user's language: the lines that
// check, compile, the access window, Update Device and Try on emulator show.
namespace vantorel {

// "row 3: no serial channel; the rule will not reach the device"
std::string Left_Out_Line(const UI_Texts_Table& texts, const Left_Out_Rule& rule);

// One line per rule, each ended by a line break.
std::string Left_Out_Lines(const UI_Texts_Table& texts, const std::vector<Left_Out_Rule>& rules);

// What a notice says, without its row: "position "abc" is not a number; the
// image takes 0".
std::string Notice_Text(const UI_Texts_Table& texts, const Rule_Meaning& rule,
                        const Rule_Notice& notice);
// "row 3: position ...".
std::string Notice_Line(const UI_Texts_Table& texts, const Rule_Meaning& rule,
                        const Rule_Notice& notice);
// A line for each notice of the rules about what the image holds (not those
// about the window alone), in row order, each ended by a line break.
std::string Notice_Lines(const UI_Texts_Table& texts, const std::vector<Rule_Meaning>& rules);

// What an image leaves out: that it holds no rule, the rules the user
// enabled that it does not hold, and those it holds other than as written;
// "" when every enabled rule is in it as written.
std::string Left_Out_Report(const UI_Texts_Table& texts, const Bank_Result& bank);

// What compile prints once the image is made: "<where>: N rules accepted,
// M skipped", a line for each rule left out, and the valid rules the image
// had no slot for.
std::string Compile_Report(const UI_Texts_Table& texts, const std::string& where,
                           const Bank_Result& bank);

// The question asked before an image goes to the device when it leaves
// rules out, holds one other than as written or holds none; "" when every
// enabled rule is in it as written.
std::string Send_Question(const UI_Texts_Table& texts, const Bank_Result& bank);

} // namespace vantorel
