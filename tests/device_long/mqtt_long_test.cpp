// The MQTT output over time, against Debian's broker: the timer's period
// over five seconds, QoS 1 messages kept across a broker restart, and a
// broker that never answers while Modbus masters poll.
#include "../device/config_folder.h"
#include "../device/device_process.h"
#include "../device/modbus_client.h"
#include "../device/nmea_log.h"
#include "mqtt_broker.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <sstream>

namespace vantorel::test {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
// Address sanitizer builds run slower, so the latency bound below is checked only when this is
// false.
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

const std::vector<Access_Row> Heading_Rule = {
    {"HDT", "Heading, degrees True, Number [floating point]", 0}};

// Counts occurrences of what in text; searching again from at + 1 also counts overlapping ones.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct Long_Fixture : ::testing::Test {
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body, so each test here needs the mosquitto broker
        // installed.
        if (!Mqtt_Broker::Installed())
            GTEST_SKIP() << "mosquitto is not installed (scripts/install-deps)";
    }
    // Config keys that point the converter at a broker on the loopback address and the port given.
    std::vector<std::pair<std::string, std::string>> Keys(int port) {
        return {{"MQTT_Server_URL", "127.0.0.1"}, {"MQTT_Server_Port", std::to_string(port)}};
    }
    Temp_Dir dir;
};

TEST_F(Long_Fixture, TheTimerKeepsItsPeriodOverFiveSeconds) {
    Mqtt_Broker broker;
    Mqtt_Subscriber sub(broker.Port());
    // The last field, 250, is the period in ms that the test expects between ticks.
    Running_Device device({"--config",
                           Write_Config(dir, "timer", Keys(broker.Port()), Heading_Rule,
                                        {{"t/tick", "Int", 1, 0, 0, false, "$TIME$", false, 250}}),
                           "--port", "0", "--boot-port", "0"});
    // Waits for the connection, so the 5.6 s below are spent publishing.
    ASSERT_FALSE(device.Wait_For("MQTT: connected to").empty()) << device.Output();
    // 5.6 s at 250 ms per tick gives about 22 messages, enough for the 21 needed below.
    std::this_thread::sleep_for(5600ms);
    // The converter's own time of each message.
    std::vector<double> times;
    std::istringstream in(sub.Output());
    const std::regex time(R"(^t/tick 0 0 \d{4}-\d\d-\d\dT(\d\d):(\d\d):(\d\d\.\d{3})Z$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // Each time becomes seconds since midnight, e.g. 04:35:19.250 gives 16519.25.
        if (std::regex_match(line, m, time))
            times.push_back(std::stod(m[1]) * 3600 + std::stod(m[2]) * 60 + std::stod(m[3]));
    }
    ASSERT_GE(times.size(), 21u) << sub.Output();
    // Uses the converter's own timestamps, so delays at the subscriber do not count; messages 0
    // and 20 are 20 periods apart.
    const double five_seconds = times[20] - times[0];
    EXPECT_NEAR(five_seconds, 5.0, 0.5) << "20 periods of 250 ms";
}

