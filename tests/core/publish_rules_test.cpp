/*
 * Tests turning the MQTT publish grid into rules. Table builds a topics table with
 * Make_MQTT_Topics and writes one Row per grid row from row 1, adding the mnemonic "m" plus the
 * row number. Read_Publish_Rules reads each row once into a typed rule and drops any row the
 * window would refuse. Publish_Topic_Error validates topic names, and Publish_Warnings reports
 * rows that can never publish.
 */
#include "english_texts.h"
#include "mqtt/publish_rules.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Topic, type, dimension and position must be given. The rest default to QoS 0, publishing on
// change, no timer, not retained and no template.
struct Row {
    const char* topic;
    const char* type;
    const char* dimension;
    const char* position;
    const char* qos = "0";
    const char* on_change = "Y";
    const char* on_timer = "N";
    const char* time = "";
    const char* retained = "N";
    const char* templ = "";
};

TMQTT_Topics Table(const std::vector<Row>& rows) {
    TMQTT_Topics t = Make_MQTT_Topics(test::English_Texts());
    int r = 1;
    for (const Row& row : rows) {
        t.Pub.Set_Text(r, Pub_Topic, row.topic);
        t.Pub.Set_Text(r, Pub_DataType, row.type);
        t.Pub.Set_Text(r, Pub_Dimension, row.dimension);
        t.Pub.Set_Text(r, Pub_Position, row.position);
        t.Pub.Set_Text(r, Pub_QoS, row.qos);
        t.Pub.Set_Text(r, Pub_OnChange, row.on_change);
        t.Pub.Set_Text(r, Pub_OnTimer, row.on_timer);
        t.Pub.Set_Text(r, Pub_Time, row.time);
        t.Pub.Set_Text(r, Pub_Retained, row.retained);
        t.Pub.Set_Text(r, Pub_Template, row.templ);
        t.Pub.Set_Text(r, Pub_Mnemonic, "m" + std::to_string(r));
        ++r;
    }
    return t;
}

TEST(PublishRules, RowsAreReadOnceIntoWhatTheySend) {
    const auto rules = Read_Publish_Rules(Table({
        {"a", " int ", "8", "0", "2", "y", "N", "", "Y", " {$VALUE$} "},
        {"b", "Float", "4", "10", "1", "N", "Y", "250"},
        {"c", "String", "20", "1990"},  // cut at the end of the data array
        {"d", "Base64", "3", "7", "7"}, // a QoS that is no QoS: 0
    }));
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0].type, Publish_Type::Int);
    EXPECT_EQ(rules[0].dimension, 8);
    EXPECT_EQ(rules[0].qos, 2);
    EXPECT_TRUE(rules[0].retained);
    EXPECT_TRUE(rules[0].on_change);
    EXPECT_EQ(rules[0].template_text, "{$VALUE$}");
    EXPECT_EQ(rules[0].mnemonic, "m1");
    EXPECT_EQ(rules[1].type, Publish_Type::Float);
    EXPECT_EQ(rules[1].position, 10);
    EXPECT_FALSE(rules[1].on_change);
    EXPECT_TRUE(rules[1].on_timer);
    EXPECT_EQ(rules[1].period, std::chrono::milliseconds(250));
    EXPECT_EQ(rules[2].dimension, 10);
    EXPECT_EQ(rules[2].row, 3);
    EXPECT_EQ(rules[3].type, Publish_Type::Base64);
    EXPECT_EQ(rules[3].qos, 0);
}

TEST(PublishRules, RowsTheWindowWouldRefuseAreLeftOut) {
    // Each of these is refused in turn: an Int of 3 bytes, a Float of 2, position 2000 (past the
    // end of the data), a wildcard topic, a template "$VALUE" without braces, and a timer period
    // of 0. Only "kept" survives.
    const auto rules = Read_Publish_Rules(Table({
        {"int3", "Int", "3", "0"},
        {"float2", "Float", "2", "0"},
        {"pos", "Int", "2", "2000"},
        {"wild/#", "Int", "2", "0"},
        {"odd", "Int", "2", "0", "0", "Y", "N", "", "N", "$VALUE"},
        {"timer0", "Int", "2", "0", "0", "N", "Y", "0"},
        {"kept", "Int", "2", "0"},
    }));
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].topic, "kept");
}

TEST(PublishRules, TopicsFollowMqttsRules) {
    struct Case {
        std::string topic;
        bool good;
    } const cases[] = {
        {"ship/nav/heading", true},
        {"/", true},
        {"a b/c\xC3\xA9", true},
        {"", false},
        {"ship/+/x", false},
        {"ship/#", false},
        {"a\xFF", false},
        {std::string("a\0b", 3), false},
        {std::string(65535, 'x'), true},
        {std::string(65536, 'x'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!Publish_Topic_Error(c.topic), c.good) << c.topic.substr(0, 20);
}

TEST(PublishRules, CheckWarnsOfRowsThatNeverPublish) {
    // Rows 1 and 4 have neither flag on ("N"/"N" and ""/""). Row 3's lower-case "y" timer with
    // period 5 publishes, so it gets no warning.
    const auto warnings = Publish_Warnings(Table({{"a", "Int", "2", "0", "0", "N", "N"},
                                                  {"b", "Int", "2", "0", "0", "Y", "N"},
                                                  {"c", "Int", "2", "0", "0", "", "y", "5"},
                                                  {"d", "Int", "2", "0", "0", "", ""}}),
                                           test::English_Texts());
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Warning row 1!! [MQTT Publish] Neither OnChange nor OnTimer is "
                            "checked: the row never publishes",
                            "Warning row 4!! [MQTT Publish] Neither OnChange nor OnTimer is "
                            "checked: the row never publishes"}));
}

} // namespace
} // namespace vantorel
