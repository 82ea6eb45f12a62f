/*
 * Tests two readers of IPv4 address text. Split_IP_Address trims blanks around the address and its
 * parts, always writes all four parts and reports whether they form a valid address. When there
 * are more than four parts, everything after the third dot goes to the fourth. Parse_Four_Octets
 * is strict: it takes exactly four decimal octets of one to three digits, with no blanks or other
 * text, and returns the bytes in text order.
 */
#include "case_name.h"
#include "text/ip_address.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

struct Split_Case {
    const char* text;
    bool valid;
    std::array<std::string, 4> parts;
};

class Split_IP_Address_Cases : public ::testing::TestWithParam<Split_Case> {};

TEST_P(Split_IP_Address_Cases, ValidityAndParts) {
    const Split_Case& t = GetParam();
    // Every part starts as "old", so the expected values show each part is overwritten, even with
    // "" when the text is too short or empty.
    std::array<std::string, 4> parts{"old", "old", "old", "old"};
    EXPECT_EQ(Split_IP_Address(t.text, parts), t.valid);
    EXPECT_EQ(parts, t.parts);
}

INSTANTIATE_TEST_SUITE_P(
    , Split_IP_Address_Cases,
    ::testing::Values(Split_Case{"  192.168.2.205  ", true, {"192", "168", "2", "205"}},
                      Split_Case{"10 . 0 . 0 . 1", true, {"10", "0", "0", "1"}},
                      Split_Case{"0.0.0.0", true, {"0", "0", "0", "0"}},
                      Split_Case{"255.255.255.255", true, {"255", "255", "255", "255"}},
                      Split_Case{"192.168.2", false, {"192", "168", "", ""}},
                      Split_Case{"192.168.2.256", false, {"192", "168", "2", "256"}},
                      Split_Case{"a.b.c.d", false, {"a", "b", "c", "d"}},
                      Split_Case{"1.2.3.4.5", false, {"1", "2", "3", "4.5"}},
                      Split_Case{"1..3.4", false, {"1", "", "3", "4"}},
                      Split_Case{"-1.2.3.4", false, {"-1", "2", "3", "4"}},
                      Split_Case{"", false, {"", "", "", ""}}),
    [](const auto& info) { return test::Case_Name(info.index, info.param.text); });

struct Octets_Case {
    const char* text;
    bool valid;
};

class Parse_Four_Octets_Cases : public ::testing::TestWithParam<Octets_Case> {};

TEST_P(Parse_Four_Octets_Cases, OnlyFourDecimalOctets) {
    EXPECT_EQ(Parse_Four_Octets(GetParam().text).has_value(), GetParam().valid);
}

// "010" passes as three digits while "0001" fails on four; a trailing dot, a leading blank, a hex
// prefix and a suffix such as ";id" are all refused.
INSTANTIATE_TEST_SUITE_P(
    , Parse_Four_Octets_Cases,
    ::testing::Values(Octets_Case{"127.0.0.1", true}, Octets_Case{"255.255.255.255", true},
                      Octets_Case{"010.0.0.1", true}, Octets_Case{"192.168.2", false},
                      Octets_Case{"1.2.3.4.", false}, Octets_Case{" 1.2.3.4", false},
                      Octets_Case{"1.2.3.256", false}, Octets_Case{"0x7f.0.0.1", false},
                      Octets_Case{"1.2.3.0001", false}, Octets_Case{"1..3.4", false},
                      Octets_Case{"localhost", false}, Octets_Case{"-1.2.3.4", false},
                      Octets_Case{"1.2.3.4;id", false}, Octets_Case{"", false}),
    [](const auto& info) { return test::Case_Name(info.index, info.param.text); });

TEST(Parse_Four_Octets, FirstOctetFirst) {
    // The first octet of the text becomes element 0, so 192 comes first.
    EXPECT_EQ(Parse_Four_Octets("192.168.0.5"), (std::array<std::uint8_t, 4>{192, 168, 0, 5}));
}

} // namespace
} // namespace vantorel
