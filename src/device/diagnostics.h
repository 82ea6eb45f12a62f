#pragma once

#include "convert/rule_converter.h"
#include "reactor.h"

#include <cstdint>
#include <optional>
#include <span>

// The diagnostic input registers after the data array, for a PLC to tell
// fresh values from stale ones: the counters, then the age of each rule
// slot's value.
namespace vantorel::emu {

inline constexpr int Counters_Register = 1000; // 32 bits each, high word first
inline constexpr int Counter_Count = 9;
// The MQTT output's state and counters after the converter's, 32 bits each.
inline constexpr int Mqtt_Register = Counters_Register + 2 * Counter_Count; // 1018
inline constexpr int Mqtt_Count = 4; // connected, published, dropped, reconnections
// The lines standard output and error dropped because no one read them.
inline constexpr int Output_Register = Mqtt_Register + 2 * Mqtt_Count; // 1026
inline constexpr int Ages_Register = 1100;                             // one register per rule slot
inline constexpr int Age_Slots = static_cast<int>(bank::Item_Slots);
inline constexpr int Diagnostic_Count = Ages_Register + Age_Slots - Counters_Register;
// An age that never was, or is 6553.5 s or more, in tenths of a second.
inline constexpr std::uint16_t Age_Unknown = 65535;

struct Mqtt_Diagnostics {
    bool connected = false;
    std::uint64_t published = 0;
    std::uint64_t dropped = 0;
    std::uint64_t reconnections = 0;
};

struct Diagnostic_State {
    Counters counters;
    std::uint64_t datagrams_dropped = 0;
    // When each slot's rule last wrote its value; empty: not since the data
    // array was cleared.
    std::span<const std::optional<Clock::time_point>> written;
    Mqtt_Diagnostics mqtt{}; // all 0 without MQTT
    std::uint64_t output_dropped = 0;
};

// Fills registers Counters_Register .. Ages_Register + Age_Slots - 1.
void Fill_Diagnostics(const Diagnostic_State& state, Clock::time_point now,
                      std::span<std::uint16_t> registers);

// The counters as a master reads them back: Counter_Registers registers from
// Counters_Register on, each counter the low 32 bits of the converter's.
inline constexpr int Counter_Registers = 2 * Counter_Count;
struct Read_Counters {
    Counters counters;
    std::uint64_t datagrams_dropped = 0;
};
Read_Counters Counters_From_Registers(std::span<const std::uint16_t, Counter_Registers> registers);

// An age register as a master reads it; none for Age_Unknown.
std::optional<std::chrono::milliseconds> Age_From_Register(std::uint16_t tenths);

} // namespace vantorel::emu
