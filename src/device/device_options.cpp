/*
 * Parses the vantorel-device command line into Device_Options, and holds its help text in
 * Device_Usage. Parse_Options walks argv once and sends each option to a small parser. The helpers
 * each throw std::invalid_argument with a one-line message that names the option. Combinations
 * that exclude each other are checked only after the loop, so the order of the options never
 * matters to them. Nothing is opened or resolved here: a source keeps its parsed form and the text
 * as given.
 */
#include "device_options.h"

#include "util/int_conv.h"

#include <arpa/inet.h>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace vantorel::emu {

const char* const Device_Usage =
    R"(Usage: vantorel-device BANK|--config FOLDER [--rs232 SOURCE] [--rs485-1 SOURCE]
                       [--rs485-2 SOURCE] [--speed FACTOR | --fast] [--listen ADDRESS]
                       [--port N] [--boot-port N] [--max-clients N] [--max-clients-per-address N]
                       [--idle-timeout SECONDS]
                       [--monitor | --json] [--mqtt] [--mqtt-broker URL]
                       [--modbus-rtu DEVICE] [--http [ADDRESS:]PORT] [--stale SECONDS]

Behaves like the converter as far as the image BANK (bank.bin) or the configuration
FOLDER defines it: NMEA 0183 lines in on the three serial channels, the data array
out as Modbus TCP registers, and with a folder also as Modbus RTU registers and MQTT
messages when it sets them up.

SOURCE, one per channel:
  file:PATH             replays a log (plain NMEA lines, a timestamp prefix allowed),
                        then stays quiet
  tcp:[ADDRESS:]PORT    listens for senders on ADDRESS:PORT (default 127.0.0.1;
                        port 0: a free port, printed)
  udp:[ADDRESS:]PORT    receives datagrams on ADDRESS:PORT (default 127.0.0.1;
                        0.0.0.0 takes broadcasts; a multicast address joins the group)
  tcp-client:HOST:PORT  connects to a multiplexer and reconnects after a loss
  pty                   creates a pseudo-terminal and prints its name
  PATH                  a serial device at the image's baud rate, parity and stop bits,
                        reopened when it comes back after a loss; or a FIFO

Options:
  --speed FACTOR        replay files FACTOR times faster than recorded, 0.001 to
                        1000000 (default 1)
  --fast                replay files as fast as possible
  --listen ADDRESS      serve Modbus TCP on ADDRESS (default 127.0.0.1)
  --port N              Modbus TCP port instead of the image's (0: a free port, printed)
  --boot-port N         boot protocol port on 127.0.0.1 (default 2008; 0: a free port)
  --max-clients N       Modbus masters served at once (default 32); a new one takes
                        the place of the connection idle longest
  --max-clients-per-address N
                        Modbus connections from one host at once (default 8); a new
                        one takes the place of that host's connection idle longest
  --idle-timeout S      close a master's connection after S seconds without a request,
                        and a tcp: sender's after S seconds without a byte
                        (default 60; 0: never)
  --monitor             print each rule's value as it changes
  --json                the same as one JSON object per line
  --config FOLDER       run a configuration folder: ParGen.xml, the access table
                        compiled in memory, MQTT_Set_Topic.xml when present
  --mqtt                publish the folder's MQTT topics (the default when it has
                        publish rows and a broker); fail when it cannot
  --mqtt-broker URL     mqtt://HOST[:PORT] or mqtts://HOST[:PORT] instead of the
                        folder's server
  --modbus-rtu DEVICE   serve Modbus RTU on a serial device (or a pseudo-terminal)
  --http [ADDRESS:]PORT serve the status page, its JSON and metrics on ADDRESS:PORT
                        (default address 127.0.0.1; port 0: a free port, printed)
  --stale SECONDS       the status page calls a value stale after SECONDS (default 5)
  --help                this text
  --version             the program's version

Counters are printed on exit and on SIGUSR1; SIGINT and SIGTERM end the program.
Exit status: 0 done, 1 bad image or failure, 2 usage error.
)";

