#include "inputs.h"

#include "convert/line_splitter.h"
#include "convert/nmea_sentence.h"
#include "local_socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <list>
#include <netinet/in.h>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vantorel::emu {
namespace {

// Room for a timestamp before a sentence in a log line.
constexpr std::size_t Max_Log_Line = Max_Sentence_Chars + 64;

std::string Error_Text(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Next lines of a byte stream go to the sink.
struct Stream {
    Line_Splitter splitter{Max_Sentence_Chars};
    void Feed(std::string_view bytes, const Line_Sink& sink) {
        splitter.Feed(bytes, sink.line, sink.too_long);
    }
};

int Port_Of(std::string_view text, const std::string& source) {
    int port = -1;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || p != text.data() + text.size() || port < 0 || port > 65535)
        throw std::runtime_error(source + ": not a port number");
    return port;
}

class Tcp_Input final : public Input {
public:
    Tcp_Input(int port, Reactor& r, Line_Sink sink, const std::string& source)
        : reactor_(r), sink_(std::move(sink)), listen_(Local_Socket(SOCK_STREAM, port, source)) {
        reactor_.Watch(listen_.get(), [this] { Accept(); });
    }
    ~Tcp_Input() override {
        reactor_.Unwatch(listen_.get());
        for (auto& c : clients_)
            reactor_.Unwatch(c.fd->get());
    }
    std::string Describe() const override {
        return "tcp 127.0.0.1:" + std::to_string(Bound_Port(listen_.get()));
    }

private:
    struct Client {
        std::unique_ptr<Fd> fd;
        Stream stream;
    };

    void Accept() {
        const int fd = ::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        clients_.push_back({std::make_unique<Fd>(fd), {}});
        auto it = std::prev(clients_.end());
        reactor_.Watch(fd, [this, it] { Read(it); });
    }

    void Read(std::list<Client>::iterator it) {
        char buf[4096];
        const ssize_t n = ::read(it->fd->get(), buf, sizeof buf);
        if (n > 0) {
            it->stream.Feed({buf, static_cast<std::size_t>(n)}, sink_);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The sender went away: its last unfinished line ends with it.
            it->stream.splitter.Finish(sink_.line, sink_.too_long);
            reactor_.Unwatch(it->fd->get());
            clients_.erase(it);
        }
    }

    Reactor& reactor_;
    Line_Sink sink_;
    Fd listen_;
    std::list<Client> clients_;
};

class Udp_Input final : public Input {
public:
    Udp_Input(int port, Reactor& r, Line_Sink sink, const std::string& source)
        : reactor_(r), sink_(std::move(sink)), fd_(Local_Socket(SOCK_DGRAM, port, source)) {
        reactor_.Watch(fd_.get(), [this] { Read(); });
    }
    ~Udp_Input() override { reactor_.Unwatch(fd_.get()); }
    std::string Describe() const override {
        return "udp 127.0.0.1:" + std::to_string(Bound_Port(fd_.get()));
    }

private:
    void Read() {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_.get(), buf, sizeof buf, 0);
            if (n < 0)
                return;
            // A datagram ends its last line.
            Stream s;
            s.Feed({buf, static_cast<std::size_t>(n)}, sink_);
            s.splitter.Finish(sink_.line, sink_.too_long);
        }
    }

    Reactor& reactor_;
    Line_Sink sink_;
    Fd fd_;
};

// A terminal or pseudo-terminal read as it comes.
class Tty_Input final : public Input {
public:
    Tty_Input(int fd, int keep_open, std::string name, Reactor& r, Line_Sink sink)
        : reactor_(r), sink_(std::move(sink)), fd_(fd), keep_(keep_open), name_(std::move(name)) {
        reactor_.Watch(fd_.get(), [this] { Read(); });
    }
    ~Tty_Input() override { reactor_.Unwatch(fd_.get()); }
    std::string Describe() const override { return name_; }

private:
    void Read() {
        char buf[4096];
        const ssize_t n = ::read(fd_.get(), buf, sizeof buf);
        if (n > 0)
            stream_.Feed({buf, static_cast<std::size_t>(n)}, sink_);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO))
            reactor_.Unwatch(fd_.get()); // the device is gone; the program serves on
    }

    Reactor& reactor_;
    Line_Sink sink_;
    Fd fd_;
    Fd keep_; // our own end of the pseudo-terminal, so a sender's close hangs nothing up
    std::string name_;
    Stream stream_;
};

speed_t Baud_Code(std::uint32_t baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return B0;
    }
}

void Set_Line(int fd, const Serial_Settings& s, const std::string& source) {
    termios t{};
    if (::tcgetattr(fd, &t) < 0)
        throw std::runtime_error(Error_Text(source + ": not a terminal"));
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(PARENB | PARODD | CSTOPB);
    if (s.parity != 0)
        t.c_cflag |= PARENB | (s.parity == 1 ? PARODD : 0);
    if (s.stop_bits == 2)
        t.c_cflag |= CSTOPB;
    const speed_t code = Baud_Code(s.baud);
    if (code == B0)
        throw std::runtime_error(source + ": baud rate " + std::to_string(s.baud) +
                                 " is not supported here");
    ::cfsetispeed(&t, code);
    ::cfsetospeed(&t, code);
    if (::tcsetattr(fd, TCSANOW, &t) < 0)
        throw std::runtime_error(Error_Text(source));
}

std::unique_ptr<Input> Open_Pty(Reactor& r, Line_Sink sink) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) < 0 || ::unlockpt(master) < 0)
        throw std::runtime_error(Error_Text("pty"));
    const std::string name = ::ptsname(master);
    const int slave = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        throw std::runtime_error(Error_Text("pty " + name));
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    return std::make_unique<Tty_Input>(master, slave, "pty " + name, r, std::move(sink));
}

