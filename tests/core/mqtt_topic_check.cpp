/*
 * Tests Check_MQTT_Topics, which checks the publish table and then the subscribe table. It returns
 * "Error row N" followed by the text of the first rule the failing row breaks, or nullopt when
 * nothing fails. Each test starts from rows that pass and changes a few cells. MQTT_Visibility
 * decides which columns are checked; Make_MQTT_Topics without it hides the IP address and input
 * template columns. Controllo_dati reports a failed check through a Prompt, and
 * Error_In_Topic_Template is the dollar rule used for templates.
 */
#include "mqtt/mqtt_topic_check.h"

#include "case_name.h"
#include "english_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Used as a StrictMock below, so any Error or Confirm call that a test does not expect fails it.
class Mock_Prompt : public Prompt {
public:
    MOCK_METHOD(void, Error, (const std::string& text), (override));
    MOCK_METHOD(bool, Confirm, (const std::string& text), (override));
};

// Every column is visible, so every rule is applied.
MQTT_Visibility All_Shown() {
    return {std::vector<bool>(Pub_Col_Count, true), std::vector<bool>(Sub_Col_Count, true)};
}

// One publish row that passes every rule, columns set by fixed number.
void Fill_Good_Pub(Topic_Table& t, int row) {
    t.Set_Text(row, Pub_Topic, "plant/temp");
    t.Set_Text(row, Pub_DataType, "Int");
    t.Set_Text(row, Pub_Dimension, "2");
    t.Set_Text(row, Pub_Position, "0");
    t.Set_Text(row, Pub_IPAddress, "192.168.2.167");
    t.Set_Text(row, Pub_Template, "$VALUE$");
    t.Set_Text(row, Pub_OnTimer, "N");
}

// Float with dimension 4 and port 502, both within their rules.
void Fill_Good_Sub(Topic_Table& t, int row) {
    t.Set_Text(row, Sub_Topic, "plant/set");
    t.Set_Text(row, Sub_DataType, "Float");
    t.Set_Text(row, Sub_Dimension, "4");
    t.Set_Text(row, Sub_Position, "10");
    t.Set_Text(row, Sub_IPAddress, "10.0.0.1");
    t.Set_Text(row, Sub_Port, "502");
}

struct Cell_Case {
    const char* label;
    std::vector<std::pair<int, const char*>> cells; // fixed column, text
    const char* expected;                           // "" when the row passes
};

void PrintTo(const Cell_Case& c, std::ostream* os) {
    *os << c.label;
}

class Publish_Rules : public ::testing::TestWithParam<Cell_Case> {};

// The case's cells overwrite the good row, so only the changed cells can fail, and the first
// failing rule in the check's order is the one reported.
TEST_P(Publish_Rules, Give_The_First_Failing_Rule_Of_The_Row) {
    const UI_Texts_Table& texts = test::English_Texts();
    TMQTT_Topics topics = Make_MQTT_Topics(texts, All_Shown());
    Fill_Good_Pub(topics.Pub, 1);
    for (const auto& [col, text] : GetParam().cells)
        topics.Pub.Set_Text(1, col, text);
    const auto error = Check_MQTT_Topics(topics, texts);
    // An expected text of "" means the row must pass.
    if (*GetParam().expected == '\0')
        EXPECT_EQ(error, std::nullopt);
    else
        EXPECT_EQ(error, std::string("Error row 1") + GetParam().expected);
}

