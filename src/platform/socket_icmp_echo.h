#pragma once

#include "device/ping_loop.h"

#include <cstdint>
#include <netinet/in.h>

namespace vantorel {

// ICMP echo over a Linux ping socket (SOCK_DGRAM, IPPROTO_ICMP), or over a raw
// socket when ping sockets are not allowed (needs root). The host must be four
// decimal octets: no names are looked up.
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
    std::uint16_t id_;
    std::uint16_t sequence_ = 0;
    in_addr target_{};
};

} // namespace vantorel
