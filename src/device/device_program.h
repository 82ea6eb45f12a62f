#pragma once

#include "boot_server.h"
#include "convert/rule_converter.h"
#include "device_options.h"
#include "device_status.h"
#include "diagnostics.h"
#include "http_server.h"
#include "inputs.h"
#include "line_output.h"
#include "modbus_rtu.h"
#include "modbus_slave.h"
#include "mqtt/publish_rules.h"
#include "mqtt_link.h"
#include "mqtt_output.h"
#include "reactor.h"

#include <array>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

// The running converter: inputs, conversion, Modbus slave, the reports and
// the signals, all on one thread.
namespace vantorel::emu {

struct Folder_Config;

// The outputs beside the Modbus TCP slave, from a configuration folder or
// the command line; each serves the same data array.
struct Device_Outputs {
    std::optional<Rtu_Settings> rtu;
    int rtu_channel = -1; // the channel whose serial line the RTU slave takes
    std::optional<Mqtt_Settings> mqtt;
    std::vector<Publish_Rule> publish;
    const Folder_Config* folder = nullptr; // the configuration folder run, if one is
};

class Device_Program {
public:
    // Opens everything the options name. Throws std::runtime_error.
    Device_Program(const Device_Options& options, const bank::Image& image,
                   const Device_Outputs& outputs = {});
    ~Device_Program();

    // Serves until SIGINT or SIGTERM; prints the counters at the end.
    void Run();

    // Replaces the running configuration by a checked image: its rules from
    // now on, the data array cleared. The inputs, the Modbus port and the
    // counters keep running.
    void Apply_Image(const bank::Image& image);

private:
    void Print_Plan(const bank::Image& image) const;
    void Print_Counters() const;
    void On_Signal();
    void On_Value(const Value_Event& e);
    void Feed_Watchdog(Clock::duration period);
    void Fill_Registers(std::span<std::uint16_t> registers);
    void Open_Outputs(const Device_Outputs& outputs);
    // Since the start, across images.
    Counters Total_Counts() const;
    std::uint64_t Output_Dropped() const { return out_.Dropped() + err_.Dropped(); }
    std::unique_ptr<Converter> Make_Converter(const bank::Image& image);
    // The status page, when asked for; program_status.cpp.
    void Open_Http(const Device_Outputs& outputs);
    Device_Status Status() const;
    void Sample_Lines();

    Device_Options options_;
    Reactor reactor_;
    // Before everything that writes to them, so that they go last.
    Line_Output out_{reactor_, STDOUT_FILENO};
    Line_Output err_{reactor_, STDERR_FILENO};
    std::FILE* info_; // stdout, or stderr when stdout carries JSON
    std::unique_ptr<Converter> converter_;
    std::unique_ptr<Modbus_Slave> modbus_;
    std::unique_ptr<Modbus_Rtu_Slave> rtu_;
    std::unique_ptr<Mqtt_Link> mqtt_;
    std::unique_ptr<Mqtt_Output> publish_;
    std::array<std::unique_ptr<Input>, 3> inputs_;
    std::unique_ptr<Emulator_Store> store_;
    std::unique_ptr<Boot_Server> boot_;
    int signal_fd_ = -1;
    Counters earlier_; // of the images before this one
    std::uint64_t datagrams_dropped_ = 0;
    std::array<std::optional<Clock::time_point>, bank::Item_Slots> written_{}; // by slot
    int watchdog_key_;
    // For the status page.
    std::int64_t started_ = 0; // Unix seconds
    std::array<Input_Status, 3> input_status_;
    std::array<std::deque<std::uint64_t>, 3> line_samples_; // once a second, the last few
    std::string name_;
    std::vector<std::string> mnemonics_; // by slot; empty after a new image
    std::optional<std::pair<std::string, std::string>> register_map_; // HTML, CSV
    std::unique_ptr<Http_Server> http_;
    int sample_key_ = 0;
};

} // namespace vantorel::emu