// Topic comes before type and type before position, since only the earlier message appears. Topics
// may not hold + or # and must be valid UTF-8; surrounding blanks are accepted. Types are trimmed
// and matched without case. Int allows 1, 2, 4 or 8 and Float 4 or 8, String and Base64 need more
// than 0, and an unknown type has no dimension rule. Numbers are decimal only. Position runs 0 to
// 1999 and empty fails. Time needs 1 to 1000000000 only when OnTimer reads Y, and odd dollar
// counts fail.
INSTANTIATE_TEST_SUITE_P(
    Mqtt, Publish_Rules,
    ::testing::Values(
        Cell_Case{"good row", {}, ""},
        Cell_Case{"topic with +",
                  {{Pub_Topic, "plant/+/temp"}},
                  "!! [MQTT Publish] Topic not valid for MQTT: no + or #, at most 65535 bytes of "
                  "UTF-8"},
        Cell_Case{"topic with # before the type",
                  {{Pub_Topic, "plant/#"}, {Pub_DataType, ""}},
                  "!! [MQTT Publish] Topic not valid for MQTT: no + or #, at most 65535 bytes of "
                  "UTF-8"},
        Cell_Case{"topic not UTF-8",
                  {{Pub_Topic, "plant/\xE9t\xE9"}},
                  "!! [MQTT Publish] Topic not valid for MQTT: no + or #, at most 65535 bytes of "
                  "UTF-8"},
        Cell_Case{"topic with blanks and UTF-8", {{Pub_Topic, " b\xC3\xA2teau/cap "}}, ""},
        Cell_Case{
            "no type", {{Pub_DataType, "  "}}, "!! [MQTT Publish] Data Type must be selected"},
        Cell_Case{"type before position",
                  {{Pub_DataType, ""}, {Pub_Position, "x"}},
                  "!! [MQTT Publish] Data Type must be selected"},
        Cell_Case{"int 3",
                  {{Pub_Dimension, "3"}},
                  "!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8"},
        Cell_Case{"int 8", {{Pub_Dimension, "8"}}, ""},
        Cell_Case{
            "lower-case int with blanks", {{Pub_DataType, " int "}, {Pub_Dimension, "1"}}, ""},
        Cell_Case{"float 2",
                  {{Pub_DataType, "Float"}, {Pub_Dimension, "2"}},
                  "!! [MQTT Publish] Dimension must be equal to 4 or 8"},
        Cell_Case{"float 8", {{Pub_DataType, "Float"}, {Pub_Dimension, "8"}}, ""},
        Cell_Case{"string 0",
                  {{Pub_DataType, "String"}, {Pub_Dimension, "0"}},
                  "!! [MQTT Publish] Dimension must be major of 0"},
        Cell_Case{"string not a number",
                  {{Pub_DataType, "String"}, {Pub_Dimension, "ten"}},
                  "!! [MQTT Publish] Dimension must be major of 0"},
        Cell_Case{"base64 12", {{Pub_DataType, "Base64"}, {Pub_Dimension, "12"}}, ""},
        Cell_Case{"unknown type 1", {{Pub_DataType, "Blob"}, {Pub_Dimension, "1"}}, ""},
        Cell_Case{"position 2000",
                  {{Pub_Position, "2000"}},
                  "!! [MQTT Publish] Position must be beetween 0 and 1999"},
        Cell_Case{"position 1999", {{Pub_Position, "1999"}}, ""},
        // Decimal integers only: hexadecimal is no number here.
        Cell_Case{"position hex",
                  {{Pub_Position, "0x2"}},
                  "!! [MQTT Publish] Position must be beetween 0 and 1999"},
        Cell_Case{"dimension dollar hex",
                  {{Pub_DataType, "String"}, {Pub_Dimension, "$10"}},
                  "!! [MQTT Publish] Dimension must be major of 0"},
        Cell_Case{"int dimension hex",
                  {{Pub_Dimension, "0x2"}},
                  "!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8"},
        Cell_Case{"time hex",
                  {{Pub_OnTimer, "Y"}, {Pub_Time, "$10"}},
                  "!! [MQTT Publish] Time(ms) must be between 1 and 1000000000"},
        Cell_Case{"position -1",
                  {{Pub_Position, "-1"}},
                  "!! [MQTT Publish] Position must be beetween 0 and 1999"},
        Cell_Case{"position empty",
                  {{Pub_Position, ""}},
                  "!! [MQTT Publish] Position must be beetween 0 and 1999"},
        Cell_Case{"ip 256",
                  {{Pub_IPAddress, "192.168.2.256"}},
                  "!! [MQTT Publish] IP Address must be a Valid IP Address (Ex. 192.168.2.167)"},
        Cell_Case{"ip with blanks", {{Pub_IPAddress, " 10 . 0 . 0 . 1 "}}, ""},
        Cell_Case{"input template one dollar",
                  {{Pub_InputTemplate, "x$"}},
                  "!! [MQTT Publish] Input Template not Correct, Check the Keywords"},
        Cell_Case{"template one dollar",
                  {{Pub_Template, "$VALUE"}},
                  "!! [MQTT Publish] Template not Correct, Check the Keywords"},
        Cell_Case{"template four dollars", {{Pub_Template, "$A$-$B$"}}, ""},
        Cell_Case{"template no dollar", {{Pub_Template, "plain"}}, ""},
        Cell_Case{"time max", {{Pub_OnTimer, "Y"}, {Pub_Time, "1000000000"}}, ""},
        Cell_Case{"time above max",
                  {{Pub_OnTimer, "Y"}, {Pub_Time, "1000000001"}},
                  "!! [MQTT Publish] Time(ms) must be between 1 and 1000000000"},
        Cell_Case{"time 0 with lower-case on-timer",
                  {{Pub_OnTimer, " y "}, {Pub_Time, "0"}},
                  "!! [MQTT Publish] Time(ms) must be between 1 and 1000000000"},
        Cell_Case{"empty time without timer", {{Pub_OnTimer, "N"}, {Pub_Time, ""}}, ""},
        Cell_Case{"empty time, on-timer never touched", {{Pub_OnTimer, ""}, {Pub_Time, ""}}, ""}),
    [](const auto& info) { return test::Case_Name(info.param.label); });