namespace {

constexpr double Min_Speed = 0.001;
constexpr double Max_Speed = 1e6;

int Number_Value(std::string_view option, std::string_view text, int low, int high,
                 const char* what) {
    // Only plain digits reach Str_To_Int, so "+5", "-1", " 5" and "0x10" are refused here. Both
    // bounds are inclusive.
    const auto v = text.find_first_not_of("0123456789") == std::string_view::npos
                       ? Str_To_Int(text, Int_Digits::Decimal)
                       : std::nullopt;
    if (!v || *v < low || *v > high)
        throw std::invalid_argument(std::string(option) + ": not " + what + ": " +
                                    std::string(text));
    return *v;
}

// The number the whole text is; NaN when it is none.
double Decimal(std::string_view text) {
    double v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed: "5s" and "5 " give NaN, and so do "+5" and leading spaces,
    // which from_chars does not take. Callers that test with !(v >= low) therefore reject NaN too.
    return ec == std::errc() && p == text.data() + text.size() ? v : std::nan("");
}

int Port_Value(std::string_view option, std::string_view text, int low = 0) {
    // The lower bound defaults to 0, which the usage text treats as a free port. The broker and
    // tcp-client callers pass 1, because they connect rather than listen.
    return Number_Value(option, text, low, 65535, "a port number");
}

in_addr Address_Value(std::string_view option, const std::string& text) {
    in_addr a{};
    // inet_pton with AF_INET takes only a dotted-quad IPv4 address: a name such as "localhost" is
    // refused.
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        throw std::invalid_argument(std::string(option) + ": not an IPv4 address: " + text);
    return a;
}

// [ADDRESS:]PORT of a listening source.
void Address_And_Port(Source& s, std::string_view rest) {
    const auto colon = rest.rfind(':');
    s.address.s_addr = htonl(INADDR_LOOPBACK);
    if (colon != std::string_view::npos)
        s.address = Address_Value(s.text, std::string(rest.substr(0, colon)));
    s.port = Port_Value(s.text, rest.substr(colon == std::string_view::npos ? 0 : colon + 1));
}

bool Is_Multicast(in_addr a) {
    return IN_MULTICAST(ntohl(a.s_addr));
}

} // namespace

Broker_Url Parse_Broker_Url(const std::string& text) {
    Broker_Url b;
    b.text = text;
    std::string_view rest = text;
    // 8 and 7 are the lengths of the two scheme prefixes.
    if (rest.starts_with("mqtts://")) {
        b.tls = true;
        rest.remove_prefix(8);
    } else if (rest.starts_with("mqtt://")) {
        rest.remove_prefix(7);
    } else {
        throw std::invalid_argument(
            "--mqtt-broker: give mqtt://HOST[:PORT] or mqtts://HOST[:PORT]: " + text);
    }
    if (rest.ends_with("/"))
        rest.remove_suffix(1);
    std::string_view port;
    // A bracketed IPv6 host: "[::1]:1884" gives host "::1" and port "1884". Anything after "]"
    // other than ":PORT" is refused.
    if (rest.starts_with("[")) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            throw std::invalid_argument("--mqtt-broker: no ] after the address: " + text);
        b.host = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (rest.starts_with(":"))
            port = rest.substr(1);
        else if (!rest.empty())
            throw std::invalid_argument("--mqtt-broker: text after the address: " + text);
    } else {
        // Without brackets, the first colon splits, so "h:1:2" leaves port "1:2", which the port
        // check refuses.
        const auto colon = rest.find(':');
        b.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos)
            port = rest.substr(colon + 1);
    }
    // A "/", "@", "?" or "#" in the host would mean a path, user info, query or fragment, none of
    // which is accepted.
    if (b.host.empty() || b.host.find_first_of("/@?#") != std::string::npos)
        throw std::invalid_argument("--mqtt-broker: no host name or address: " + text);
    if (!port.empty() || rest.ends_with(":"))
        b.port = Port_Value("--mqtt-broker", port, 1);
    return b;
}

Http_Endpoint Parse_Http_Endpoint(const std::string& text) {
    Http_Endpoint e;
    e.address.s_addr = htonl(INADDR_LOOPBACK);
    const auto colon = text.rfind(':');
    if (colon != std::string::npos)
        e.address = Address_Value("--http", text.substr(0, colon));
    e.port = Port_Value("--http",
                        std::string_view(text).substr(colon == std::string::npos ? 0 : colon + 1));
    return e;
}

Source Parse_Source(const std::string& text) {
    Source s;
    // text is set first because Address_And_Port names its errors by it.
    s.text = text;
    const std::string_view t = text;
    // Prefixes are tried in order, and "tcp-client:" cannot match "tcp:" because of its hyphen.
    // Any text that matches none becomes a device path.
    if (t.starts_with("file:")) {
        s.kind = Source::Kind::File;
        s.path = text.substr(5);
    } else if (t.starts_with("tcp:")) {
        s.kind = Source::Kind::Tcp;
        Address_And_Port(s, t.substr(4));
        if (Is_Multicast(s.address))
            throw std::invalid_argument(text + ": a multicast address takes udp:");
    } else if (t.starts_with("udp:")) {
        s.kind = Source::Kind::Udp;
        Address_And_Port(s, t.substr(4));
    } else if (t.starts_with("tcp-client:")) {
        s.kind = Source::Kind::Tcp_Client;
        const auto rest = t.substr(11);
        // The last colon splits, so "tcp-client:::1:10110" gives host "::1". A colon at 0 means an
        // empty host.
        const auto colon = rest.rfind(':');
        if (colon == std::string_view::npos || colon == 0)
            throw std::invalid_argument(text + ": give tcp-client:HOST:PORT");
        s.path = std::string(rest.substr(0, colon));
        s.port = Port_Value(text, rest.substr(colon + 1), 1);
    } else if (t == "pty") {
        s.kind = Source::Kind::Pty;
    } else {
        s.kind = Source::Kind::Device;
        s.path = text;
    }
    // "file:" and an empty device path are refused, so every File and Device source has a path to
    // open.
    if ((s.kind == Source::Kind::File || s.kind == Source::Kind::Device) && s.path.empty())
        throw std::invalid_argument(text + ": no path given");
    return s;
}

