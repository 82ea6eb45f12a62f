#include "mqtt_output.h"

#include <gtest/gtest.h>

namespace vantorel::emu {
namespace {

Publish_Rule Rule(std::string topic, int position, int dimension, bool on_change,
                  int period_ms = 0) {
    Publish_Rule r;
    r.topic = std::move(topic);
    r.type = Publish_Type::Int;
    r.position = position;
    r.dimension = dimension;
    r.on_change = on_change;
    r.on_timer = period_ms > 0;
    r.period = std::chrono::milliseconds(period_ms);
    return r;
}

// The publish table over a data array of its own, recording what it sends.
struct Output_Fixture : ::testing::Test {
    Reactor reactor;
    Data_Array data{};
    std::vector<std::string> sent;
    std::unique_ptr<Mqtt_Output> output;

    void Make(std::vector<Publish_Rule> rules) {
        output = std::make_unique<Mqtt_Output>(
            std::move(rules),
            [this](const Publish_Rule& r, std::string payload) {
                sent.push_back(r.topic + "=" + payload);
            },
            [this]() -> const Data_Array& { return data; }, reactor);
    }
    void Write(std::size_t at, std::vector<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
        output->Written(at, bytes.size());
    }
};

TEST_F(Output_Fixture, OnChangeSendsFirstValuesAndChangesOnly) {
    Make({Rule("a", 0, 2, true), Rule("b", 1, 2, true), Rule("quiet", 0, 2, false),
          Rule("far", 100, 1, true)});
    Write(0, {0, 0}); // a first value equal to the cleared bytes still counts
    EXPECT_EQ(sent, (std::vector<std::string>{"a=0", "b=0"}));
    Write(0, {0, 0}); // the same again: nothing
    EXPECT_EQ(sent.size(), 2u);
    Write(2, {0xFF}); // only b's bytes
    EXPECT_EQ(sent.back(), "b=255");
    EXPECT_EQ(sent.size(), 3u);
    Write(0, {0xFF, 0xF4}); // both, once each
    EXPECT_EQ(sent, (std::vector<std::string>{"a=0", "b=0", "b=255", "a=-12", "b=-2817"}));
    output->Cleared(); // a new image: first values again
    Write(0, {0xFF, 0xF4});
    EXPECT_EQ(sent.size(), 7u);
}

TEST_F(Output_Fixture, OnTimerKeepsItsPeriod) {
    Make({Rule("t", 0, 1, false, 20)});
    const int stop = reactor.New_Key();
    reactor.At(stop, Clock::now() + std::chrono::milliseconds(110), [this] { reactor.Stop(); });
    reactor.Run();
    EXPECT_GE(sent.size(), 4u);
    EXPECT_LE(sent.size(), 5u);
    EXPECT_EQ(sent.front(), "t=0");
}

} // namespace
} // namespace vantorel::emu
