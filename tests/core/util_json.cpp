#include "util/json.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(Json_String, Escapes_What_Json_Requires) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"Satellite ID [decimal]", "\"Satellite ID [decimal]\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"90\xC2\xB0 / \x7f", "\"90\xC2\xB0 / \x7f\""},
        // Bytes of another encoding: the output stays UTF-8.
        {"Temp\xB0"
         "C \xE2\x82",
         "\"Temp\\ufffdC \\ufffd\\ufffd\""},
        {"\xF0\x9F\x9A\xA2 ok", "\"\xF0\x9F\x9A\xA2 ok\""},
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(Json_String(text), json);
}

} // namespace
} // namespace vantorel
