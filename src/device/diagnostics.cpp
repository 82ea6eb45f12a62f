#include "diagnostics.h"

#include <algorithm>
#include <array>

namespace vantorel::emu {

void Fill_Diagnostics(const Diagnostic_State& s, Clock::time_point now,
                      std::span<std::uint16_t> registers) {
    std::fill(registers.begin(), registers.end(), 0);
    const Counters& c = s.counters;
    const std::array<std::uint64_t, Counter_Count> counters = {
        c.seen,      c.matched,      c.unmatched,  c.bad_checksum,     c.too_long,
        c.malformed, c.empty_fields, c.bad_values, s.datagrams_dropped};
    for (int k = 0; k < Counter_Count; ++k) {
        const auto low = static_cast<std::uint32_t>(counters[k]); // wraps, as PLC counters do
        registers[2 * k] = static_cast<std::uint16_t>(low >> 16);
        registers[2 * k + 1] = static_cast<std::uint16_t>(low);
    }
    const auto ages = registers.subspan(Ages_Register - Counters_Register, Age_Slots);
    for (int slot = 0; slot < Age_Slots; ++slot) {
        const auto& when = static_cast<std::size_t>(slot) < s.written.size()
                               ? s.written[slot]
                               : std::optional<Clock::time_point>();
        if (!when) {
            ages[slot] = Age_Unknown;
            continue;
        }
        const auto tenths =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *when).count() / 100;
        ages[slot] = static_cast<std::uint16_t>(std::clamp<long long>(tenths, 0, Age_Unknown));
    }
}

} // namespace vantorel::emu
