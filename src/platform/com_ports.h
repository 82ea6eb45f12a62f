#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantorel {

// The serial ports present: every serial device file of the folder (ttyS*,
// ttyUSB*, ttyACM*, ttyAMA*, rfcomm* followed by a number) that opens for
// reading and writing, or that refuses only because another program holds it
// or access is denied. Device paths, by kind and then by number.
std::vector<std::string> List_COM_Ports(const std::filesystem::path& device_dir = "/dev");

} // namespace vantorel
