/*
 * Turns compile results into lines in the user's language. Entries of the texts table are filled
 * through Format_Numbers, which takes numbers such as rows and the slot count, and Format_Texts,
 * which takes rule texts. Reason_Text and Notice_Text word a single item. The line functions put
 * the row in front, the list functions join lines that each end in a line break, and
 * Left_Out_Report, Send_Question and Compile_Report combine the lists. Window_Loses notices name
 * their own row and are left out of Notice_Lines.
 */
#include "image/left_out.h"

#include "nmea/catalogue.h"

namespace vantorel {

namespace {

// These are indexes into the texts table. Each entry is formatted with the values its case passes.
constexpr int Text_Row_Left_Out = 1571;
constexpr int Text_Enable_Not_Y = 1572;
constexpr int Text_No_Settings = 1573;
constexpr int Text_No_Channel = 1574;
constexpr int Text_Channel_Off = 1575;
constexpr int Text_Channel_Unknown = 1576;
constexpr int Text_Sentence_Unknown = 1577;
constexpr int Text_Field_Unknown = 1578;
constexpr int Text_Image_Full = 1579;
constexpr int Text_No_Rule = 1580;
constexpr int Text_Left_Out_Head = 1581;
constexpr int Text_Send_Anyway = 1582;
constexpr int Text_Channel_Not_Saved = 1585;
constexpr int Text_Row = 1587;
constexpr int Text_Position_Not_Number = 1588;
constexpr int Text_Position_Spelling = 1589;
constexpr int Text_Position_Outside = 1590;
constexpr int Text_Value_Cut = 1591;
constexpr int Text_Post_Op_Unknown = 1592;
constexpr int Text_Post_Op_Spelling = 1593;
constexpr int Text_Mark_Spelling = 1594;
constexpr int Text_Index_Outside = 1595;
constexpr int Text_Noticed_Head = 1596;
constexpr int Text_Window_Loses = 1570;

// Image_Full breaks to the final return, which fills in Item_Slots (128). That return also serves
// any reason value not listed.
std::string Reason_Text(const UI_Texts_Table& texts, const Left_Out_Rule& rule) {
    switch (rule.reason) {
    case Left_Out::Enable_Not_Y:
        return Format_Texts(texts[Text_Enable_Not_Y], {rule.text});
    case Left_Out::No_Settings:
        return texts[Text_No_Settings];
    case Left_Out::No_Channel:
        return texts[Text_No_Channel];
    case Left_Out::Channel_Off:
        return Format_Texts(texts[Text_Channel_Off], {rule.text});
    case Left_Out::Channel_Not_Saved:
        return Format_Texts(texts[Text_Channel_Not_Saved], {rule.text});
    case Left_Out::Channel_Unknown:
        return Format_Texts(texts[Text_Channel_Unknown], {rule.text});
    case Left_Out::Sentence_Unknown:
        return Format_Texts(texts[Text_Sentence_Unknown], {rule.text});
    case Left_Out::Field_Unknown:
        return Format_Texts(texts[Text_Field_Unknown], {rule.text});
    case Left_Out::Image_Full:
        break;
    }
    return Format_Numbers(texts[Text_Image_Full], {static_cast<long long>(bank::Item_Slots)});
}

} // namespace

std::string Notice_Text(const UI_Texts_Table& texts, const Rule_Meaning& rule,
                        const Rule_Notice& n) {
    switch (n.note) {
    case Rule_Note::Position_Not_Number:
        return Format_Texts(texts[Text_Position_Not_Number], {n.text});
    case Rule_Note::Position_Spelling:
        return Format_Texts(texts[Text_Position_Spelling], {n.text, n.taken});
    case Rule_Note::Position_Outside:
        // The text gets the written text, the Max_Position limit and the value the image took.
        return Format_Texts(texts[Text_Position_Outside],
                            {n.text, std::to_string(Max_Position), n.taken});
    case Rule_Note::Value_Cut:
        // The text gets the rule's position, Max_Position, the value taken and the rule's length.
        return Format_Texts(texts[Text_Value_Cut],
                            {std::to_string(rule.slot.position), std::to_string(Max_Position),
                             n.taken, std::to_string(rule.length)});
    case Rule_Note::Post_Op_Unknown:
        return Format_Texts(texts[Text_Post_Op_Unknown], {n.text});
    case Rule_Note::Post_Op_Spelling:
        return Format_Texts(texts[Text_Post_Op_Spelling], {n.text, n.taken});
    case Rule_Note::Mark_Spelling:
        return Format_Texts(texts[Text_Mark_Spelling], {n.attribute, n.text, n.taken});
    case Rule_Note::Index_Outside: {
        // The upper bound comes from the catalogue, and 0 is shown when the sentence and field
        // have no instance index.
        const Instance_Index* index = Find_Instance_Index(rule.slot.sentence, rule.slot.field);
        return Format_Texts(texts[Text_Index_Outside],
                            {n.text, std::to_string(index ? index->High : 0), n.taken});
    }
    case Rule_Note::Window_Loses:
        // Window_Loses falls through to the final return, which formats the row number first and
        // then the notice text.
        break;
    }
    // The text names its row itself.
    return Format_Texts(Format_Numbers(texts[Text_Window_Loses], {rule.row}), {n.text});
}

std::string Notice_Line(const UI_Texts_Table& texts, const Rule_Meaning& rule,
                        const Rule_Notice& notice) {
    const std::string text = Notice_Text(texts, rule, notice);
    // Window_Loses text already holds its row, so it is not wrapped in the row prefix a second
    // time.
    return notice.note == Rule_Note::Window_Loses
               ? text
               : Format_Texts(Format_Numbers(texts[Text_Row], {rule.row}), {text});
}

std::string Notice_Lines(const UI_Texts_Table& texts, const std::vector<Rule_Meaning>& rules) {
    std::string lines;
    for (const Rule_Meaning& rule : rules) {
        for (const Rule_Notice& n : rule.notices) {
            // Window-only notices say nothing about the image, so they are kept out of these
            // lines.
            if (n.note != Rule_Note::Window_Loses)
                lines += Notice_Line(texts, rule, n) + "\n";
        }
    }
    return lines;
}

std::string Left_Out_Line(const UI_Texts_Table& texts, const Left_Out_Rule& rule) {
    return Format_Texts(Format_Numbers(texts[Text_Row_Left_Out], {rule.row}),
                        {Reason_Text(texts, rule)});
}

std::string Left_Out_Lines(const UI_Texts_Table& texts, const std::vector<Left_Out_Rule>& rules) {
    std::string lines;
    for (const Left_Out_Rule& rule : rules)
        lines += Left_Out_Line(texts, rule) + "\n";
    return lines;
}

std::string Left_Out_Report(const UI_Texts_Table& texts, const Bank_Result& bank) {
    std::string report;
    // The no-rule line comes first and can be followed by the other sections.
    if (bank.accepted == 0)
        report += texts[Text_No_Rule] + "\n";
    if (!bank.left_out.empty())
        report += texts[Text_Left_Out_Head] + "\n" + Left_Out_Lines(texts, bank.left_out);
    // The notice heading is added only when at least one notice line exists.
    if (const std::string noticed = Notice_Lines(texts, bank.rules); !noticed.empty())
        report += texts[Text_Noticed_Head] + "\n" + noticed;
    return report;
}

std::string Send_Question(const UI_Texts_Table& texts, const Bank_Result& bank) {
    const std::string report = Left_Out_Report(texts, bank);
    // An empty report gives an empty question, so "" means there is nothing to ask before sending.
    return report.empty() ? report : report + "\n" + texts[Text_Send_Anyway];
}

std::string Compile_Report(const UI_Texts_Table& texts, const std::string& where,
                           const Bank_Result& bank) {
    // The count line is always printed, even for zero counts, and its wording is fixed English
    // rather than a table text.
    std::string out = where + ": " + std::to_string(bank.accepted) + " rules accepted, " +
                      std::to_string(bank.skipped) + " skipped\n";
    out += Left_Out_Lines(texts, bank.left_out);
    out += Notice_Lines(texts, bank.rules);
    // The line about the full table appears only when some valid rule found no slot.
    if (bank.over_table > 0)
        out += std::to_string(bank.over_table) + " valid rules left out: the image holds at most " +
               std::to_string(bank::Item_Slots) + " rules\n";
    return out;
}

} // namespace vantorel
