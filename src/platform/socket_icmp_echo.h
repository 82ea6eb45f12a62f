#pragma once

#include "image/ping_loop.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <sys/types.h>

namespace vantorel {

// ICMP echo through the system's ping program, for systems that allow this
// user neither ping sockets nor raw sockets: one run of the program per
// request, with the same data size, started without a shell and only for an
// address of four decimal octets.
class Ping_Program_Echo : public Icmp_Echo {
public:
    // The ping program of the system (/usr/bin/ping or /bin/ping), or empty.
    static std::filesystem::path System_Ping();

    explicit Ping_Program_Echo(std::filesystem::path program = System_Ping());
    ~Ping_Program_Echo() override;
    Ping_Program_Echo(const Ping_Program_Echo&) = delete;
    Ping_Program_Echo& operator=(const Ping_Program_Echo&) = delete;

    bool Send_Echo(const std::string& host) override;
    State Poll_Reply(std::size_t& data_bytes) override;

private:
    void Stop();

    std::filesystem::path program_;
    pid_t pid_ = -1;
};

// ICMP echo over a Linux ping socket (SOCK_DGRAM, IPPROTO_ICMP), or over a raw
// socket when ping sockets are not allowed (needs root), else through the
// system's ping program. The host must be four decimal octets: no names are
// looked up.
class Socket_Icmp_Echo : public Icmp_Echo {
public:
    Socket_Icmp_Echo();
    ~Socket_Icmp_Echo() override;
    Socket_Icmp_Echo(const Socket_Icmp_Echo&) = delete;
    Socket_Icmp_Echo& operator=(const Socket_Icmp_Echo&) = delete;

    bool Send_Echo(const std::string& host) override;
    State Poll_Reply(std::size_t& data_bytes) override;

private:
    bool Open_Socket();

    int fd_ = -1;
    bool raw_ = false;
    std::unique_ptr<Ping_Program_Echo> program_; // when no socket can be opened
    std::uint16_t id_;
    std::uint16_t sequence_ = 0;
    in_addr target_{};
};

} // namespace vantorel
