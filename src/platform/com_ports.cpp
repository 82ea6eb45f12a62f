/*
 * Lists the serial ports of a device folder. Each entry whose name is a known prefix followed by
 * one to six digits is tried with an open and kept when present. The survivors are sorted by the
 * prefix's position in the table, then by number, and only their paths are returned.
 */
#include "platform/com_ports.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <tuple>
#include <unistd.h>

namespace vantorel {

namespace {

// The order here is the sort order of the result: every ttyS port comes before any ttyUSB port.
constexpr std::array<std::string_view, 5> Serial_Prefixes = {"ttyS", "ttyUSB", "ttyACM", "ttyAMA",
                                                             "rfcomm"};

struct Port {
    std::size_t kind;
    unsigned long number;
    std::string path;
};

// The kind and number of a serial device name, or false for any other name.
bool Serial_Name(const std::string& name, std::size_t& kind, unsigned long& number) {
    // kind is both the loop index and the result, so a matching name leaves it at its prefix's
    // position in the table.
    for (kind = 0; kind < Serial_Prefixes.size(); ++kind) {
        const std::string_view prefix = Serial_Prefixes[kind];
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 6 ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // One to six digits pass the length check above, so stoul below cannot overflow;
        // "ttyUSB10" gives kind 1 and number 10, and sorts after ttyUSB2 because numbers, not
        // texts, are compared.
        const std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        number = std::stoul(digits);
        return true;
    }
    return false;
}

bool Port_Present(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    // A busy or forbidden device still exists; any other open error drops the entry.
    return errno == EACCES || errno == EPERM || errno == EBUSY;
}

} // namespace

std::vector<std::string> List_COM_Ports(const std::filesystem::path& device_dir) {
    std::vector<Port> ports;
    std::error_code ec;
    // An error opening or advancing the folder ends the loop and keeps the ports found so far.
    for (auto it = std::filesystem::directory_iterator(device_dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        Port port;
        port.path = it->path().string();
        if (Serial_Name(it->path().filename().string(), port.kind, port.number) &&
            Port_Present(port.path))
            ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const Port& a, const Port& b) {
        return std::tie(a.kind, a.number) < std::tie(b.kind, b.number);
    });
    std::vector<std::string> paths;
    for (Port& port : ports)
        paths.push_back(std::move(port.path));
    return paths;
}

} // namespace vantorel
