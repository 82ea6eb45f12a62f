/*
 * Turns the publish rules into rows, indexes each OnChange row under every data byte it covers,
 * and schedules a reactor timer for each OnTimer row. Written visits the rows over the written
 * bytes and sends those whose bytes changed, Cleared makes every row's next write send, and Tick
 * sends and reschedules. Send_Row reads the array through the data callback and hands the payload
 * to the send callback.
 */
#include "mqtt_output.h"

#include "convert/mqtt_payload.h"

#include <algorithm>

namespace vantorel::emu {

Mqtt_Output::Mqtt_Output(std::vector<Publish_Rule> rules, Send send, Data data, Reactor& reactor)
    : by_byte_(Data_Size), send_(std::move(send)), data_(std::move(data)), reactor_(reactor) {
    rows_.reserve(rules.size());
    for (Publish_Rule& r : rules) {
        Row row;
        row.has_time = r.template_text.find("$TIME$") != std::string::npos;
        row.rule = std::move(r);
        rows_.push_back(std::move(row));
    }
    // Timers start in a second loop, once rows_ is complete, because their callbacks hold
    // references into it.
    const auto start = Clock::now();
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        Row& row = rows_[k];
        const auto from = static_cast<std::size_t>(row.rule.position);
        // Position 10, dimension 4 lists row k under bytes 10 to 13; bytes past Data_Size are left
        // out.
        if (row.rule.on_change)
            for (std::size_t b = from;
                 b < from + static_cast<std::size_t>(row.rule.dimension) && b < Data_Size; ++b)
                by_byte_[b].push_back(k);
        if (row.rule.on_timer) {
            row.timer_key = reactor_.New_Key();
            row.due = start + row.rule.period;
            reactor_.At(row.timer_key, row.due, [this, &row] { Tick(row); });
        }
    }
}

// The timer callbacks capture this, so they must not outlive the object.
Mqtt_Output::~Mqtt_Output() {
    for (const Row& row : rows_)
        if (row.rule.on_timer)
            reactor_.Cancel(row.timer_key);
}

void Mqtt_Output::Send_Row(Row& row) {
    const Data_Array& data = data_();
    const auto bytes = std::span(data).subspan(static_cast<std::size_t>(row.rule.position),
                                               static_cast<std::size_t>(row.rule.dimension));
    row.last.assign(bytes.begin(), bytes.end());
    row.sent = true;
    const std::string time =
        row.has_time ? Iso_Time_Text(std::chrono::system_clock::now()) : std::string();
    send_(row.rule, Publish_Payload(row.rule, Publish_Value(row.rule, bytes), time));
}

void Mqtt_Output::Written(std::size_t from, std::size_t count) {
    const Data_Array& data = data_();
    // A fresh stamp per call lets a row covered by several written bytes send at most once.
    ++stamp_;
    for (std::size_t b = from; b < from + count && b < Data_Size; ++b) {
        for (const std::size_t k : by_byte_[b]) {
            Row& row = rows_[k];
            if (row.stamp == stamp_)
                continue;
            row.stamp = stamp_;
            const auto at = data.begin() + row.rule.position;
            // An empty last never compares unequal, so the sent flag alone forces the first send.
            if (!row.sent || !std::equal(row.last.begin(), row.last.end(), at))
                Send_Row(row);
        }
    }
}

void Mqtt_Output::Cleared() {
    for (Row& row : rows_)
        row.sent = false;
}

void Mqtt_Output::Tick(Row& row) {
    Send_Row(row);
    // The period holds on average: the next tick counts from this one's due
    // time, unless the loop fell a whole period behind.
    const auto now = Clock::now();
    // Period 5 s, due 100: a tick at 101 sets 105; a tick at 111 finds 110 past and sets 116.
    row.due += row.rule.period;
    if (row.due < now)
        row.due = now + row.rule.period;
    reactor_.At(row.timer_key, row.due, [this, &row] { Tick(row); });
}

} // namespace vantorel::emu
