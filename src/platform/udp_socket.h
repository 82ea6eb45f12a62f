#pragma once

#include "boot/sender.h"

#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <span>
#include <string>

namespace vantorel {

// An IPv4 UDP socket. Addresses are four decimal octets: no names are looked up.
class Udp_Socket {
public:
    Udp_Socket() = default;
    ~Udp_Socket();
    Udp_Socket(const Udp_Socket&) = delete;
    Udp_Socket& operator=(const Udp_Socket&) = delete;

    // Binds to the address and port (0: one the system picks). False with
    // Error() set when the address is not four octets or the system refuses.
    bool Bind(const std::string& address, std::uint16_t port);
    // Sends to and receives from this peer only.
    bool Connect(const std::string& address, std::uint16_t port);

    std::uint16_t Local_Port() const;
    const std::string& Error() const { return error_; }

    bool Send(std::span<const std::uint8_t> datagram);
    bool Send_To(std::span<const std::uint8_t> datagram, const sockaddr_in& to);
    // Waits at most timeout for one datagram; its size, 0 when none came. A
    // refusal reported by the peer's host (no one listens there) counts as
    // nothing received.
    std::size_t Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                        sockaddr_in* from = nullptr);

private:
    bool Open();
    bool Fail(const std::string& what);

    int fd_ = -1;
    std::string error_;
};

// The boot protocol's path to a device over a connected UDP socket.
class Udp_Link : public boot::Datagram_Link {
public:
    explicit Udp_Link(Udp_Socket& socket) : socket_(socket) {}
    bool Send(std::span<const std::uint8_t> datagram) override { return socket_.Send(datagram); }
    std::size_t Receive(std::span<std::uint8_t> buffer,
                        std::chrono::milliseconds timeout) override {
        return socket_.Receive(buffer, timeout);
    }

private:
    Udp_Socket& socket_;
};

} // namespace vantorel
