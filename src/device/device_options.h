#pragma once

#include <array>
#include <optional>
#include <string>

// The command line of vantorel-device.
namespace vantorel::emu {

// The boot loader's port, as the updater's parameter file names it.
inline constexpr int Default_Boot_Port = 2008;

struct Device_Options {
    std::string bank;
    std::array<std::string, 3> sources; // by channel code; empty: no input
    double speed = 1;                   // replay speed of file sources
    bool fast = false;                  // replay as fast as possible
    std::string listen = "127.0.0.1";
    std::optional<int> port;      // Modbus TCP port instead of the image's
    std::optional<int> boot_port; // boot protocol port
    bool monitor = false;
    bool json = false;
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with a one-line message on a usage error.
Device_Options Parse_Options(int argc, char** argv);

extern const char* const Device_Usage;

} // namespace vantorel::emu
