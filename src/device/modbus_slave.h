#pragma once

#include "convert/rule_converter.h"
#include "reactor.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <netinet/in.h>
#include <span>
#include <string>
#include <vector>

// The Modbus TCP slave: the data array read as holding and input registers,
// two bytes to a register, the first byte high, and diagnostic input
// registers after it. Every connection is served without blocking, so a
// master that is slow, silent or hostile holds up no one but itself.
namespace vantorel::emu {

inline constexpr int Register_Count = static_cast<int>(Data_Size / 2);

struct Slave_Limits {
    int max_clients = 32;
    int max_per_address = 8;               // connections from one host
    std::chrono::seconds idle_timeout{60}; // 0: never
};

// What the slave did about its connections since it started.
struct Slave_Counts {
    std::uint64_t accepted = 0;
    std::uint64_t refused = 0;     // its host at its limit, or out of descriptors
    std::uint64_t evicted = 0;     // closed to make room for a new connection
    std::uint64_t idle_closed = 0; // no whole request within the idle time-out
    std::uint64_t stalled = 0;     // replies not read for Stall_Limit
    std::uint64_t bad_frames = 0;  // not Modbus TCP
};

class Modbus_Slave {
public:
    // Fills the diagnostic registers just before a master reads them.
    using Diagnostics = std::function<void(std::span<std::uint16_t> registers)>;

    // Listens on address:port (port 0: a free port). Throws std::runtime_error.
    Modbus_Slave(in_addr address, int port, const Slave_Limits& limits, int diagnostic_count,
                 Diagnostics diagnostics, Reactor& reactor);
    ~Modbus_Slave();
    Modbus_Slave(const Modbus_Slave&) = delete;
    Modbus_Slave& operator=(const Modbus_Slave&) = delete;

    int Port() const;
    // Copies data bytes [from, from + count) into the registers.
    void Update(const Data_Array& data, std::size_t from, std::size_t count);
    const Slave_Counts& Counts() const { return counts_; }
    std::size_t Clients() const { return clients_.size(); }

    // How long a master may leave a full reply queue unread.
    static constexpr std::chrono::seconds Stall_Limit{5};
    // How long a connection of a host at its limit must have been silent to
    // make way for a new one of the same host.
    static constexpr std::chrono::seconds Host_Evict_Idle{2};

private:
    struct Client {
        int fd;
        in_addr_t peer;
        std::vector<std::uint8_t> in; // bytes of requests not yet answered
        std::string out;              // replies not yet sent
        Clock::time_point last_request;
        Clock::time_point full_since{};
        bool full = false;
        bool ended = false; // the master sent its last request (half-close)
    };
    using Client_It = std::list<Client>::iterator;

    void Accept();
    // Closes a connection for a new one from the host when one must go;
    // false when the new one is refused.
    bool Make_Room(in_addr_t peer);
    void On_Event(Client_It c, short revents);
    bool Read(Client& c);
    bool Answer(Client& c);
    bool Flush(Client& c);
    void Close(Client_It c);
    void Sweep();

    Reactor& reactor_;
    Slave_Limits limits_;
    Diagnostics diagnostics_;
    std::vector<std::uint16_t> registers_; // the data array, then the diagnostics
    std::list<Client> clients_;
    Slave_Counts counts_;
    int listen_ = -1;
    int spare_ = -1; // given up to accept and close a connection when out of descriptors
    int sweep_key_;
};

} // namespace vantorel::emu
