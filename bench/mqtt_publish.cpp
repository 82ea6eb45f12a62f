// The MQTT output of vantorel-device against Debian's broker on loopback:
// the time from a sentence's last byte on a TCP input to the message at a
// subscriber (median, 99th percentile), and messages per second with 500
// on-change rows fed at full speed, against the reference: a plain
// libmosquitto loop publishing as many messages to the same broker.
#include <benchmark/benchmark.h>

#ifdef VANTOREL_DEVICE
#include "config_folder.h"
#include "device_process.h"
#include "mqtt_broker.h"
#include "nmea_log.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mosquitto.h>
#include <mutex>

using namespace vantorel;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

// A libmosquitto subscriber on its own thread: counts the messages, keeps
// the last payload and when the first and last came.
class Subscriber {
public:
    // Subscribes to "#" so that every topic arrives; this pointer is the user data that On_Message
    // casts back, and loop_start runs the network loop on a thread of its own.
    explicit Subscriber(int port) {
        mosquitto_lib_init();
        mosq_ = mosquitto_new(nullptr, true, this);
        mosquitto_message_callback_set(mosq_, On_Message);
        mosquitto_connect(mosq_, "127.0.0.1", port, 60);
        mosquitto_subscribe(mosq_, nullptr, "#", 0);
        mosquitto_loop_start(mosq_);
    }
    // The loop thread is stopped and joined before destroy, so no callback runs after the object
    // is freed.
    ~Subscriber() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, true);
        mosquitto_destroy(mosq_);
    }
    // Waits until the last payload is `payload`.
    bool Wait_Payload(const std::string& payload, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        // Returns false if the payload has not arrived within the limit; if it is already the last
        // payload, it returns true at once.
        return changed_.wait_for(lock, limit, [&] { return last_ == payload; });
    }
    // Waits until messages stop for a while; their count and the time from
    // the first to the last.
    std::pair<std::uint64_t, double> Burst(std::chrono::milliseconds quiet) {
        // Checks after every quiet period and returns once there has been at least one message and
        // no message for a quiet period.
        for (;;) {
            std::this_thread::sleep_for(quiet);
            std::lock_guard lock(mutex_);
            if (count_ > 0 && Steady::now() - last_at_ >= quiet)
                return {count_, std::chrono::duration<double>(last_at_ - first_at_).count()};
        }
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        count_ = 0;
    }

private:
    // Runs on the loop thread; the mutex guards every field that Wait_Payload and Burst read.
    static void On_Message(mosquitto*, void* self, const mosquitto_message* m) {
        auto* s = static_cast<Subscriber*>(self);
        std::lock_guard lock(s->mutex_);
        s->last_.assign(static_cast<const char*>(m->payload),
                        static_cast<std::size_t>(m->payloadlen));
        s->last_at_ = Steady::now();
        // The first message since construction or Reset also stamps first_at_.
        if (s->count_++ == 0)
            s->first_at_ = s->last_at_;
        s->changed_.notify_all();
    }

    mosquitto* mosq_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string last_;
    std::uint64_t count_ = 0;
    Steady::time_point first_at_{}, last_at_{};
};

// Configuration keys that point the device's MQTT output at the test broker.
std::vector<std::pair<std::string, std::string>> Keys(int port) {
    return {{"MQTT_Server_URL", "127.0.0.1"}, {"MQTT_Server_Port", std::to_string(port)}};
}

void BM_Tcp_To_Mqtt(benchmark::State& state) {
    test::Temp_Dir dir;
    test::Mqtt_Broker broker;
    Subscriber sub(broker.Port());
    // One HDT heading rule at position 0 and one 4-byte Float row on b/heading, so each heading
    // becomes one message.
    test::Running_Device device(
        {"--config",
         test::Write_Config(dir, "latency", Keys(broker.Port()),
                            {{"HDT", "Heading, degrees True, Number [floating point]", 0}},
                            {{"b/heading", "Float", 4, 0}}),
         "--rs232", "tcp:0", "--port", "0", "--boot-port", "0"});
    const int input = std::atoi(device.Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    const int fd = test::Connect_Local(input);
    // An empty result from Wait_For is read as the broker connection line never appearing.
    if (fd < 0 || device.Wait_For("MQTT: connected to").empty()) {
        state.SkipWithError("the device did not start or connect");
        return;
    }
    std::vector<double> samples;
    int tenths = 0;
    for (auto _ : state) {
        // Tenths of a degree, 1 to 3599 and then back to 0, so each line carries a different
        // payload from the one before.
        tenths = (tenths + 1) % 3600;
        char text[16];
        const float value = static_cast<float>(tenths) / 10;
        // to_chars prints the shortest text that reads back as the same float, e.g. 12.5 for 125
        // tenths; the subscriber must see exactly this text.
        const auto r = std::to_chars(text, text + sizeof text, value);
        const std::string expected(text, r.ptr);
        const std::string line = test::Hdt_Line(tenths);
        const auto start = Steady::now();
        test::Send_All(fd, line);
        // Two seconds without the expected payload ends the run as an error; samples taken so far
        // are still reported.
        if (!sub.Wait_Payload(expected, 2s)) {
            state.SkipWithError("a message did not come");
            break;
        }
        const std::chrono::duration<double> took = Steady::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e6);
    }
    ::close(fd);
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[samples.size() * 99 / 100];
    }
}
BENCHMARK(BM_Tcp_To_Mqtt)->UseManualTime()->Iterations(2000);

