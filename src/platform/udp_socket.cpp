/*
 * Wraps one IPv4 UDP descriptor that Bind or Connect opens on first use and the destructor closes,
 * so both calls may be made on the same socket. Addresses pass through To_Address, which accepts
 * only four-octet text. Every system failure becomes a false return, with Error() holding the step
 * and the strerror text. Receive joins a nonblocking read and poll under one deadline.
 */
#include "platform/udp_socket.h"

#include "text/ip_address.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel {

namespace {

// The parsed octets are copied byte for byte into s_addr, which holds network order, so no htonl
// is applied; only the port needs htons, e.g. 69 becomes the bytes 0x00 0x45.
bool To_Address(const std::string& address, std::uint16_t port, sockaddr_in& out) {
    const auto octets = Parse_Four_Octets(address);
    if (!octets)
        return false;
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    std::memcpy(&out.sin_addr.s_addr, octets->data(), 4);
    return true;
}

} // namespace

Udp_Socket::~Udp_Socket() {
    if (fd_ >= 0)
        close(fd_);
}

bool Udp_Socket::Fail(const std::string& what) {
    error_ = what + ": " + std::strerror(errno);
    return false;
}

// Opens at most once, so a later Bind or Connect reuses the descriptor; SOCK_CLOEXEC keeps
// programs started afterwards from inheriting it.
bool Udp_Socket::Open() {
    if (fd_ < 0)
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd_ >= 0 || Fail("cannot open a UDP socket");
}

bool Udp_Socket::Bind(const std::string& address, std::uint16_t port) {
    sockaddr_in at{};
    if (!To_Address(address, port, at)) {
        error_ = "not an IPv4 address of four decimal octets: " + address;
        return false;
    }
    if (!Open())
        return false;
    return bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 ||
           Fail("cannot bind " + address + ":" + std::to_string(port));
}

bool Udp_Socket::Connect(const std::string& address, std::uint16_t port) {
    sockaddr_in to{};
    if (!To_Address(address, port, to)) {
        error_ = "not an IPv4 address of four decimal octets: " + address;
        return false;
    }
    if (!Open())
        return false;
    return connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 ||
           Fail("cannot address " + address + ":" + std::to_string(port));
}

// Returns 0 when no socket is open or the system cannot say; after Bind with port 0 this reports
// the port the system picked.
std::uint16_t Udp_Socket::Local_Port() const {
    sockaddr_in at{};
    socklen_t len = sizeof at;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &len) != 0)
        return 0;
    return ntohs(at.sin_port);
}

bool Udp_Socket::Send(std::span<const std::uint8_t> datagram) {
    for (;;) {
        if (send(fd_, datagram.data(), datagram.size(), 0) >= 0)
            return true;
        // A refusal of an earlier datagram is reported here; the peer may listen by now.
        if (errno != EINTR && errno != ECONNREFUSED)
            return Fail("cannot send");
    }
}

bool Udp_Socket::Send_To(std::span<const std::uint8_t> datagram, const sockaddr_in& to) {
    for (;;) {
        if (sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) >= 0)
            return true;
        if (errno != EINTR)
            return Fail("cannot send");
    }
}

std::size_t Udp_Socket::Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout,
                                sockaddr_in* from) {
    // The deadline is fixed once, so reads and polls that return without a datagram use up the
    // whole timeout rather than restarting it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A datagram already waiting is taken without a poll first.
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const ssize_t got = recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&peer), &len);
        // A datagram of zero bytes or a failed read is not returned; the loop goes on waiting
        // until the deadline.
        if (got > 0) {
            if (from != nullptr)
                *from = peer;
            return static_cast<std::size_t>(got);
        }
        // Rounded up, so a remainder under one millisecond still polls for 1 ms instead of 0; with
        // a timeout of 0, one read is tried and then 0 is returned.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) == 0)
            return 0;
    }
}

} // namespace vantorel
