/*
 * Sends echo requests one at a time and polls each for its reply. Time and pausing come through a
 * Ping_Clock, so a window or a test can drive the wait. Send_Ping records in ping_res how the last
 * exchange ended. It stops after two replies that carry data, or once the overall budget has run
 * out.
 */
#include "image/ping_loop.h"

#include <thread>

namespace vantorel {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds Reply_Wait{400};
constexpr milliseconds Check_Budget{5000};
constexpr int Needed_Successes = 2;

} // namespace

Ping_Clock Steady_Ping_Clock() {
    return {[] {
                return std::chrono::duration_cast<milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
            },
            [] { std::this_thread::sleep_for(milliseconds(10)); },
            {}};
}

bool Send_Ping(Icmp_Echo& echo, const std::string& host, int& ping_res, const Ping_Clock& clock) {
    ping_res = 0;
    // The budget is measured from before the first request. It is checked only between exchanges,
    // so a pending wait of up to 400 ms always finishes first.
    const milliseconds start = clock.Now();
    int successes = 0;
    for (;;) {
        if (!echo.Send_Echo(host))
            return false;
        const milliseconds sent = clock.Now();
        for (;;) {
            std::size_t data_bytes = 0;
            const Icmp_Echo::State state = echo.Poll_Reply(data_bytes);
            if (state == Icmp_Echo::State::Failed)
                return false;
            if (state == Icmp_Echo::State::Replied) {
                ping_res = data_bytes > 0 ? 1 : 2;
                break;
            }
            if (clock.Now() - sent > Reply_Wait) {
                ping_res = 2;
                break;
            }
            clock.Idle();
            if (clock.Cancelled && clock.Cancelled())
                return false;
        }
        // Successes need not be consecutive, because a timeout in between does not reset the
        // count. For example, data, timeout, data ends the loop on the third exchange.
        if (ping_res == 1 && ++successes == Needed_Successes)
            break;
        if (clock.Now() - start > Check_Budget)
            break;
    }
    return ping_res == 1;
}

} // namespace vantorel
