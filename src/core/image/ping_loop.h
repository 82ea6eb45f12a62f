#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantorel {

// One ICMP echo exchange at a time, without blocking.
class Icmp_Echo {
public:
    enum class State { Waiting, Replied, Failed };

    virtual ~Icmp_Echo() = default;
    // Sends an echo request carrying Echo_Data. False when it cannot be sent:
    // an address that is not four decimal octets, or a socket error.
    virtual bool Send_Echo(const std::string& host) = 0;
    // The reply to the last request, if it has come; data_bytes is its data length.
    virtual State Poll_Reply(std::size_t& data_bytes) = 0;
};

inline constexpr std::string_view Echo_Data = "abcdefghijklmnopqrstuvwa";

// The time source and the pause between polls of the reachability check; the
// window's pause processes its pending messages.
struct Ping_Clock {
    std::function<std::chrono::milliseconds()> Now; // monotonic
    std::function<void()> Idle;                     // about 10 ms
    // When set and true after a pause, the check stops at once as failed.
    std::function<bool()> Cancelled;
};

// steady_clock and a 10 ms sleep.
Ping_Clock Steady_Ping_Clock();

// ping_res: 0 no reply yet, 1 the last reply carried data, 2 it did not
// (a request unanswered within 400 ms counts as a reply without data).
//
// Echo requests go to the host until two replies with data have come, or
// until 5 s have passed since the first request; true when the last reply
// carried data. A failure of the echo machinery ends the check at once as
// failed, leaving ping_res as it was; so does a cancel.
bool Send_Ping(Icmp_Echo& echo, const std::string& host, int& ping_res, const Ping_Clock& clock);

} // namespace vantorel
