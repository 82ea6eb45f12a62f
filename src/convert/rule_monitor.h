#pragma once

#include "convert/rule_converter.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What a master reads for each rule: the rule's bytes in a copy of the data
// array, decoded with the emulator's encodings, and how old they are.
namespace vantorel::emu {

// The age of each rule slot's value, by slot, as the converter counts it:
// none while the slot has had no value since the data array was cleared.
using Slot_Ages = std::span<const std::optional<std::chrono::milliseconds>>;

struct Rule_Reading {
    std::string value; // empty while the rule has written no value
    std::optional<std::chrono::milliseconds> age;
    std::vector<std::uint8_t> bytes;
};

class Rule_Monitor {
public:
    explicit Rule_Monitor(std::vector<Rule> rules);

    // A new copy of the data array and the slots' ages, read together. A value
    // equal to the cleared bytes shows too, once its rule has written it.
    void Update(const Data_Array& data, Slot_Ages ages);

    const std::vector<Rule>& Rules() const { return rules_; }
    const std::vector<Rule_Reading>& Readings() const { return readings_; }

private:
    std::vector<Rule> rules_;
    std::vector<Rule_Reading> readings_;
};

} // namespace vantorel::emu
