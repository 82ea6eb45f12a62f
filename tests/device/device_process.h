/*
 * Helpers for tests that drive the device program from outside. Running_Device starts the program
 * through Background_Program. The free functions open loopback TCP connections, push bytes until
 * all are sent, send UDP datagrams and read a process's CPU time from /proc. Send_Datagram closes
 * its own socket; callers close the descriptors that Connect_Local returns.
 */
#pragma once

#include "background_program.h"
#include "cli_run.h"
#include "temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vantorel::test {

// vantorel-device running in the background, its output collected in a file.
class Running_Device : public Background_Program {
public:
    explicit Running_Device(const std::vector<std::string>& args)
        : Background_Program(VANTOREL_DEVICE, args) {}
};

// A TCP connection to 127.0.0.1:port, from the loopback address given (any
// 127.x.y.z stands for another host); -1 when it fails.
inline int Connect_Local(int port, const char* from = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from != nullptr) {
        sockaddr_in own{};
        own.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &own.sin_addr);
        // Binding before connect fixes the source address; sin_port stays zero, so the kernel
        // picks the local port.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool Send_All(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop drops the sent prefix and tries again.
        // MSG_NOSIGNAL turns a closed peer into a false return instead of SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// User and system time of a process so far, in seconds.
inline double Cpu_Seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces or ')', so fields are read after the last
    // ')'; +2 skips it and the space after it.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) // state .. cmajflt
        fields >> skip;
    long long user = 0, system = 0;
    fields >> user >> system;
    // utime and stime count clock ticks; for example, 150 ticks at 100 ticks per second give 1.5
    // seconds.
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Datagrams to address:port, count times the same.
inline void Send_Datagram(const std::string& address, int port, std::string_view text,
                          int count = 1, bool broadcast = false) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // The kernel refuses sendto to a broadcast address unless SO_BROADCAST is set.
    if (broadcast)
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    for (int i = 0; i < count; ++i)
        ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::close(fd);
}

} // namespace vantorel::test