// The reference publishes `count` small messages over 500 topics as fast as
// its loop lets it.
void Reference_Publish(int port, std::uint64_t count) {
    // No loop thread here: queued publishes are written only when mosquitto_loop is called.
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    mosquitto_connect(m, "127.0.0.1", port, 60);
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::string topic = "r/" + std::to_string(k % 500);
        const std::string payload = std::to_string(k % 256);
        mosquitto_publish(m, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), 0, false);
        // Every 64th publish runs one loop pass with zero timeout to push queued data to the
        // broker.
        if (k % 64 == 0)
            mosquitto_loop(m, 0, 1);
    }
    // Keeps looping while data is still queued, so all count messages are written before
    // disconnecting.
    while (mosquitto_want_write(m))
        mosquitto_loop(m, 10, 1);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
}

void BM_Publish_Rate(benchmark::State& state) {
    test::Temp_Dir dir;
    test::Mqtt_Broker broker;
    // 125 rules write the heading as floats over bytes 0 to 499; 500 rows
    // publish one byte each when it changes.
    std::vector<test::Access_Row> rules;
    // p steps by 4, so the 125 rules sit at 0, 4, …, 496 and cover bytes 0 to 499.
    for (int p = 0; p < 500; p += 4)
        rules.push_back({"HDT", "Heading, degrees True, Number [floating point]", p});
    std::vector<test::Publish_Row> rows;
    for (int p = 0; p < 500; ++p)
        rows.push_back({"r/" + std::to_string(p), "Int", 1, p});
    test::Running_Device device({"--config",
                                 test::Write_Config(dir, "rate", Keys(broker.Port()), rules, rows),
                                 "--rs232", "tcp:0", "--port", "0", "--boot-port", "0"});
    const int input = std::atoi(device.Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    if (input <= 0 || device.Wait_For("MQTT: connected to").empty()) {
        state.SkipWithError("the device did not start or connect");
        return;
    }
    std::string lines;
    // 100 headings of 100, 107, …, 793 tenths; neighbouring values differ, so the bytes change
    // from line to line.
    for (int k = 0; k < 100; ++k)
        lines += test::Hdt_Line(100 + 7 * k);
    double device_rate = 0, reference_rate = 0;
    std::uint64_t messages = 0;
    for (auto _ : state) {
        {
            // A new subscriber per phase starts counting from zero; the 200 ms pause comes before
            // any data is sent.
            Subscriber sub(broker.Port());
            std::this_thread::sleep_for(200ms);
            const int fd = test::Connect_Local(input);
            test::Send_All(fd, lines);
            // Ends after 500 ms without a message; seconds spans the first to the last message
            // only.
            const auto [count, seconds] = sub.Burst(500ms);
            ::close(fd);
            messages = count;
            device_rate = seconds > 0 ? static_cast<double>(count) / seconds : 0;
        }
        {
            Subscriber sub(broker.Port());
            std::this_thread::sleep_for(200ms);
            // The reference publishes as many messages as the device produced, so both rates cover
            // the same count.
            Reference_Publish(broker.Port(), messages);
            const auto [count, seconds] = sub.Burst(500ms);
            reference_rate = seconds > 0 ? static_cast<double>(count) / seconds : 0;
        }
    }
    state.counters["messages"] = static_cast<double>(messages);
    state.counters["device_per_s"] = device_rate;
    state.counters["reference_per_s"] = reference_rate;
    // A ratio above 1 means the device published faster than the reference.
    state.counters["ratio"] = reference_rate > 0 ? device_rate / reference_rate : 0;
}
BENCHMARK(BM_Publish_Rate)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
#endif

BENCHMARK_MAIN();
