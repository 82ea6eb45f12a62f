/*
 * Keeps, for each rule, the bytes it occupies in the latest copy of the data array, the age of the
 * rule's slot, and a decoded text of the value. Update must be called with each new copy to
 * refresh them.
 */
#include "convert/rule_monitor.h"

#include <algorithm>

namespace vantorel::emu {

Rule_Monitor::Rule_Monitor(std::vector<Rule> rules) : rules_(std::move(rules)) {
    readings_.resize(rules_.size());
    // Each rule's byte count is its format size cut at the array's end, so Update's copy never
    // runs past Data_Size. A 4-byte rule at position 1998 keeps 2 bytes.
    for (std::size_t i = 0; i < rules_.size(); ++i)
        readings_[i].bytes.assign(
            std::min<std::size_t>(static_cast<std::size_t>(rules_[i].format.size),
                                  Data_Size - static_cast<std::size_t>(rules_[i].position)),
            0);
}

void Rule_Monitor::Update(const Data_Array& data, Slot_Ages ages) {
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const Rule& r = rules_[i];
        Rule_Reading& reading = readings_[i];
        const auto slot = static_cast<std::size_t>(r.slot);
        reading.age = slot < ages.size() ? ages[slot] : std::nullopt;
        std::copy_n(data.data() + r.position, reading.bytes.size(), reading.bytes.begin());
        if (!reading.age) {
            reading.value.clear();
            continue;
        }
        const Value v = Decode(reading.bytes, r.format, r.swaps);
        // A float read back carries no more than its seven digits.
        reading.value = std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                        : r.format.kind == Value_Kind::Float   ? Number_Text(std::get<double>(v), 7)
                                                               : Number_Text(std::get<double>(v));
    }
}

} // namespace vantorel::emu
