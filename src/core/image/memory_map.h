#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Where the device keeps what the updater sends it, and the ports it listens
// on for that: the device's memory map as the configurator, the updater's
// parameter file and the emulator know it.
namespace vantorel::bank {

// Memory banks of the boot protocol, with the addresses their images land at.
inline constexpr std::uint8_t Firmware_Bank_Type = 1;
inline constexpr std::uint8_t Configuration_Bank_Type = 2;
inline constexpr std::uint32_t Firmware_Address = 0x8000;
inline constexpr std::uint32_t Configuration_Address = 0x68000;

// The boot loader's ports, and the port the application keeps for updates
// (no Modbus TCP port may take it).
inline constexpr std::uint16_t Boot_Port = 2008;
inline constexpr std::uint16_t Boot_Port_Sec = 2007;
inline constexpr std::uint16_t Application_Port = 10000;

// The configuration image, relative to the configuration folder.
inline const std::filesystem::path Image_Path = std::filesystem::path("bin") / "bank.bin";

// An address as the updater's parameter file writes it: "0x68000".
std::string Address_Text(std::uint32_t address);

} // namespace vantorel::bank
