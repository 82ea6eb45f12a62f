/*
 * Drives Send_Ping with a scripted echo client and a fake clock, so no network or real time is
 * involved. Scripted_Echo records each host it is asked to ping and gives request n the n-th
 * scripted Answer, or then_ after the script runs out. Send_Ping alternates Send_Echo and
 * Poll_Reply, pausing through the clock between polls. Every case checks the result, the ping_res
 * code left behind, the number of requests, and the elapsed fake time.
 */
#include "image/ping_loop.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using std::chrono::milliseconds;

// How the fake device answers one request.
struct Answer {
    enum Kind { Reply, Silent, Send_Fails, Poll_Fails } kind = Silent;
    milliseconds after{0};
    std::size_t bytes = 24;
};

// An echo client answering from a script, on a clock that Idle moves 10 ms on.
class Scripted_Echo : public Icmp_Echo {
public:
    explicit Scripted_Echo(std::vector<Answer> script, Answer then = {})
        : script_(std::move(script)), then_(then) {}

    bool Send_Echo(const std::string& host) override {
        hosts.push_back(host);
        // A cap so that a Send_Ping that never stops ends on a failed send instead of hanging. The
        // request count then exposes it.
        if (hosts.size() > 1000)
            return false; // a runaway loop
        // Requests are counted from 1, so request n takes script_[n - 1].
        current_ = hosts.size() <= script_.size() ? script_[hosts.size() - 1] : then_;
        sent_at_ = now;
        return current_.kind != Answer::Send_Fails;
    }
    State Poll_Reply(std::size_t& data_bytes) override {
        if (current_.kind == Answer::Poll_Fails)
            return State::Failed;
        // A reply is visible only once at least `after` has passed on the fake clock since the
        // send. A Silent answer never replies.
        if (current_.kind != Answer::Reply || now - sent_at_ < current_.after)
            return State::Waiting;
        data_bytes = current_.bytes;
        return State::Replied;
    }
    Ping_Clock Clock() {
        return {[this] { return now; }, [this] { now += milliseconds(10); }, {}};
    }

    std::vector<std::string> hosts;
    milliseconds now{1000};

private:
    std::vector<Answer> script_;
    Answer then_;
    Answer current_;
    milliseconds sent_at_{0};
};

// Answers 20 ms after the send with the default 24 data bytes.
const Answer Quick{Answer::Reply, milliseconds(20)};
const Answer Silent{Answer::Silent};

struct Ping_Case {
    const char* name;
    std::vector<Answer> script;
    Answer then;
    bool reached;
    int ping_res;
    std::size_t requests;
};

class Send_Ping_Cases : public ::testing::TestWithParam<Ping_Case> {};

TEST_P(Send_Ping_Cases, Outcome) {
    const Ping_Case& t = GetParam();
    Scripted_Echo echo(t.script, t.then);
    // Starts at -1 so the check proves Send_Ping wrote the code.
    int ping_res = -1;
    EXPECT_EQ(Send_Ping(echo, "10.0.0.9", ping_res, echo.Clock()), t.reached);
    EXPECT_EQ(ping_res, t.ping_res);
    EXPECT_EQ(echo.hosts.size(), t.requests);
    EXPECT_EQ(echo.hosts.front(), "10.0.0.9");
    // Never much past the 5 s budget plus one reply wait.
    EXPECT_LE(echo.now - milliseconds(1000), milliseconds(5500));
}

INSTANTIATE_TEST_SUITE_P(
    , Send_Ping_Cases,
    ::testing::Values(
        Ping_Case{"AnsweringDevice", {}, Quick, true, 1, 2},
        Ping_Case{"AnswersFromTheThirdRequest", {Silent, Silent}, Quick, true, 1, 4},
        Ping_Case{"SuccessesNeedNotFollowEachOther", {Quick, Silent}, Quick, true, 1, 3},
        Ping_Case{"SilentDevice", {}, Silent, false, 2, 13},
        Ping_Case{
            "LateRepliesCountAsSilence", {}, {Answer::Reply, milliseconds(450)}, false, 2, 13},
        Ping_Case{"RepliesWithoutData", {}, {Answer::Reply, milliseconds(300), 0}, false, 2, 17},
        Ping_Case{"LastReplyDecides", {Quick}, Silent, false, 2, 14},
        Ping_Case{"UnusableAddress", {}, {Answer::Send_Fails}, false, 0, 1},
        Ping_Case{"FailureAfterATimeOutKeepsPingRes", {Silent}, {Answer::Poll_Fails}, false, 2, 2}),
    [](const auto& info) { return info.param.name; });

TEST(Send_Ping, CancelStopsTheCheckAtTheNextPause) {
    Scripted_Echo echo({}, Silent);
    Ping_Clock clock = echo.Clock();
    int pauses = 0;
    // Cancelled counts its calls and reports a cancel on the 25th. The test expects Send_Ping to
    // stop right there, without a second request.
    clock.Cancelled = [&pauses] { return ++pauses == 25; };
    int ping_res = 0;
    EXPECT_FALSE(Send_Ping(echo, "127.0.0.1", ping_res, clock));
    EXPECT_EQ(pauses, 25);
    EXPECT_EQ(echo.hosts.size(), 1u); // no request after the cancel
}

} // namespace
} // namespace vantorel
