/*
 * Validates the used rows of the MQTT publish and subscribe tables, and reports the first failing
 * row as a message built from UI texts. Check_MQTT_Topics checks the publish table against Byte_IN
 * and, only if that passes, the subscribe table against Byte_OUT. Each table is described by a
 * Table_Rules value that names its columns and the text index each rule raises. Check_Row applies
 * the rules in a fixed order and returns at the first failure, so each row reports at most one
 * problem.
 */
#include "mqtt/mqtt_topic_check.h"

#include "mqtt/publish_rules.h"
#include "text/ip_address.h"
#include "util/ascii.h"
#include "util/int_conv.h"

#include <algorithm>
#include <array>

namespace vantorel {

namespace {

// The text index of the message prefix. The row number and the rule's text follow it.
constexpr int Error_Row = 1351;
constexpr int Max_Time_ms = 1000000000;

// Where one table keeps the checked values and which texts its rules raise.
// A column of -1 has no rule in that table.
struct Table_Rules {
    int topic_col, data_type_col, dimension_col, position_col, ip_col, port_col, input_template_col,
        template_col, on_timer_col, time_col;
    // Indexes into UI_Texts_Table. A 0 stands beside a column of -1, whose rule never fires.
    int topic_text, no_type_text, int_text, float_text, positive_text, position_text, ip_text,
        port_text, input_template_text, template_text, time_text;
};

constexpr Table_Rules Pub_Rules{.topic_col = Pub_Topic,
                                .data_type_col = Pub_DataType,
                                .dimension_col = Pub_Dimension,
                                .position_col = Pub_Position,
                                .ip_col = Pub_IPAddress,
                                .port_col = -1,
                                .input_template_col = Pub_InputTemplate,
                                .template_col = Pub_Template,
                                .on_timer_col = Pub_OnTimer,
                                .time_col = Pub_Time,
                                .topic_text = 1490,
                                .no_type_text = 1352,
                                .int_text = 1353,
                                .float_text = 1354,
                                .positive_text = 1355,
                                .position_text = 1356,
                                .ip_text = 1374,
                                .port_text = 0,
                                .input_template_text = 1377,
                                .template_text = 1378,
                                .time_text = 1389};

// A subscription's topic may hold wildcards: it has no rule here.
constexpr Table_Rules Sub_Rules{.topic_col = -1,
                                .data_type_col = Sub_DataType,
                                .dimension_col = Sub_Dimension,
                                .position_col = Sub_Position,
                                .ip_col = Sub_IPAddress,
                                .port_col = Sub_Port,
                                .input_template_col = Sub_InputTemplate,
                                .template_col = Sub_Template,
                                .on_timer_col = -1,
                                .time_col = -1,
                                .topic_text = 0,
                                .no_type_text = 1357,
                                .int_text = 1358,
                                .float_text = 1359,
                                .positive_text = 1360,
                                .position_text = 1361,
                                .ip_text = 1375,
                                .port_text = 1376,
                                .input_template_text = 1379,
                                .template_text = 1380,
                                .time_text = 0};

// Reads decimal digits only, so a text such as "0x10", or any text that does not parse, gives -1
// and fails every range below.
int Int_Or_Minus_One(std::string_view text) {
    return Str_To_Int_Def(text, -1, Int_Digits::Decimal);
}

// The text index of the row's first failing rule, with the text to append
// (the position limit); 0 when the row passes.
struct Row_Error {
    int text = 0;
    std::string tail;
};

Row_Error Check_Row(const Topic_Table& t, int row, const Table_Rules& rules, int byte_size) {
    // shown treats a column of -1 as hidden, so rules on columns a table lacks are skipped. cell
    // trims the text before it is compared.
    auto shown = [&](int col) { return col >= 0 && t.Shown(col); };
    auto cell = [&](int col) { return std::string(Trim(t.Text(row, col))); };

    // The topic rule is not tied to a shown column, and it reads the untrimmed text.
    if (rules.topic_col >= 0 && Publish_Topic_Error(t.Text(row, rules.topic_col)))
        return {rules.topic_text, {}};
    if (shown(rules.data_type_col)) {
        const std::string type = Upper_Case(cell(rules.data_type_col));
        // Dimension is read even when its own column is hidden. INT needs 1, 2, 4 or 8 bytes,
        // FLOAT needs 4 or 8, and any other type needs a positive size.
        const int dim = Int_Or_Minus_One(t.Text(row, rules.dimension_col));
        if (type.empty())
            return {rules.no_type_text, {}};
        if (type == "INT") {
            if (dim != 1 && dim != 2 && dim != 4 && dim != 8)
                return {rules.int_text, {}};
        } else if (type == "FLOAT") {
            if (dim != 4 && dim != 8)
                return {rules.float_text, {}};
        } else if (dim < 1) {
            return {rules.positive_text, {}};
        }
    }
    if (shown(rules.position_col)) {
        const int pos = Int_Or_Minus_One(t.Text(row, rules.position_col));
        // The tail names the last allowed byte, for example 127 for a byte size of 128. A byte
        // size of 0 fails every row whose position column is shown.
        if (pos < 0 || pos >= byte_size)
            return {rules.position_text, std::to_string(byte_size - 1)};
    }
    if (shown(rules.ip_col)) {
        std::array<std::string, 4> parts;
        // The address only has to split into four parts, and the parts themselves are discarded.
        if (!Split_IP_Address(cell(rules.ip_col), parts))
            return {rules.ip_text, {}};
    }
    if (shown(rules.port_col)) {
        const int port = Int_Or_Minus_One(t.Text(row, rules.port_col));
        // Only the subscribe table has a port column.
        if (port < 0 || port > 65535)
            return {rules.port_text, {}};
    }
    if (shown(rules.input_template_col) && Error_In_Topic_Template(cell(rules.input_template_col)))
        return {rules.input_template_text, {}};
    if (shown(rules.template_col) && Error_In_Topic_Template(cell(rules.template_col)))
        return {rules.template_text, {}};
    // The timer rule applies only when the on-timer cell is Y in any letter case, whether or not
    // the time column is shown. The time must then be between 1 and Max_Time_ms.
    if (rules.time_col >= 0 && Upper_Case(cell(rules.on_timer_col)) == "Y") {
        const int time = Int_Or_Minus_One(t.Text(row, rules.time_col));
        if (time < 1 || time > Max_Time_ms)
            return {rules.time_text, {}};
    }
    return {};
}

std::optional<std::string> Check_Table(const Topic_Table& t, const Table_Rules& rules,
                                       int byte_size, const UI_Texts_Table& texts) {
    const int rows = t.Used_Rows();
    // Rows count from 1 to Used_Rows, and the same count appears in the message.
    for (int row = 1; row <= rows; ++row) {
        const Row_Error e = Check_Row(t, row, rules, byte_size);
        if (e.text != 0)
            return texts[Error_Row] + std::to_string(row) + texts[e.text] + e.tail;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> Check_MQTT_Topics(const TMQTT_Topics& topics,
                                             const UI_Texts_Table& texts) {
    // The subscribe table is checked only when every publish row passes.
    if (auto error = Check_Table(topics.Pub, Pub_Rules, topics.Byte_IN, texts))
        return error;
    return Check_Table(topics.Sub, Sub_Rules, topics.Byte_OUT, texts);
}

bool Controllo_dati(const TMQTT_Topics& topics, const UI_Texts_Table& texts, Prompt& prompt) {
    const auto error = Check_MQTT_Topics(topics, texts);
    if (error)
        prompt.Error(*error);
    return !error;
}

bool Error_In_Topic_Template(std::string_view text) {
    // Counts every "$" sign. "a/$x$/b" has two and passes, while "a/$x" has one and fails.
    return std::count(text.begin(), text.end(), '$') % 2 != 0;
}

} // namespace vantorel
