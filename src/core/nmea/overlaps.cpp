#include "nmea/overlaps.h"

#include "nmea/catalogue.h"
#include "util/ascii.h"
#include "util/int_conv.h"

#include <algorithm>
#include <vector>

namespace vantorel {

namespace {

constexpr int Text_Overlap = 1287;
// The same where the first, the second or both rules take one byte.
constexpr int Text_Overlap_First_Byte = 1560;
constexpr int Text_Overlap_Second_Byte = 1561;
constexpr int Text_Overlap_Both_Byte = 1562;
constexpr int Text_Status = 1288;
constexpr int Text_Overlap_Intro = 1290;
constexpr int Text_Overlap_Ask = 1291;
constexpr int Data_Bytes = Max_Position + 1;

} // namespace

std::vector<Byte_Span> Rule_Spans(const std::vector<Access_Rule>& rules) {
    std::vector<Byte_Span> spans;
    int row = 0;
    for (const Access_Rule& rule : rules) {
        ++row;
        if (!rule.Image_Enabled())
            continue;
        const int sentence = Find_Sentence(Trim(Text_Or(rule.Sentence, "")));
        const TFieldSentence* field = Sentence_Field(
            sentence, GetIndexDataField(sentence, Upper_Case(Trim(Text_Or(rule.DataField, "")))));
        // Read as the window's check and the image read it, "$10" and "0x10" too.
        const int position = Str_To_Int_Def(Text_Or(rule.Position, ""), -1);
        if (field == nullptr || position < 0 || position > Max_Position)
            continue;
        // The device cuts a value at the end of the array.
        spans.push_back({row, position, std::min(position + field->Dimension, Data_Bytes) - 1});
    }
    return spans;
}

std::vector<Overlap> Find_Overlaps(const std::vector<Byte_Span>& spans) {
    std::vector<Overlap> overlaps;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        for (std::size_t k = i + 1; k < spans.size(); ++k) {
            if (spans[i].first <= spans[k].last && spans[k].first <= spans[i].last)
                overlaps.push_back({spans[i], spans[k]});
        }
    }
    return overlaps;
}

int Bytes_Occupied(const std::vector<Byte_Span>& spans) {
    std::vector<bool> used(Data_Bytes);
    for (const Byte_Span& s : spans) {
        for (int b = s.first; b <= s.last; ++b)
            used[static_cast<std::size_t>(b)] = true;
    }
    return static_cast<int>(std::count(used.begin(), used.end(), true));
}

std::string Overlap_Text(const UI_Texts_Table& texts, const Overlap& o) {
    const bool a_byte = o.a.first == o.a.last;
    const bool b_byte = o.b.first == o.b.last;
    if (a_byte && b_byte)
        return Format_Numbers(texts[Text_Overlap_Both_Byte],
                              {o.a.row, o.a.first, o.b.row, o.b.first});
    if (a_byte)
        return Format_Numbers(texts[Text_Overlap_First_Byte],
                              {o.a.row, o.a.first, o.b.row, o.b.first, o.b.last});
    if (b_byte)
        return Format_Numbers(texts[Text_Overlap_Second_Byte],
                              {o.a.row, o.a.first, o.a.last, o.b.row, o.b.first});
    return Format_Numbers(texts[Text_Overlap],
                          {o.a.row, o.a.first, o.a.last, o.b.row, o.b.first, o.b.last});
}

std::map<int, std::string> Overlap_Tips(const UI_Texts_Table& texts,
                                        const std::vector<Access_Rule>& rules) {
    std::map<int, std::string> tips;
    for (const Overlap& o : Find_Overlaps(Rule_Spans(rules))) {
        const std::string line = Overlap_Text(texts, o);
        for (const int row : {o.a.row, o.b.row}) {
            std::string& tip = tips[row];
            tip += (tip.empty() ? "" : "\n") + line;
        }
    }
    return tips;
}

std::string Status_Text(const UI_Texts_Table& texts, const Access_Table& table) {
    return Format_Numbers(texts[Text_Status],
                          {table.Rule_Count(), Bytes_Occupied(Rule_Spans(table.Rules_To_Save()))});
}

std::string Overlap_Question(const UI_Texts_Table& texts, const Access_Table& table) {
    const std::vector<Overlap> overlaps = Find_Overlaps(Rule_Spans(table.Rules_To_Save()));
    if (overlaps.empty())
        return "";
    std::string text = texts[Text_Overlap_Intro] + "\n";
    for (const Overlap& o : overlaps)
        text += Overlap_Text(texts, o) + "\n";
    return text + texts[Text_Overlap_Ask];
}

std::vector<std::string> Overlap_Warnings(const UI_Texts_Table& texts,
                                          const std::vector<Access_Rule>& rules,
                                          const std::vector<int>& rows_in_image) {
    std::vector<Byte_Span> spans = Rule_Spans(rules);
    // Only the rules in the image fill the device's array.
    std::erase_if(spans, [&rows_in_image](const Byte_Span& s) {
        return std::find(rows_in_image.begin(), rows_in_image.end(), s.row) == rows_in_image.end();
    });
    std::vector<std::string> lines;
    for (const Overlap& o : Find_Overlaps(spans))
        lines.push_back(Overlap_Text(texts, o));
    return lines;
}

} // namespace vantorel