TEST(Mqtt_Check, Skips_Ip_And_Templates_Of_Hidden_Columns) {
    const UI_Texts_Table& texts = test::English_Texts();
    // In this build the table comes without visibility, which hides the IP and input template
    // columns.
    TMQTT_Topics topics = Make_MQTT_Topics(texts); // this build: IP and input template hidden
    Fill_Good_Pub(topics.Pub, 1);
    topics.Pub.Set_Text(1, Pub_IPAddress, "not an address");
    topics.Pub.Set_Text(1, Pub_InputTemplate, "$");
    Fill_Good_Sub(topics.Sub, 1);
    topics.Sub.Set_Text(1, Sub_IPAddress, "a.b.c.d");
    // 70000 is beyond the highest port, yet passes, because only shown columns are checked.
    topics.Sub.Set_Text(1, Sub_Port, "70000");
    topics.Sub.Set_Text(1, Sub_InputTemplate, "$");
    EXPECT_EQ(Check_MQTT_Topics(topics, texts), std::nullopt);
}

TEST(Mqtt_Check, Applies_The_Subscribe_Rules_To_Shown_Columns) {
    const UI_Texts_Table& texts = test::English_Texts();
    const struct {
        int col;
        const char* text;
        const char* expected;
    } cases[] = {
        {Sub_DataType, "", "!! [MQTT Subscribe] Data Type must be selected"},
        {Sub_Dimension, "2", "!! [MQTT Subscribe] Dimension must be equal to 4 or 8"},
        {Sub_Position, "2000", "!! [MQTT Subscribe] Position must be beetween 0 and 1999"},
        {Sub_IPAddress, "1.2.3.4.5",
         "!! [MQTT Subscribe] IP Address must be a Valid IP Address (Ex. 192.168.2.167)"},
        {Sub_Port, "65536", "!! [MQTT Subscribe] Port must be between 0 and 65535"},
        {Sub_Port, "port", "!! [MQTT Subscribe] Port must be between 0 and 65535"},
        {Sub_InputTemplate, "$x",
         "!! [MQTT Subscribe] Input Template not Correct, Check the Keywords"},
        {Sub_Template, "$x", "!! [MQTT Subscribe] Template not Correct, Check the Keywords"},
    };
    for (const auto& c : cases) {
        // Fresh tables for each case, so a change made by one case cannot affect the next.
        TMQTT_Topics topics = Make_MQTT_Topics(texts, All_Shown());
        Fill_Good_Pub(topics.Pub, 1);
        Fill_Good_Sub(topics.Sub, 1);
        Fill_Good_Sub(topics.Sub, 2);
        topics.Sub.Set_Text(2, c.col, c.text);
        // Row 1 passes, so the error names row 2, counted within the subscribe table.
        EXPECT_EQ(Check_MQTT_Topics(topics, texts), std::string("Error row 2") + c.expected)
            << c.text;
    }
}

