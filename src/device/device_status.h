#pragma once

#include "convert/rule_converter.h"
#include "inputs.h"
#include "modbus_rtu.h"
#include "modbus_slave.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the converter is doing, as plain data: the loop fills it, the status
// page, its JSON and the metrics only read it.
namespace vantorel::emu {

struct Input_Status {
    std::string channel; // "RS232", ...
    std::string source;  // as the start-up report describes it; empty: no input
    Input_State state = Input_State::None;
    std::int64_t since = 0; // Unix seconds of the last change of state
    double lines_per_second = 0;
    std::uint64_t lines = 0; // since the start
};

struct Rule_Status {
    int slot = 0; // from 0
    std::string channel, sentence, field, mnemonic;
    int position = 0;
    int first_register = 0, last_register = 0;
    std::string value; // in the field's own units; empty: no value yet
    std::optional<std::int64_t> age_ms;
    bool stale = false; // no value, or older than the threshold
};

struct Tcp_Status {
    std::string address; // ADDRESS:PORT
    std::size_t masters = 0;
    Slave_Counts counts;
};

struct Rtu_Status {
    std::string line;
    Rtu_Counts counts;
};

struct Mqtt_Status {
    std::string broker;
    bool connected = false;
    std::uint64_t published = 0, dropped = 0, reconnections = 0;
    std::size_t waiting = 0;
};

struct Device_Status {
    std::string name; // the configuration folder's name or the image file's
    std::string version;
    std::int64_t started = 0; // Unix seconds
    std::int64_t uptime_s = 0;
    double stale_after_s = 5;
    Tcp_Status modbus;
    std::optional<Rtu_Status> rtu;
    std::optional<Mqtt_Status> mqtt;
    std::array<Input_Status, 3> inputs;
    std::vector<Rule_Status> rules;
    Counters counters;
    std::uint64_t datagrams_dropped = 0;
    std::size_t event_streams = 0; // status pages kept up to date now
    bool register_map = false;     // /registers has the running rules' map
};

} // namespace vantorel::emu
