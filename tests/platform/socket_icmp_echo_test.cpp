/*
 * Tests Socket_Icmp_Echo: host strings that are not four decimal octets are refused by Send_Echo
 * and by Send_Ping, and a real echo to loopback, where the sandbox allows an ICMP socket, comes
 * back with the request's data size.
 */
#include "case_name.h"
#include "platform/socket_icmp_echo.h"

#include <gtest/gtest.h>
#include <thread>

namespace vantorel {
namespace {

using namespace std::chrono_literals;

class Refused_Hosts : public ::testing::TestWithParam<const char*> {};

TEST_P(Refused_Hosts, NotSent) {
    Socket_Icmp_Echo echo;
    EXPECT_FALSE(echo.Send_Echo(GetParam()));
    // Starts at -1 so the check sees Send_Ping write 0 for a refused host.
    int ping_res = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Send_Ping(echo, GetParam(), ping_res, Steady_Ping_Clock()));
    EXPECT_EQ(ping_res, 0);
    // Under 100 ms shows the refusal comes before any wait for a reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

// Names are never looked up; only four decimal octets are an address.
INSTANTIATE_TEST_SUITE_P(, Refused_Hosts,
                         ::testing::Values("", "127.0..1", "localhost", "127.0.0", "127.0.0.1.5",
                                           "256.0.0.1", "127.0.0.1 ", " 127.0.0.1", "127.0.0.-1",
                                           "0x7f.0.0.1", "1270.0.0.1"),
                         [](const auto& info) { return test::Case_Name(info.index, info.param); });

// Skips when the sandbox allows neither ping sockets nor raw sockets.
class Loopback_Echo : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp sends the echo that each test then uses.
        if (!echo.Send_Echo("127.0.0.1"))
            GTEST_SKIP() << "no ICMP socket allowed here";
    }
    Socket_Icmp_Echo echo;
};

TEST_F(Loopback_Echo, ReplyCarriesTheData) {
    std::size_t bytes = 0;
    Icmp_Echo::State state = Icmp_Echo::State::Waiting;
    // Up to 200 polls 10 ms apart, about 2 s, before giving up on a reply.
    for (int i = 0; i < 200 && state == Icmp_Echo::State::Waiting; ++i) {
        state = echo.Poll_Reply(bytes);
        if (state == Icmp_Echo::State::Waiting)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(state, Icmp_Echo::State::Replied);
    EXPECT_EQ(bytes, Echo_Data.size());
}

TEST_F(Loopback_Echo, CheckSucceeds) {
    int ping_res = -1;
    EXPECT_TRUE(Send_Ping(echo, "127.0.0.1", ping_res, Steady_Ping_Clock()));
    EXPECT_EQ(ping_res, 1);
}

} // namespace
} // namespace vantorel
