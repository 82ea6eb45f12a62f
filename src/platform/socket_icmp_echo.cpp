#include "platform/socket_icmp_echo.h"

#include "text/ip_address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel {

namespace {

std::optional<in_addr> Parse_Octets(const std::string& host) {
    const auto octets = Parse_Four_Octets(host);
    if (!octets)
        return std::nullopt;
    in_addr out{};
    std::memcpy(&out.s_addr, octets->data(), 4); // network order is first octet first
    return out;
}

std::uint16_t Checksum(const unsigned char* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2 != 0)
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16 != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return htons(static_cast<std::uint16_t>(~sum));
}

} // namespace

Socket_Icmp_Echo::Socket_Icmp_Echo() : id_(static_cast<std::uint16_t>(getpid())) {}

Socket_Icmp_Echo::~Socket_Icmp_Echo() {
    if (fd_ >= 0)
        close(fd_);
}

bool Socket_Icmp_Echo::Open_Socket() {
    if (fd_ >= 0)
        return true;
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = fd_ < 0;
    if (raw_)
        fd_ = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    return fd_ >= 0;
}

bool Socket_Icmp_Echo::Send_Echo(const std::string& host) {
    const std::optional<in_addr> target = Parse_Octets(host);
    if (!target || !Open_Socket())
        return false;
    target_ = *target;
    ++sequence_;

    unsigned char packet[sizeof(icmphdr) + Echo_Data.size()] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.id = htons(id_); // a ping socket puts its own
    header.un.echo.sequence = htons(sequence_);
    std::memcpy(packet, &header, sizeof header);
    std::memcpy(packet + sizeof header, Echo_Data.data(), Echo_Data.size());
    header.checksum = Checksum(packet, sizeof packet);
    std::memcpy(packet, &header, sizeof header);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target_;
    return sendto(fd_, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<ssize_t>(sizeof packet);
}

Icmp_Echo::State Socket_Icmp_Echo::Poll_Reply(std::size_t& data_bytes) {
    unsigned char buffer[1500];
    for (;;) {
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        const ssize_t got =
            recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? State::Waiting : State::Failed;
        }
        // A raw socket hands over the IP header too, and every ICMP message of the host.
        std::size_t offset = 0;
        if (raw_) {
            if (got < static_cast<ssize_t>(sizeof(iphdr)))
                continue;
            offset = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
        }
        const auto size = static_cast<std::size_t>(got);
        if (size < offset + sizeof(icmphdr) || from.sin_addr.s_addr != target_.s_addr)
            continue;
        icmphdr header{};
        std::memcpy(&header, buffer + offset, sizeof header);
        if (header.type != ICMP_ECHOREPLY || ntohs(header.un.echo.sequence) != sequence_ ||
            (raw_ && ntohs(header.un.echo.id) != id_))
            continue;
        data_bytes = size - offset - sizeof header;
        return State::Replied;
    }
}

} // namespace vantorel
