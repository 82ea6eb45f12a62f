/*
 * Refused prints the first refusal of a quiet period and only counts the rest. Period_Ended
 * reports that count and keeps the period open while refusals keep arriving.
 */
#include "refusal_log.h"

namespace vantorel::emu {

bool Refusal_Log::Refused(const std::string& line) {
    if (in_period_) {
        ++more_;
        last_ = line;
        return false;
    }
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
    in_period_ = true;
    return true;
}

bool Refusal_Log::Period_Ended() {
    in_period_ = more_ > 0;
    if (in_period_) {
        std::fprintf(out_, "boot: %llu more refused in the last minute, the last: %s\n",
                     static_cast<unsigned long long>(more_), last_.c_str());
        std::fflush(out_);
    }
    more_ = 0;
    return in_period_;
}

} // namespace vantorel::emu
