#pragma once

#include "device_options.h"
#include "reactor.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct MHD_Daemon;
struct MHD_Connection;

// The status page, its JSON, metrics, register map and event stream, served
// by libmicrohttpd inside the converter's loop: its epoll descriptor sits in
// the reactor's, and it only ever runs when that says there is work, so a
// slow or stuck browser costs only its own connection.
namespace vantorel::emu {

struct Http_Content {
    std::function<std::string()> page, json, metrics;
    // The register map as HTML or CSV; none when the program runs no
    // configuration folder's rules.
    std::function<std::optional<std::string>(bool csv)> registers;
};

class Http_Server {
public:
    static constexpr unsigned Max_Connections = 64;
    // Beyond this one address's connections are closed at once, so that a
    // flood from one host drains instead of waiting in the backlog.
    static constexpr unsigned Max_Per_Address = 32;
    static constexpr std::size_t Max_Streams = 16;
    static constexpr unsigned Idle_Timeout_S = 10;     // also a stream that takes nothing
    static constexpr std::size_t Memory_Limit = 32768; // per connection, request headers included
    static constexpr auto Event_Period = std::chrono::seconds(1);
    // What the system may hold for a stream's reader; one that stops reading
    // fills it, makes no more progress and is closed after Idle_Timeout_S.
    static constexpr int Stream_Send_Buffer = 16384;

    // Listens on the endpoint. Throws std::runtime_error when it cannot.
    Http_Server(const Http_Endpoint& endpoint, Http_Content content, Reactor& reactor);
    ~Http_Server();
    Http_Server(const Http_Server&) = delete;
    Http_Server& operator=(const Http_Server&) = delete;

    int Port() const { return port_; }
    std::size_t Streams() const { return streams_.size(); }

private:
    struct Stream;
    friend struct Http_Callbacks; // the library's entry points

    void Answer(MHD_Connection* connection, const std::string& url, const std::string& method);
    void Open_Stream(MHD_Connection* connection);
    void Run();
    void Tick();

    Http_Content content_;
    Reactor& reactor_;
    MHD_Daemon* daemon_ = nullptr;
    int epoll_fd_ = -1;
    int port_ = 0;
    std::set<Stream*> streams_;
    std::string event_;            // the latest event, whole
    std::uint64_t generation_ = 0; // of event_
    int run_key_, tick_key_;
};

} // namespace vantorel::emu
