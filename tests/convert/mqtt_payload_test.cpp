/*
 * Checks how a publish rule turns raw data bytes into MQTT text. Publish_Value decodes the bytes
 * by the rule's type and dimension. Publish_Payload fills the rule's template with that value, the
 * topic, the mnemonic and a time text. Iso_Time_Text formats a clock time. The Rule helper fixes
 * topic and mnemonic, so template results can be compared with literal text.
 */
#include "convert/mqtt_payload.h"

#include <gtest/gtest.h>
#include <vector>

namespace vantorel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Publish_Rule Rule(Publish_Type type, int dimension, std::string templ = {}) {
    Publish_Rule r;
    r.type = type;
    r.dimension = dimension;
    r.topic = "ship/nav";
    r.mnemonic = "Heading";
    r.template_text = std::move(templ);
    return r;
}

TEST(MqttPayload, ValuesAreDecodedBigEndianByTheirType) {
    // Ints are big-endian two's complement over exactly dimension bytes. For example, 0xF4 as one
    // byte and 0xFF 0xF4 as two bytes are both -12, and bytes past the dimension are ignored.
    // Strings stop at the first zero byte, and invalid UTF-8, including a cut trailing sequence,
    // becomes U+FFFD. Base64 pads with = to a multiple of four characters.
    struct Case {
        Publish_Type type;
        int dimension;
        Bytes bytes;
        std::string text;
    } const cases[] = {
        {Publish_Type::Int, 1, {0xF4}, "-12"},
        {Publish_Type::Int, 1, {0x7F, 0xFF}, "127"}, // only its own bytes
        {Publish_Type::Int, 2, {0xFF, 0xF4}, "-12"},
        {Publish_Type::Int, 2, {0x12, 0x34}, "4660"},
        {Publish_Type::Int, 4, {0x80, 0, 0, 0}, "-2147483648"},
        {Publish_Type::Int, 4, {0, 0x01, 0xE2, 0x40}, "123456"},
        {Publish_Type::Int, 8, {0x80, 0, 0, 0, 0, 0, 0, 0}, "-9223372036854775808"},
        {Publish_Type::Int, 8, {0, 0, 0, 0, 0, 0, 0, 1}, "1"},
        {Publish_Type::Float, 4, {0x41, 0x20, 0, 0}, "10"},
        {Publish_Type::Float, 4, {0x40, 0x83, 0x33, 0x33}, "4.1"}, // the float's shortest text
        {Publish_Type::Float, 4, {0xC2, 0xF6, 0xE9, 0x79}, "-123.456"},
        {Publish_Type::Float, 8, {0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}, "0.1"},
        {Publish_Type::Float, 4, {0x7F, 0xC0, 0, 0}, "nan"},
        {Publish_Type::String, 6, {'G', 'P', 'S', 0, 'x', 'y'}, "GPS"},
        {Publish_Type::String,
         3,
         {'a', 0xFF, 'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {Publish_Type::String,
         4,
         {0xC3, 0xA9, 'e', 0xC3},
         "\xC3\xA9"
         "e\xEF\xBF\xBD"},
        {Publish_Type::String, 2, {0, 'a'}, ""},
        {Publish_Type::Base64, 1, {'M'}, "TQ=="},
        {Publish_Type::Base64, 2, {'M', 'a'}, "TWE="},
        {Publish_Type::Base64, 3, {'M', 'a', 'n'}, "TWFu"},
        {Publish_Type::Base64, 4, {0xFF, 0xFE, 0, 1}, "//4AAQ=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Publish_Value(Rule(c.type, c.dimension), c.bytes), c.text) << c.text;
}

TEST(MqttPayload, TemplatesReplaceTheirKeywords) {
    // An empty template publishes the bare value. Only VALUE, TOPIC, MNEMONIC and TIME between
    // dollar signs are replaced, every time they occur, and any other dollar text is left as
    // written.
    struct Case {
        const char* templ;
        const char* payload;
    } const cases[] = {
        {"", "4.1"},
        {"$VALUE$", "4.1"},
        {"{\"v\":$VALUE$,\"t\":\"$TOPIC$\",\"m\":\"$MNEMONIC$\",\"at\":\"$TIME$\"}",
         "{\"v\":4.1,\"t\":\"ship/nav\",\"m\":\"Heading\",\"at\":\"2026-12-13T13:00:30.696Z\"}"},
        {"$VALUE$ $VALUE$", "4.1 4.1"},
        {"$OTHER$=$VALUE$", "$OTHER$=4.1"}, // not ours: stays as written
        {"cost $5", "cost $5"},
        {"$$", "$$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Publish_Payload(Rule(Publish_Type::Float, 4, c.templ), "4.1",
                                  "2026-12-13T13:00:30.696Z"),
                  c.payload)
            << c.templ;
}

TEST(MqttPayload, TimeIsUtcWithMilliseconds) {
    // Milliseconds since the Unix epoch. The fraction must show as three digits and the zone as Z.
    const auto t = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797166830696));
    EXPECT_EQ(Iso_Time_Text(t), "2026-12-13T13:00:30.696Z");
}

} // namespace
} // namespace vantorel