std::unique_ptr<Input> Open_Serial(const std::string& path, const Serial_Settings& s, Reactor& r,
                                   Line_Sink sink) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw std::runtime_error(Error_Text(path));
    try {
        Set_Line(fd, s, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    const char* parity[] = {"none", "odd", "even"};
    return std::make_unique<Tty_Input>(fd, -1,
                                       "serial " + path + " " + std::to_string(s.baud) +
                                           " baud, parity " +
                                           parity[s.parity >= 0 && s.parity <= 2 ? s.parity : 0] +
                                           ", " + std::to_string(s.stop_bits) + " stop bits",
                                       r, std::move(sink));
}

// A log replayed at its recorded pace (the timestamps before the sentences,
// in seconds), else at the line's time on the serial line, both divided by
// the speed factor; or as fast as possible in bursts, so that Modbus is
// served in between.
class File_Input final : public Input {
public:
    File_Input(const std::string& path, const Serial_Settings& s, const Replay& replay, Reactor& r,
               Line_Sink sink, std::FILE* info, std::string name)
        : reactor_(r), sink_(std::move(sink)), replay_(replay), baud_(s.baud ? s.baud : 4800),
          path_(path), info_(info), name_(std::move(name)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            throw std::runtime_error(Error_Text(path));
        fd_ = std::make_unique<Fd>(fd);
        struct stat st {};
        if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode))
            throw std::runtime_error(path + ": not a regular file (give a device path without "
                                            "\"file:\" to read a device)");
        reactor_.At(Key(), Clock::now(), [this] { Next(); });
    }
    ~File_Input() override = default;
    std::string Describe() const override { return "file " + path_; }

private:
    int Key() const { return fd_->get(); }

    // Reads the next block into the queue of pending lines; a line dropped for
    // its length is queued as nothing.
    bool Fill() {
        char buf[65536];
        const ssize_t n = ::read(fd_->get(), buf, sizeof buf);
        auto line = [this](std::string_view l) { pending_.emplace_back(std::string(l)); };
        auto too_long = [this] { pending_.emplace_back(std::nullopt); };
        if (n <= 0) {
            splitter_.Finish(line, too_long);
            return false;
        }
        splitter_.Feed({buf, static_cast<std::size_t>(n)}, line, too_long);
        return true;
    }

    void Next() {
        const int burst = replay_.fast ? 2000 : 1;
        for (int done = 0; done < burst;) {
            if (pending_.empty() && !eof_)
                eof_ = !Fill();
            if (pending_.empty()) {
                if (!eof_)
                    continue;
                std::fprintf(info_, "%s: %s replayed, %llu lines\n", name_.c_str(), path_.c_str(),
                             lines_);
                return; // quiet from now on
            }
            const std::optional<std::string> line = std::move(pending_.front());
            pending_.pop_front();
            if (!line) {
                ++lines_;
                ++done;
                sink_.too_long();
                continue;
            }
            // Blank lines and comments are no sentences of the log.
            if (line->empty() || (*line)[0] == '#')
                continue;
            ++lines_;
            ++done;
            const auto [prefix, sentence] = Split_Log_Line(*line);
            const auto delay = Delay(prefix, line->size());
            sink_.line(sentence.empty() ? std::string_view(*line) : sentence);
            if (!replay_.fast) {
                reactor_.At(Key(), Clock::now() + delay, [this] { Next(); });
                return;
            }
        }
        reactor_.At(Key(), Clock::now(), [this] { Next(); });
    }

    std::chrono::nanoseconds Delay(std::string_view prefix, std::size_t length) {
        double seconds = static_cast<double>(length + 2) * 10 / baud_;
        const auto begin = prefix.find_first_not_of(" \t[");
        const auto end = prefix.find_last_not_of(" \t]:");
        double stamp = 0;
        if (begin != std::string_view::npos && end >= begin) {
            const auto text = prefix.substr(begin, end - begin + 1);
            const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), stamp);
            if (ec == std::errc() && p == text.data() + text.size()) {
                seconds = have_stamp_ ? std::clamp(stamp - last_stamp_, 0.0, 60.0) : 0;
                last_stamp_ = stamp;
                have_stamp_ = true;
            }
        }
        return std::chrono::nanoseconds(static_cast<long long>(seconds / replay_.speed * 1e9));
    }

    Reactor& reactor_;
    Line_Sink sink_;
    Replay replay_;
    std::uint32_t baud_;
    std::string path_;
    std::FILE* info_;
    std::string name_;
    std::unique_ptr<Fd> fd_;
    Line_Splitter splitter_{Max_Log_Line};
    std::deque<std::optional<std::string>> pending_;
    bool eof_ = false;
    bool have_stamp_ = false;
    double last_stamp_ = 0;
    unsigned long long lines_ = 0;
};

} // namespace

std::unique_ptr<Input> Open_Input(const std::string& source, const Serial_Settings& serial,
                                  const Replay& replay, Reactor& reactor, Line_Sink sink,
                                  std::FILE* info, std::string name) {
    if (source.starts_with("file:"))
        return std::make_unique<File_Input>(source.substr(5), serial, replay, reactor,
                                            std::move(sink), info, std::move(name));
    if (source.starts_with("tcp:"))
        return std::make_unique<Tcp_Input>(Port_Of(source.substr(4), source), reactor,
                                           std::move(sink), source);
    if (source.starts_with("udp:"))
        return std::make_unique<Udp_Input>(Port_Of(source.substr(4), source), reactor,
                                           std::move(sink), source);
    if (source == "pty")
        return Open_Pty(reactor, std::move(sink));
    return Open_Serial(source, serial, reactor, std::move(sink));
}

} // namespace vantorel::emu