TEST(Mqtt_Check, Port_Limits_Are_Inclusive) {
    const UI_Texts_Table& texts = test::English_Texts();
    // Both limits are allowed: ports run from 0 to 65535 inclusive.
    for (const char* port : {"0", "65535"}) {
        TMQTT_Topics topics = Make_MQTT_Topics(texts, All_Shown());
        Fill_Good_Sub(topics.Sub, 1);
        topics.Sub.Set_Text(1, Sub_Port, port);
        EXPECT_EQ(Check_MQTT_Topics(topics, texts), std::nullopt) << port;
    }
}

TEST(Mqtt_Check, Publish_Errors_Come_First_And_Rows_After_An_Empty_Topic_Do_Not_Count) {
    const UI_Texts_Table& texts = test::English_Texts();
    TMQTT_Topics topics = Make_MQTT_Topics(texts);
    Fill_Good_Pub(topics.Pub, 1);
    Fill_Good_Pub(topics.Pub, 2);
    topics.Pub.Set_Text(2, Pub_Position, "5000");
    Fill_Good_Sub(topics.Sub, 1);
    topics.Sub.Set_Text(1, Sub_DataType, "");
    // The publish table is checked first, so its row 2 is reported although subscribe row 1 also
    // fails.
    EXPECT_EQ(Check_MQTT_Topics(topics, texts),
              "Error row 2!! [MQTT Publish] Position must be beetween 0 and 1999");

    // A topic of only blanks ends the publish list, so the row after it is no longer checked.
    topics.Pub.Set_Text(2, Pub_Topic, "   "); // ends the publish list before the bad row
    EXPECT_EQ(Check_MQTT_Topics(topics, texts),
              "Error row 1!! [MQTT Subscribe] Data Type must be selected");

    // An empty topic on the first subscribe row leaves no subscribe rows to check.
    topics.Sub.Set_Text(1, Sub_Topic, "");
    EXPECT_EQ(Check_MQTT_Topics(topics, texts), std::nullopt);
}

TEST(Mqtt_Check, Position_Limit_Follows_The_Data_Area_Sizes) {
    const UI_Texts_Table& texts = test::English_Texts();
    TMQTT_Topics topics = Make_MQTT_Topics(texts);
    // With Byte_IN set to 100, the publish position limit and its message become 0 to 99.
    topics.Byte_IN = 100;
    Fill_Good_Pub(topics.Pub, 1);
    topics.Pub.Set_Text(1, Pub_Position, "100");
    EXPECT_EQ(Check_MQTT_Topics(topics, texts),
              "Error row 1!! [MQTT Publish] Position must be beetween 0 and 99");
}

TEST(Mqtt_Check, Controllo_Dati_Raises_The_Message_Only_On_Failure) {
    const UI_Texts_Table& texts = test::English_Texts();
    TMQTT_Topics topics = Make_MQTT_Topics(texts);
    Fill_Good_Pub(topics.Pub, 1);
    ::testing::StrictMock<Mock_Prompt> prompt;
    // On success no prompt is shown; the strict mock would fail on any call.
    EXPECT_TRUE(Controllo_dati(topics, texts, prompt));

    topics.Pub.Set_Text(1, Pub_Dimension, "3");
    // On failure the prompt gets exactly one Error with the text Check_MQTT_Topics returns, and
    // the result is false.
    EXPECT_CALL(prompt,
                Error("Error row 1!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8"));
    EXPECT_FALSE(Controllo_dati(topics, texts, prompt));
}

TEST(Mqtt_Check, Template_Is_Malformed_With_An_Odd_Number_Of_Dollars) {
    EXPECT_FALSE(Error_In_Topic_Template(""));
    EXPECT_FALSE(Error_In_Topic_Template("$VALUE$"));
    EXPECT_FALSE(Error_In_Topic_Template("{\"v\":$VALUE$,\"t\":$TIME$}"));
    EXPECT_TRUE(Error_In_Topic_Template("$"));
    // Three dollars is an odd count, so the template is malformed, while "" and even counts pass.
    EXPECT_TRUE(Error_In_Topic_Template("$VALUE$ $"));
}

} // namespace
} // namespace vantorel
