/*
 * Turns the publish topic table into typed publish rules and reports rows that never publish.
 * Read_Publish_Rules walks the used rows once, reading type, size, position, template, QoS, retain
 * and timing. It drops each row that fails a check rather than reporting it. Publish_Topic_Error
 * and Error_In_Topic_Template supply two of those checks. Publish_Warnings looks at the same used
 * rows on its own.
 */
#include "mqtt/publish_rules.h"

#include "mqtt/mqtt_topic_check.h"
#include "util/ascii.h"
#include "util/codepage.h"
#include "util/int_conv.h"

namespace vantorel {

namespace {

constexpr int Warning_Row = 1491;
constexpr int Never_Publishes = 1492;
constexpr std::size_t Max_Topic_Bytes = 65535;

// Only "Y", in any case and with blanks around it, counts as checked. "N", an empty cell or any
// other text does not.
bool Checked(const Topic_Table& t, int row, int col) {
    return Upper_Case(Trim(t.Text(row, col))) == "Y";
}

} // namespace

// The checks run in order and the first one that fails gives the reason. NUL is tested apart
// because a NUL is valid UTF-8.
std::optional<std::string> Publish_Topic_Error(std::string_view topic) {
    if (topic.empty())
        return "is empty";
    if (topic.size() > Max_Topic_Bytes)
        return "is longer than 65535 bytes";
    if (!Is_Valid_Utf8(topic))
        return "is not UTF-8";
    if (topic.find('\0') != std::string_view::npos)
        return "holds a NUL character";
    if (topic.find_first_of("+#") != std::string_view::npos)
        return "holds a wildcard (+ or #), which only a subscription may";
    return std::nullopt;
}

std::vector<Publish_Rule> Read_Publish_Rules(const TMQTT_Topics& topics) {
    const Topic_Table& t = topics.Pub;
    std::vector<Publish_Rule> rules;
    const int rows = t.Used_Rows();
    for (int row = 1; row <= rows; ++row) {
        Publish_Rule r;
        r.row = row;
        r.topic = t.Text(row, Pub_Topic);
        const std::string type = Upper_Case(Trim(t.Text(row, Pub_DataType)));
        r.dimension = Str_To_Int_Def(t.Text(row, Pub_Dimension), -1, Int_Digits::Decimal);
        r.position = Str_To_Int_Def(t.Text(row, Pub_Position), -1, Int_Digits::Decimal);
        // The type text is matched without regard to case. Int takes 1, 2, 4 or 8 bytes, Float 4
        // or 8, and String and Base64 any positive size. An unparsable size is -1 and fails every
        // case.
        if (type == "INT" &&
            (r.dimension == 1 || r.dimension == 2 || r.dimension == 4 || r.dimension == 8))
            r.type = Publish_Type::Int;
        else if (type == "FLOAT" && (r.dimension == 4 || r.dimension == 8))
            r.type = Publish_Type::Float;
        else if (type == "STRING" && r.dimension >= 1)
            r.type = Publish_Type::String;
        else if (type == "BASE64" && r.dimension >= 1)
            r.type = Publish_Type::Base64;
        else
            continue;
        // The start must lie inside the Byte_IN bytes of the input area. Example: with Byte_IN
        // 2000, position 1998 and dimension 8, the size is cut to 2 below.
        if (r.position < 0 || r.position >= topics.Byte_IN || Publish_Topic_Error(r.topic))
            continue;
        // A value that would run past the data array is cut there.
        r.dimension = std::min(r.dimension, topics.Byte_IN - r.position);
        r.template_text = std::string(Trim(t.Text(row, Pub_Template)));
        if (Error_In_Topic_Template(r.template_text))
            continue;
        const std::string qos(Trim(t.Text(row, Pub_QoS)));
        // Any text but "1" or "2", blanks aside, gives QoS 0.
        r.qos = qos == "1" ? 1 : qos == "2" ? 2 : 0;
        r.retained = Checked(t, row, Pub_Retained);
        r.on_change = Checked(t, row, Pub_OnChange);
        r.on_timer = Checked(t, row, Pub_OnTimer);
        if (r.on_timer) {
            // A period that is not a number, or lies outside 1 to 1000000000 ms, drops the row.
            // Without on_timer the period stays 0.
            const int ms = Str_To_Int_Def(t.Text(row, Pub_Time), -1, Int_Digits::Decimal);
            if (ms < 1 || ms > 1000000000)
                continue;
            r.period = std::chrono::milliseconds(ms);
        }
        r.mnemonic = t.Text(row, Pub_Mnemonic);
        // row keeps the table's row number, so dropped rows leave gaps.
        rules.push_back(std::move(r));
    }
    return rules;
}

std::vector<std::string> Publish_Warnings(const TMQTT_Topics& topics, const UI_Texts_Table& texts) {
    std::vector<std::string> lines;
    const Topic_Table& t = topics.Pub;
    const int rows = t.Used_Rows();
    // Covers every used row, including rows Read_Publish_Rules drops. Each line is the row number
    // between two texts.
    for (int row = 1; row <= rows; ++row)
        if (!Checked(t, row, Pub_OnChange) && !Checked(t, row, Pub_OnTimer))
            lines.push_back(texts[Warning_Row] + std::to_string(row) + texts[Never_Publishes]);
    return lines;
}

} // namespace vantorel
