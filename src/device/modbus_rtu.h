#pragma once

#include "inputs.h"
#include "modbus_slave.h"
#include "reactor.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The Modbus RTU slave on a serial line: the same registers and answers as the
// TCP slave, a frame ended by 3.5 characters of silence. A line that goes
// away is looked for again every second.
namespace vantorel::emu {

struct Rtu_Settings {
    std::string path;
    Serial_Settings serial{115200, 0, 1};
    std::uint8_t device_id = 1;
};

struct Rtu_Counts {
    std::uint64_t answered = 0;
    std::uint64_t broadcast = 0;    // address 0: no answer
    std::uint64_t other_device = 0; // another device ID: no answer
    std::uint64_t bad_frames = 0;   // wrong CRC, too short or too long
};

class Modbus_Rtu_Slave {
public:
    // Opens the line. Throws std::runtime_error naming it.
    Modbus_Rtu_Slave(const Rtu_Settings& settings, int diagnostic_count,
                     Modbus_Slave::Diagnostics diagnostics, Reactor& reactor, std::FILE* info);
    ~Modbus_Rtu_Slave();
    Modbus_Rtu_Slave(const Modbus_Rtu_Slave&) = delete;
    Modbus_Rtu_Slave& operator=(const Modbus_Rtu_Slave&) = delete;

    void Update(const Data_Array& data, std::size_t from, std::size_t count);
    std::string Describe() const;
    const Rtu_Counts& Counts() const { return counts_; }

private:
    void Open();
    void Lost(int error);
    void On_Event(short revents);
    void End_Of_Frame();
    void Flush();

    Rtu_Settings settings_;
    Modbus_Slave::Diagnostics diagnostics_;
    Reactor& reactor_;
    std::FILE* info_;
    std::vector<std::uint16_t> registers_; // the data array, then the diagnostics
    std::vector<std::uint8_t> frame_;      // bytes since the last silence
    bool overrun_ = false;                 // the frame grew past any request
    std::string out_;                      // the reply not yet written
    Rtu_Counts counts_;
    int fd_ = -1;
    int silence_key_;
    int retry_key_;
};

} // namespace vantorel::emu
