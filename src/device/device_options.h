#pragma once

#include <array>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <string>

// The command line of vantorel-device.
namespace vantorel::emu {

// The input of one channel, as the command line names it.
struct Source {
    enum class Kind { None, File, Tcp, Udp, Tcp_Client, Pty, Device };
    Kind kind = Kind::None;
    std::string path;  // File, Device; the host of Tcp_Client
    in_addr address{}; // Tcp, Udp: where to listen (a multicast group for Udp)
    int port = 0;      // Tcp, Udp, Tcp_Client
    std::string text;  // as given
};

// Throws std::invalid_argument naming the source when its form is wrong.
Source Parse_Source(const std::string& text);

// The broker an --mqtt-broker URL names.
struct Broker_Url {
    std::string host;
    std::optional<int> port; // 1883, or 8883 with TLS, unless given
    bool tls = false;
    std::string text;
};

// mqtt://HOST[:PORT] or mqtts://HOST[:PORT]; an IPv6 HOST in [ ]. Throws
// std::invalid_argument.
Broker_Url Parse_Broker_Url(const std::string& text);

// Where the status page listens: --http [ADDRESS:]PORT.
struct Http_Endpoint {
    in_addr address{}; // 127.0.0.1 unless given
    int port = 0;      // 0: a free port, printed
};

// Throws std::invalid_argument.
Http_Endpoint Parse_Http_Endpoint(const std::string& text);

struct Device_Options {
    std::string bank;
    std::string config;            // a configuration folder instead of an image
    std::array<Source, 3> sources; // by channel code
    double speed = 1;              // replay speed of file sources
    bool fast = false;             // replay as fast as possible
    in_addr listen{};              // 127.0.0.1 unless given
    std::optional<int> port;       // Modbus TCP port instead of the image's
    std::optional<int> boot_port;  // boot protocol port
    int max_clients = 32;
    int max_clients_per_address = 8;
    std::chrono::seconds idle_timeout{60}; // 0: never
    bool monitor = false;
    bool json = false;
    bool mqtt = false;                 // publishing asked for, not only allowed
    std::optional<Broker_Url> broker;  // instead of the configuration's server
    std::string modbus_rtu;            // the serial line of the Modbus RTU slave
    std::optional<Http_Endpoint> http; // the status page; off unless given
    double stale = 5;                  // seconds after which the page calls a value stale
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with a one-line message on a usage error.
Device_Options Parse_Options(int argc, char** argv);

extern const char* const Device_Usage;

} // namespace vantorel::emu
