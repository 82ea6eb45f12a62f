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
                      Split_Case{"", false, {"", "", "", ""}}));

} // namespace
} // namespace vantorel
