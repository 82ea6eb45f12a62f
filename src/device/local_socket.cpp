/*
 * Small IPv4 helpers on plain descriptors the caller owns: creating bound non-blocking sockets,
 * judging whether a datagram address is one that many programs hear, reading back a bound port,
 * setting keepalive and printing an address.
 */
#include "local_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::emu {

int Bound_Socket(int type, in_addr address, int port, const std::string& what, bool shared) {
    // Non-blocking and close-on-exec are set in the same call that creates the socket, so there is
    // no moment when the descriptor lacks them.
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw std::runtime_error(what + ": " + std::strerror(errno));
    // A listening TCP port is never shared this way; the option only lets a
    // restart bind again at once. A datagram port would be shared: the kernel
    // would hand each unicast datagram to one of the programs, by its choice.
    const int one = 1;
    if (type == SOCK_STREAM || shared)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr = address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 ||
        (type == SOCK_STREAM && ::listen(fd, SOMAXCONN) < 0)) {
        // The message is built before close, which may change errno.
        const std::string message = what + ": " + std::strerror(errno);
        ::close(fd);
        throw std::runtime_error(message);
    }
    return fd;
}

bool Shared_Datagram_Address(in_addr address) {
    // Host order for the comparisons with INADDR_ANY, INADDR_BROADCAST and IN_MULTICAST; the
    // interface loop below compares in network order on both sides.
    const in_addr_t a = ntohl(address.s_addr);
    if (a == INADDR_ANY || a == INADDR_BROADCAST || IN_MULTICAST(a))
        return true;
    ifaddrs* list = nullptr;
    // Without the interface list no network's broadcast address can be recognised, so the address
    // counts as not shared.
    if (::getifaddrs(&list) != 0)
        return false;
    bool broadcast = false;
    for (const ifaddrs* i = list; i != nullptr && !broadcast; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
            !(i->ifa_flags & IFF_BROADCAST) || i->ifa_broadaddr == nullptr)
            continue;
        broadcast = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr ==
                    address.s_addr;
    }
    ::freeifaddrs(list);
    return broadcast;
}

int Local_Socket(int type, int port, const std::string& what) {
    return Bound_Socket(type, in_addr{htonl(INADDR_LOOPBACK)}, port, what);
}

// After binding port 0, this reads back the port the kernel chose.
int Bound_Port(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

void Keep_Alive(int fd) {
    const int one = 1, idle = 20, interval = 5, count = 4;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

std::string Address_Text(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

} // namespace vantorel::emu
