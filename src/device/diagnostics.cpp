/*
 * Lays the converter's counters, the MQTT output's state and each rule slot's value age into the
 * diagnostic input registers, and reads counters and ages back as a master sees them.
 * Fill_Diagnostics writes each counter as a high/low register pair from Counters_Register on, and
 * each slot's age in tenths of a second from Ages_Register on. Counters_From_Registers and
 * Age_From_Register undo those two encodings.
 */
#include "diagnostics.h"

#include <algorithm>
#include <array>

namespace vantorel::emu {

namespace {

// The counters in register order; datagrams dropped comes last.
constexpr std::array<std::uint64_t Counters::*, Counter_Count - 1> Counter_Order = {
    &Counters::seen,     &Counters::matched,   &Counters::unmatched,    &Counters::bad_checksum,
    &Counters::too_long, &Counters::malformed, &Counters::empty_fields, &Counters::bad_values};

// Checks that the thirteen pairs before output_dropped (eight counters, datagrams dropped, four
// MQTT values) end exactly at Output_Register.
static_assert(Output_Register == Counters_Register + 2 * (Counter_Count + Mqtt_Count));

} // namespace

void Fill_Diagnostics(const Diagnostic_State& s, Clock::time_point now,
                      std::span<std::uint16_t> registers) {
    // The span starts at Counters_Register and must hold Diagnostic_Count registers. Zeroing first
    // leaves the unused registers between the last counter pair and Ages_Register at 0.
    std::fill(registers.begin(), registers.end(), 0);
    std::array<std::uint64_t, Counter_Count + Mqtt_Count + 1> counters{};
    for (std::size_t k = 0; k < Counter_Order.size(); ++k)
        counters[k] = s.counters.*Counter_Order[k];
    counters[Counter_Count - 1] = s.datagrams_dropped;
    counters[Counter_Count] = s.mqtt.connected ? 1 : 0;
    counters[Counter_Count + 1] = s.mqtt.published;
    counters[Counter_Count + 2] = s.mqtt.dropped;
    counters[Counter_Count + 3] = s.mqtt.reconnections;
    counters[Counter_Count + 4] = s.output_dropped;
    for (std::size_t k = 0; k < counters.size(); ++k) {
        // For example, 70000 (0x11170) puts 1 in the high register and 4464 in the low one.
        const auto low = static_cast<std::uint32_t>(counters[k]); // wraps, as PLC counters do
        registers[2 * k] = static_cast<std::uint16_t>(low >> 16);
        registers[2 * k + 1] = static_cast<std::uint16_t>(low);
    }
    const auto ages = registers.subspan(Ages_Register - Counters_Register, Age_Slots);
    for (int slot = 0; slot < Age_Slots; ++slot) {
        // Slots past the end of written read as Age_Unknown, as do slots not written since the
        // data array was cleared.
        const auto& when = static_cast<std::size_t>(slot) < s.written.size()
                               ? s.written[slot]
                               : std::optional<Clock::time_point>();
        if (!when) {
            ages[slot] = Age_Unknown;
            continue;
        }
        // 2350 ms gives 23. The clamp keeps a time ahead of now at 0 and makes 6553.5 s or more
        // read as Age_Unknown.
        const auto tenths =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *when).count() / 100;
        ages[slot] = static_cast<std::uint16_t>(std::clamp<long long>(tenths, 0, Age_Unknown));
    }
}

Read_Counters Counters_From_Registers(std::span<const std::uint16_t, Counter_Registers> registers) {
    const auto counter = [&](std::size_t k) {
        return (std::uint64_t{registers[2 * k]} << 16) | registers[2 * k + 1];
    };
    Read_Counters read;
    for (std::size_t k = 0; k < Counter_Order.size(); ++k)
        read.counters.*Counter_Order[k] = counter(k);
    // Only the first nine pairs are read back, so the MQTT and output values are not part of this
    // result. Each counter comes back as its wrapped 32-bit value.
    read.datagrams_dropped = counter(Counter_Order.size());
    return read;
}

std::optional<std::chrono::milliseconds> Age_From_Register(std::uint16_t tenths) {
    if (tenths == Age_Unknown)
        return std::nullopt;
    // A register of 23 gives 2300 ms, the age cut down to a whole tenth.
    return std::chrono::milliseconds(100 * tenths);
}

} // namespace vantorel::emu