TEST_F(Long_Fixture, QosOneMessagesWaitForTheBrokerToComeBack) {
    Mqtt_Broker broker;
    Running_Device device({"--config",
                           Write_Config(dir, "restart", Keys(broker.Port()), Heading_Rule,
                                        {{"t/heading", "Float", 4, 0, 1}}),
                           "--port", "0", "--boot-port", "0", "--rs232", "tcp:0"});
    const int input = std::atoi(device.Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(input, 0) << device.Output();
    ASSERT_FALSE(device.Wait_For("MQTT: connected to").empty()) << device.Output();
    const int fd = Connect_Local(input);
    ASSERT_GE(fd, 0);

    broker.Stop();
    // The device must notice the loss before the lines are sent, so their messages queue while it
    // is disconnected.
    ASSERT_FALSE(device.Wait_For("connection to .* lost").empty()) << device.Output();
    std::this_thread::sleep_for(1200ms); // the first try again has failed
    // Ten HDT lines arrive while no broker runs; each gives a QoS 1 message that must wait.
    for (int v = 1; v <= 10; ++v) {
        ASSERT_TRUE(Send_All(fd, Hdt_Line(v)));
        std::this_thread::sleep_for(20ms);
    }
    broker.Start();
    // The subscriber joins only after the restart, so it sees only what the device sends after
    // reconnecting.
    Mqtt_Subscriber sub(broker.Port());
    ASSERT_FALSE(device.Wait_For("connected again to", 10s).empty()) << device.Output();
    for (int v = 1; v <= 10; ++v) {
        char payload[32];
        // The expected payload is v tenths with one decimal, e.g. v 3 gives 0.3; v 10 is written
        // as 1, not 1.0.
        std::snprintf(payload, sizeof payload, "t/heading 1 0 %d.%d\n", v / 10, v % 10);
        const std::string text = v % 10 == 0 ? "t/heading 1 0 1\n" : payload;
        EXPECT_FALSE(sub.Wait_For(text, 5s).empty()) << text << sub.Output();
    }
    ::close(fd);
    // One loss and one reconnection are logged, although the first retry failed in between.
    EXPECT_EQ(Count(device.Output(), "lost ("), 1) << device.Output();
    EXPECT_EQ(Count(device.Output(), "connected again"), 1) << device.Output();
}

TEST_F(Long_Fixture, ABrokerThatNeverAnswersDelaysNoMaster) {
    // A "broker" whose kernel accepts the connection and no one ever reads.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Listens but never calls accept: the kernel completes the handshake and queues what is sent,
    // and nothing reads it.
    ASSERT_EQ(::listen(silent, 16), 0);
    // Bound to port 0, so getsockname gives the port the kernel picked.
    socklen_t len = sizeof a;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    // 125 headings over bytes 0 to 499, and a row for each byte: a line
    // makes hundreds of messages, more than the queue holds.
    std::vector<Access_Row> rules;
    std::vector<Publish_Row> rows;
    // p % 4 == 0 gives 125 rules at bytes 0, 4, ..., 496, and each of the 500 bytes gets its own
    // row.
    for (int p = 0; p < 500; ++p) {
        if (p % 4 == 0)
            rules.push_back({"HDT", "Heading, degrees True, Number [floating point]", p});
        rows.push_back({"r/" + std::to_string(p), "Int", 1, p});
    }
    // No broker keys in the config; the broker comes from --mqtt-broker instead.
    Running_Device device({"--config", Write_Config(dir, "silent", {}, rules, rows),
                           "--mqtt-broker", url, "--port", "0", "--boot-port", "0", "--rs232",
                           "tcp:0"});
    const int port = std::atoi(device.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    const int input = std::atoi(device.Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(port, 0) << device.Output();

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::vector<double>> latencies(5);
    std::vector<std::thread> threads;
    // Five masters poll 125 registers every 10 ms while the device's MQTT side is blocked.
    for (int m = 0; m < 5; ++m)
        threads.emplace_back([&, m] {
            Modbus_Client master(port);
            while (!stop) {
                const auto start = Steady::now();
                if (master.Read(0, 125).size() != 125)
                    ++failures;
                latencies[m].push_back(
                    std::chrono::duration<double, std::milli>(Steady::now() - start).count());
                std::this_thread::sleep_for(10ms);
            }
        });
    // Values that change all along: each one a message for the silent broker.
    const double cpu_before = Cpu_Seconds(device.Pid());
    const auto wall_before = Steady::now();
    const int fd = Connect_Local(input);
    for (int i = 0; i < 300; ++i) {
        Send_All(fd, Hdt_Line(i % 3600));
        std::this_thread::sleep_for(10ms);
    }
    stop = true;
    for (auto& t : threads)
        t.join();
    ::close(fd);
    // Waiting for the broker costs nothing: no loop spinning on its socket.
    const double wall = std::chrono::duration<double>(Steady::now() - wall_before).count();
    // Under a quarter of the wall time: a loop retrying the blocked socket would use far more.
    EXPECT_LT(Cpu_Seconds(device.Pid()) - cpu_before, wall / 4);

    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    ASSERT_GT(all.size(), 500u);
    EXPECT_EQ(failures, 0);
    if (!Sanitized) {
        // The 99th percentile is the sample at index size * 99 / 100, e.g. 990 of 1000.
        EXPECT_LT(all[all.size() * 99 / 100], 20.0) << "99th percentile of the masters, ms";
    }
    // SIGUSR1 makes the device print its counters; the MQTT line must show published 0 and waiting
    // exactly 10000.
    device.Signal(SIGUSR1);
    // The queue is full, the oldest messages dropped and counted.
    EXPECT_FALSE(device
                     .Wait_For(R"(mqtt: connected no, published 0, dropped [1-9]\d*, )"
                               R"(reconnections 0, waiting 10000)")
                     .empty())
        << device.Output();
    ::close(silent);
}

} // namespace
} // namespace vantorel::test
