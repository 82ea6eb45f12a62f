#pragma once

#include "convert/rule_converter.h"

#include <chrono>
#include <string>
#include <vector>

// What a master reads for each rule: the rule's bytes in a copy of the data
// array, decoded with the emulator's encodings, and since when they stand.
namespace vantorel::emu {

struct Rule_Reading {
    std::string value;                               // empty until the bytes first change
    std::chrono::steady_clock::time_point changed{}; // when the bytes last changed
    std::vector<std::uint8_t> bytes;
};

class Rule_Monitor {
public:
    explicit Rule_Monitor(std::vector<Rule> rules);

    // A new copy of the data array, read at `now`.
    void Update(const Data_Array& data, std::chrono::steady_clock::time_point now);

    const std::vector<Rule>& Rules() const { return rules_; }
    const std::vector<Rule_Reading>& Readings() const { return readings_; }

private:
    std::vector<Rule> rules_;
    std::vector<Rule_Reading> readings_;
};

} // namespace vantorel::emu
