#include "device_options.h"

#include "util/int_conv.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace vantorel::emu {

const char* const Device_Usage =
    R"(Usage: vantorel-device BANK [--rs232 SOURCE] [--rs485-1 SOURCE] [--rs485-2 SOURCE]
                       [--speed FACTOR | --fast] [--listen ADDRESS] [--port N]
                       [--boot-port N] [--monitor | --json]

Behaves like the converter as far as the image BANK (bank.bin) defines it: NMEA 0183
lines in on the three serial channels, the data array out as Modbus TCP registers.

SOURCE, one per channel:
  file:PATH        replays a log (plain NMEA lines, a timestamp prefix allowed), then stays quiet
  tcp:PORT         listens for senders on 127.0.0.1:PORT (0: a free port, printed)
  udp:PORT         receives datagrams on 127.0.0.1:PORT (0: a free port, printed)
  pty              creates a pseudo-terminal and prints its name
  DEVICE           a serial device at the image's baud rate, parity and stop bits

Options:
  --speed FACTOR   replay files FACTOR times faster than recorded (default 1)
  --fast           replay files as fast as possible
  --listen ADDRESS serve Modbus TCP on ADDRESS (default 127.0.0.1)
  --port N         Modbus TCP port instead of the image's (0: a free port, printed)
  --boot-port N    boot protocol port on 127.0.0.1 (default 2008; 0: a free port, printed)
  --monitor        print each rule's value as it changes
  --json           the same as one JSON object per line
  --help           this text
  --version        the program's version

Counters are printed on exit and on SIGUSR1; SIGINT and SIGTERM end the program.
Exit status: 0 done, 1 bad image or failure, 2 usage error.
)";

namespace {

int Port_Value(std::string_view option, std::string_view text) {
    const auto v = Str_To_Int(text);
    if (!v || *v < 0 || *v > 65535 || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument(std::string(option) +
                                    ": not a port number: " + std::string(text));
    return *v;
}

} // namespace

Device_Options Parse_Options(int argc, char** argv) {
    Device_Options o;
    bool speed_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc)
                throw std::invalid_argument(std::string(arg) + " needs a value");
            return argv[++i];
        };
        auto source = [&](int channel) {
            if (!o.sources[channel].empty())
                throw std::invalid_argument(std::string(arg) + " given twice");
            o.sources[channel] = value();
            if (o.sources[channel].empty())
                throw std::invalid_argument(std::string(arg) + ": empty source");
        };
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
            if (ec != std::errc() || p != text.data() + text.size() || !(v > 0) ||
                !std::isfinite(v))
                throw std::invalid_argument("--speed: not a positive number: " + std::string(text));
            o.speed = v;
            speed_given = true;
        } else if (arg == "--fast") {
            o.fast = true;
        } else if (arg == "--listen") {
            o.listen = value();
        } else if (arg == "--port") {
            o.port = Port_Value(arg, value());
        } else if (arg == "--boot-port") {
            o.boot_port = Port_Value(arg, value());
        } else if (arg == "--monitor") {
            o.monitor = true;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            throw std::invalid_argument("unknown option: " + std::string(arg));
        } else if (o.bank.empty()) {
            o.bank = arg;
        } else {
            throw std::invalid_argument("more than one image given: " + std::string(arg));
        }
    }
    if (o.bank.empty())
        throw std::invalid_argument("no image given");
    if (speed_given && o.fast)
        throw std::invalid_argument("--speed and --fast exclude each other");
    if (o.monitor && o.json)
        throw std::invalid_argument("--monitor and --json exclude each other");
    return o;
}

} // namespace vantorel::emu
