#include "inputs.h"

#include "input_stream.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>

namespace vantorel::emu {
namespace {

// Room for a timestamp before a sentence in a log line.
constexpr std::size_t Max_Log_Line = Max_Sentence_Chars + 64;

// A pseudo-terminal of our own, read as it comes. Our end of the far side
// stays open, so that a sender's close hangs nothing up.
class Pty_Input final : public Input {
public:
    explicit Pty_Input(Input_Context c) : c_(std::move(c)) {
        master_.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
        if (master_.get() < 0 || ::grantpt(master_.get()) < 0 || ::unlockpt(master_.get()) < 0)
            throw std::runtime_error(Error_Text("pty"));
        name_ = ::ptsname(master_.get());
        keep_.reset(::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (keep_.get() < 0)
            throw std::runtime_error(Error_Text("pty " + name_));
        termios t{};
        ::tcgetattr(keep_.get(), &t);
        ::cfmakeraw(&t);
        ::tcsetattr(keep_.get(), TCSANOW, &t);
        c_.reactor.Watch(master_.get(), [this] { Read(); });
    }
    ~Pty_Input() override { c_.reactor.Unwatch(master_.get()); }
    std::string Describe() const override { return "pty " + name_; }

private:
    void Read() { Read_Into(master_.get(), stream_, c_.sink); }

    Input_Context c_;
    Fd master_;
    Fd keep_;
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

} // namespace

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

namespace {

// Whether an open error means that the device is not there (yet): an adapter
// not plugged in, rather than a path that can never be read.
bool Missing(int error) {
    return error == ENOENT || error == ENODEV || error == ENXIO;
}

// A serial device (or a FIFO) read as it comes. A device that goes away, an
// adapter unplugged, is looked for again every second under its name and
// read again when it is back; both are reported once. One missing at start
// is waited for alike.
class Serial_Input final : public Input {
public:
    Serial_Input(const std::string& path, const Serial_Settings& s, Input_Context c)
        : c_(std::move(c)), path_(path), settings_(s), key_(c_.reactor.New_Key()) {
        if (const int error = Open(); error != 0) {
            Report(c_,
                   path_ + " missing (" + std::strerror(error) + "), waiting for it to come back");
            c_.reactor.At(key_, Clock::now() + Look_Again, [this] { Reopen(); });
        }
        const char* parity[] = {"none", "odd", "even"};
        describe_ = fifo_ ? "fifo " + path
                          : "serial " + path + " " + std::to_string(s.baud) + " baud, parity " +
                                parity[s.parity >= 0 && s.parity <= 2 ? s.parity : 0] + ", " +
                                std::to_string(s.stop_bits) + " stop bits";
    }
    ~Serial_Input() override {
        c_.reactor.Cancel(key_);
        if (fd_.get() >= 0)
            c_.reactor.Unwatch(fd_.get());
    }
    std::string Describe() const override { return describe_; }

private:
    static constexpr auto Look_Again = std::chrono::seconds(1);

    // The error when the device is missing, else 0. Throws
    // std::runtime_error when the path cannot be read as a device.
    int Open() {
        // A FIFO opened for writing too never sees its writers' end.
        Fd fd(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() < 0 && Missing(errno))
            return errno;
        if (fd.get() < 0)
            throw std::runtime_error(Error_Text(path_));
        struct stat st {};
        fifo_ = ::fstat(fd.get(), &st) == 0 && S_ISFIFO(st.st_mode);
        if (!fifo_)
            Set_Line(fd.get(), settings_, path_);
        fd_.reset(fd.release());
        c_.reactor.Watch(fd_.get(), [this] { Read(); });
        return 0;
    }

    void Read() {
        const auto gone = Read_Into(fd_.get(), stream_, c_.sink);
        if (!gone)
            return;
        Report(c_, path_ + " lost (" + (*gone ? std::strerror(*gone) : "hung up") +
                       "), waiting for it to come back");
        Set_State(c_, Input_State::Lost);
        c_.reactor.Unwatch(fd_.get());
        fd_.reset();
        stream_ = Stream{}; // a line cut off is not a sentence
        c_.reactor.At(key_, Clock::now() + Look_Again, [this] { Reopen(); });
    }