Device_Options Parse_Options(int argc, char** argv) {
    Device_Options o;
    o.listen.s_addr = htonl(INADDR_LOOPBACK);
    bool speed_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // value() advances i past the value it returns, so the value is never read again as an
        // option or an image. A value may itself start with "-".
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc)
                throw std::invalid_argument(std::string(arg) + " needs a value");
            return argv[++i];
        };
        auto source = [&](int channel) {
            // A channel counts as given once its kind is not None, so a second use of the same
            // option is refused.
            if (o.sources[channel].kind != Source::Kind::None)
                throw std::invalid_argument(std::string(arg) + " given twice");
            const std::string text(value());
            if (text.empty())
                throw std::invalid_argument(std::string(arg) + ": empty source");
            try {
                o.sources[channel] = Parse_Source(text);
            } catch (const std::invalid_argument& e) {
                // The option name is prefixed, so a message reads, for example, "--rs232: tcp:x:
                // ...".
                throw std::invalid_argument(std::string(arg) + ": " + e.what());
            }
        };
        // --help and --version return at once, so options after them are not checked; an error in
        // an earlier option has already been thrown.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return o;
        } else if (arg == "--version") {
            o.version = true;
            return o;
        } else if (arg == "--rs232") {
            source(0);
        } else if (arg == "--rs485-1") {
            source(1);
        } else if (arg == "--rs485-2") {
            source(2);
        } else if (arg == "--speed") {
            const std::string_view text = value();
            double v = 0;
            const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // Bounded, so that a line's delay (at most a minute) divided by it
            // stays a number of nanoseconds.
            if (ec != std::errc() || p != text.data() + text.size() || !(v >= Min_Speed) ||
                !(v <= Max_Speed))
                throw std::invalid_argument("--speed: not a number from 0.001 to 1000000: " +
                                            std::string(text));
            // A text such as "nan" parses, but NaN fails both comparisons above and is refused.
            o.speed = v;
            speed_given = true;
        } else if (arg == "--fast") {
            o.fast = true;
        } else if (arg == "--listen") {
            o.listen = Address_Value(arg, std::string(value()));
        } else if (arg == "--port") {
            o.port = Port_Value(arg, value());
        } else if (arg == "--boot-port") {
            o.boot_port = Port_Value(arg, value());
        } else if (arg == "--max-clients") {
            o.max_clients = Number_Value(arg, value(), 1, 4096, "a count from 1 to 4096");
        } else if (arg == "--max-clients-per-address") {
            o.max_clients_per_address =
                Number_Value(arg, value(), 1, 4096, "a count from 1 to 4096");
        } else if (arg == "--idle-timeout") {
            // 0 is allowed and means that idle connections are never closed.
            o.idle_timeout = std::chrono::seconds(
                Number_Value(arg, value(), 0, 86400, "a number of seconds from 0 to 86400"));
        } else if (arg == "--monitor") {
            o.monitor = true;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg == "--config") {
            // An empty value leaves config empty, the same as not giving --config.
            o.config = value();
        } else if (arg == "--mqtt") {
            o.mqtt = true;
        } else if (arg == "--mqtt-broker") {
            o.broker = Parse_Broker_Url(std::string(value()));
        } else if (arg == "--modbus-rtu") {
            o.modbus_rtu = value();
            if (o.modbus_rtu.empty())
                throw std::invalid_argument("--modbus-rtu: no device given");
        } else if (arg == "--http") {
            o.http = Parse_Http_Endpoint(std::string(value()));
        } else if (arg == "--stale") {
            const std::string_view text = value();
            const double v = Decimal(text);
            // The negated comparisons refuse NaN as well as values out of range, so "abc" fails
            // here.
            if (!(v >= 0.1) || !(v <= 86400))
                throw std::invalid_argument("--stale: not a number of seconds from 0.1 to 86400: " +
                                            std::string(text));
            o.stale = v;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            throw std::invalid_argument("unknown option: " + std::string(arg));
        } else if (o.bank.empty()) {
            o.bank = arg;
        } else {
            throw std::invalid_argument("more than one image given: " + std::string(arg));
        }
    }
    // These checks run after the loop, so they see every option whatever its order.
    if (o.bank.empty() && o.config.empty())
        throw std::invalid_argument("no image given");
    if (!o.bank.empty() && !o.config.empty())
        throw std::invalid_argument("an image and --config exclude each other");
    if ((o.mqtt || o.broker) && o.config.empty())
        throw std::invalid_argument("MQTT needs --config: an image holds no MQTT topics");
    if (speed_given && o.fast)
        throw std::invalid_argument("--speed and --fast exclude each other");
    if (o.monitor && o.json)
        throw std::invalid_argument("--monitor and --json exclude each other");
    return o;
}

} // namespace vantorel::emu
