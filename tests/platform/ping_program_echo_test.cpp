// The reachability check through the system's ping program, for users that
// may open neither ping sockets nor raw sockets.
#include "platform/socket_icmp_echo.h"
#include "temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace vantorel {
namespace {

using namespace std::chrono_literals;

class Ping_Program : public ::testing::Test {
protected:
    test::Temp_Dir dir;
    // The fake_ping test helper, which logs its arguments to FAKE_PING_LOG and exits with
    // FAKE_PING_EXIT.
    const std::filesystem::path fake = std::filesystem::path(VANTOREL_TEST_BIN_DIR) / "fake_ping";
    const std::filesystem::path log = dir / "log";

    void SetUp() override { setenv("FAKE_PING_LOG", log.c_str(), 1); }
    void TearDown() override {
        unsetenv("FAKE_PING_LOG");
        unsetenv("FAKE_PING_EXIT");
    }

    // Polls up to 500 times, 10 ms apart, so about 5 s; a state still Waiting after that is
    // returned as is.
    static Icmp_Echo::State Wait(Icmp_Echo& echo, std::size_t& bytes) {
        for (int i = 0; i < 500; ++i) {
            const Icmp_Echo::State s = echo.Poll_Reply(bytes);
            if (s != Icmp_Echo::State::Waiting)
                return s;
            std::this_thread::sleep_for(10ms);
        }
        return Icmp_Echo::State::Waiting;
    }
};

TEST_F(Ping_Program, ExitCodeIsTheOutcome) {
    struct Case {
        const char* exit;
        Icmp_Echo::State state;
        std::size_t bytes;
    };
    // Exit 0 is a reply with Echo_Data.size() bytes, exit 1 a reply with 0 bytes, exit 2 a
    // failure.
    for (const Case c :
         {Case{"0", Icmp_Echo::State::Replied, Echo_Data.size()},
          Case{"1", Icmp_Echo::State::Replied, 0}, Case{"2", Icmp_Echo::State::Failed, 0}}) {
        setenv("FAKE_PING_EXIT", c.exit, 1);
        Ping_Program_Echo echo(fake);
        ASSERT_TRUE(echo.Send_Echo("127.0.0.1"));
        // Starts at 99 so a reply that leaves bytes untouched is caught.
        std::size_t bytes = 99;
        EXPECT_EQ(Wait(echo, bytes), c.state) << c.exit;
        if (c.state == Icmp_Echo::State::Replied) {
            EXPECT_EQ(bytes, c.bytes) << c.exit;
        }
    }
    // Same data size as the socket's request, one request, no name look-up.
    EXPECT_EQ(test::Read_All(log), "-n -q -c 1 -s 24 -W 1 127.0.0.1\n"
                                   "-n -q -c 1 -s 24 -W 1 127.0.0.1\n"
                                   "-n -q -c 1 -s 24 -W 1 127.0.0.1\n");
}

TEST_F(Ping_Program, AddressIsCheckedBeforeAnythingStartsAndWrittenOutPlainly) {
    Ping_Program_Echo echo(fake);
    for (const char* bad : {"127.0.0", "localhost", "127.0.0.1 -f", "-f", "127.0.0.1;id", ""})
        EXPECT_FALSE(echo.Send_Echo(bad)) << bad;
    // No log file means no bad address ever started the program.
    EXPECT_FALSE(std::filesystem::exists(log));
    // Octets with leading zeros are read as decimal and written without them: 010 becomes 10, as
    // the log line below shows.
    ASSERT_TRUE(echo.Send_Echo("127.000.000.010"));
    std::size_t bytes = 0;
    Wait(echo, bytes);
    EXPECT_EQ(test::Read_All(log), "-n -q -c 1 -s 24 -W 1 127.0.0.10\n");
}

TEST_F(Ping_Program, MissingProgramFailsToSend) {
    // A path with no program behind it makes Send_Echo itself return false.
    Ping_Program_Echo echo(dir / "no-ping");
    EXPECT_FALSE(echo.Send_Echo("127.0.0.1"));
}

TEST_F(Ping_Program, SystemPingReachesLoopbackThroughTheCheck) {
    // Runs only where a system ping is found; the default-built echo then pings loopback through
    // Send_Ping, which sets ping_res to 1 on success.
    if (Ping_Program_Echo::System_Ping().empty())
        GTEST_SKIP() << "no ping program installed";
    Ping_Program_Echo echo;
    int ping_res = 0;
    EXPECT_TRUE(Send_Ping(echo, "127.0.0.1", ping_res, Steady_Ping_Clock()));
    EXPECT_EQ(ping_res, 1);
}

} // namespace
} // namespace vantorel