    void Reopen() {
        try {
            if (Open() == 0) {
                Report(c_, path_ + " is back");
                Set_State(c_, Input_State::Up);
                return;
            }
        } catch (const std::runtime_error&) {
            // There, but not yet readable (a device node before its rights are set).
        }
        c_.reactor.At(key_, Clock::now() + Look_Again, [this] { Reopen(); });
    }

    Input_Context c_;
    std::string path_;
    Serial_Settings settings_;
    int key_;
    Fd fd_;
    bool fifo_ = false;
    std::string describe_;
    Stream stream_;
};

// A log replayed at its recorded pace (the timestamps before the sentences,
// in seconds), else at the line's time on the serial line, both divided by
// the speed factor; or as fast as possible in bursts, so that Modbus is
// served in between.
class File_Input final : public Input {
public:
    File_Input(const std::string& path, const Serial_Settings& s, const Replay& replay,
               Input_Context c)
        : c_(std::move(c)), replay_(replay), baud_(s.baud ? s.baud : 4800), path_(path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            throw std::runtime_error(Error_Text(path));
        fd_ = std::make_unique<Fd>(fd);
        struct stat st {};
        if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode))
            throw std::runtime_error(path + ": not a regular file (give the path without "
                                            "\"file:\" to read a device or a FIFO)");
        c_.reactor.At(Key(), Clock::now(), [this] { Next(); });
    }
    ~File_Input() override { c_.reactor.Cancel(Key()); }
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
        // As fast as possible, yet in slices short enough that masters and
        // signals are served in between, however slow the build. The slice
        // counts every line taken: a long run of comments ends it too.
        const int burst = replay_.fast ? 2000 : 1;
        const auto slice_end = Clock::now() + std::chrono::milliseconds(2);
        int taken = 0;
        for (int done = 0; done < burst;) {
            if (++taken % 64 == 0 && Clock::now() >= slice_end)
                break;
            if (pending_.empty() && !eof_)
                eof_ = !Fill();
            if (pending_.empty()) {
                if (!eof_)
                    continue;
                Report(c_, path_ + " replayed, " + std::to_string(lines_) + " lines");
                Set_State(c_, Input_State::Done);
                return; // quiet from now on
            }
            const std::optional<std::string> line = std::move(pending_.front());
            pending_.pop_front();
            if (!line) {
                ++lines_;
                ++done;
                c_.sink.too_long();
                continue;
            }
            // Blank lines and comments are no sentences of the log.
            if (line->empty() || (*line)[0] == '#')
                continue;
            ++lines_;
            ++done;
            const auto [prefix, sentence] = Split_Log_Line(*line);
            const auto delay = Delay(prefix, line->size());
            c_.sink.line(sentence.empty() ? std::string_view(*line) : sentence);
            if (!replay_.fast) {
                c_.reactor.At(Key(), Clock::now() + delay, [this] { Next(); });
                return;
            }
        }
        c_.reactor.At(Key(), Clock::now(), [this] { Next(); });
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

    Input_Context c_;
    Replay replay_;
    std::uint32_t baud_;
    std::string path_;
    std::unique_ptr<Fd> fd_;
    Line_Splitter splitter_{Max_Log_Line};
    std::deque<std::optional<std::string>> pending_;
    bool eof_ = false;
    bool have_stamp_ = false;
    double last_stamp_ = 0;
    unsigned long long lines_ = 0;
};

} // namespace

std::unique_ptr<Input> Open_Input(const Source& source, const Serial_Settings& serial,
                                  const Replay& replay, Input_Context context) {
    switch (source.kind) {
    case Source::Kind::File:
        return std::make_unique<File_Input>(source.path, serial, replay, std::move(context));
    case Source::Kind::Tcp:
    case Source::Kind::Udp:
    case Source::Kind::Tcp_Client:
        return Open_Network_Input(source, std::move(context));
    case Source::Kind::Pty:
        return std::make_unique<Pty_Input>(std::move(context));
    default:
        return std::make_unique<Serial_Input>(source.path, serial, std::move(context));
    }
}

} // namespace vantorel::emu
