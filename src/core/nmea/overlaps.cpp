/*
 * Finds rules whose filled bytes in the data array overlap and turns them into user texts.
 * Rule_Spans reduces rules to closed byte ranges, Find_Overlaps pairs every two ranges that share
 * a byte, and Overlap_Text words each pair. The tips, the status line, the question before saving
 * and the image warnings are all built on that chain, from either the access window's rules or
 * rules already interpreted for the image.
 */
#include "nmea/overlaps.h"

#include "nmea/catalogue.h"
#include "util/ascii.h"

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
// One flag per position 0..Max_Position, so Bytes_Occupied counts each byte once however many
// spans cover it.
constexpr int Data_Bytes = Max_Position + 1;

} // namespace

// A rule counts only when marked for the image, resolved and filling at least one byte; a rule at
// position 12 filling 4 bytes gives the span 12..15.
std::vector<Byte_Span> Rule_Spans(const std::vector<Rule_Meaning>& rules, bool in_image) {
    std::vector<Byte_Span> spans;
    for (const Rule_Meaning& rule : rules) {
        if (rule.image_enabled && rule.resolved && rule.filled > 0 &&
            (!in_image || rule.In_Image()))
            spans.push_back({rule.row, rule.slot.position, rule.slot.position + rule.filled - 1});
    }
    return spans;
}

std::vector<Byte_Span> Rule_Spans(const std::vector<Access_Rule>& rules) {
    // Interpreted against an empty ParGen_File with in_image false, so the spans do not depend on
    // the In_Image test.
    return Rule_Spans(Interpret_Rules(ParGen_File{}, rules), false);
}

std::vector<Overlap> Find_Overlaps(const std::vector<Byte_Span>& spans) {
    std::vector<Overlap> overlaps;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        for (std::size_t k = i + 1; k < spans.size(); ++k) {
            // Closed ranges meet when each starts no later than the other ends: 0..3 and 2..5
            // overlap (0 <= 5 and 2 <= 3), while 0..3 and 4..5 do not. Each pair keeps input
            // order, i before k.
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
    // The four wordings take different numbers: a one-byte span gives only its first byte, so the
    // argument lists hold four, five or six values.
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
            // Each overlap is written under both of its rows, and a row overlapping two others
            // gets two lines joined by a newline.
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
                                          const std::vector<Rule_Meaning>& rules) {
    std::vector<std::string> lines;
    for (const Overlap& o : Find_Overlaps(Rule_Spans(rules, true)))
        lines.push_back(Overlap_Text(texts, o));
    return lines;
}

} // namespace vantorel
