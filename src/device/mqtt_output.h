#pragma once

#include "convert/rule_converter.h"
#include "mqtt/publish_rules.h"
#include "reactor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The publish table at work: which rows a write to the data array concerns,
// when each row sends, and what it sends.
namespace vantorel::emu {

class Mqtt_Output {
public:
    using Send = std::function<void(const Publish_Rule& rule, std::string payload)>;
    using Data = std::function<const Data_Array&()>;

    // Starts the timers of the OnTimer rows.
    Mqtt_Output(std::vector<Publish_Rule> rules, Send send, Data data, Reactor& reactor);
    ~Mqtt_Output();
    Mqtt_Output(const Mqtt_Output&) = delete;
    Mqtt_Output& operator=(const Mqtt_Output&) = delete;

    // A rule wrote bytes [from, from + count), changed or not: each OnChange
    // row over them sends when its bytes differ from what it sent last, or
    // when it has sent nothing since the array was cleared.
    void Written(std::size_t from, std::size_t count);
    // The data array was cleared (a new image): every row's next value is a
    // first value again.
    void Cleared();

    std::size_t Rules() const { return rows_.size(); }

private:
    struct Row {
        Publish_Rule rule;
        bool has_time = false; // the template asks for $TIME$
        bool sent = false;
        std::vector<std::uint8_t> last;
        int timer_key = 0;
        Clock::time_point due{};
        std::uint64_t stamp = 0; // the write that last looked at this row
    };

    void Send_Row(Row& row);
    void Tick(Row& row);

    std::vector<Row> rows_;
    std::vector<std::vector<std::size_t>> by_byte_; // the OnChange rows over each byte
    Send send_;
    Data data_;
    Reactor& reactor_;
    std::uint64_t stamp_ = 0;
};

} // namespace vantorel::emu
