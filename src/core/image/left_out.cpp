#include "image/left_out.h"

namespace vantorel {

namespace {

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
    if (bank.accepted == 0)
        report += texts[Text_No_Rule] + "\n";
    if (!bank.left_out.empty())
        report += texts[Text_Left_Out_Head] + "\n" + Left_Out_Lines(texts, bank.left_out);
    return report;
}

std::string Send_Question(const UI_Texts_Table& texts, const Bank_Result& bank) {
    const std::string report = Left_Out_Report(texts, bank);
    return report.empty() ? report : report + "\n" + texts[Text_Send_Anyway];
}

std::string Compile_Report(const UI_Texts_Table& texts, const std::string& where,
                           const Bank_Result& bank) {
    std::string out = where + ": " + std::to_string(bank.accepted) + " rules accepted, " +
                      std::to_string(bank.skipped) + " skipped\n";
    out += Left_Out_Lines(texts, bank.left_out);
    if (bank.over_table > 0)
        out += std::to_string(bank.over_table) + " valid rules left out: the image holds at most " +
               std::to_string(bank::Item_Slots) + " rules\n";
    return out;
}

} // namespace vantorel
