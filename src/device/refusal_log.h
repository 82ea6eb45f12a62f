#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Refusals a peer can cause at will, printed without flooding the journal:
// the first in full, then one line per period with how many more came.
namespace vantorel::emu {

class Refusal_Log {
public:
    explicit Refusal_Log(std::FILE* out) : out_(out) {}

    // Prints the line after a quiet period, else counts it; true when a
    // period begins (the caller calls Period_Ended at its end).
    bool Refused(const std::string& line);
    // Prints how many more refusals the period held; true when there were
    // any, and a next period begins.
    bool Period_Ended();

private:
    std::FILE* out_;
    bool in_period_ = false;
    std::uint64_t more_ = 0;
    std::string last_;
};

} // namespace vantorel::emu
