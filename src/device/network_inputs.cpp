// The network sources: senders connecting to a TCP port, datagrams to a UDP
// port (broadcast or multicast as boats carry them), and a multiplexer this
// program connects to.
#include "input_stream.h"
#include "local_socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <list>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>

namespace vantorel::emu {
namespace {

// When accept fails for want of descriptors, the connection stays queued and
// would wake the loop at once again: wait a while before the next try.
constexpr auto Accept_Pause = std::chrono::seconds(1);

// A boat has a few talkers on one port; more would only take the
// descriptors the Modbus masters need. Beyond it a sender is accepted and
// closed at once.
constexpr std::size_t Max_Senders = 16;

class Tcp_Input final : public Input {
public:
    Tcp_Input(const Source& s, Input_Context c)
        : c_(std::move(c)), listen_(Bound_Socket(SOCK_STREAM, s.address, s.port, s.text)),
          pause_key_(c_.reactor.New_Key()) {
        c_.reactor.Watch(listen_.get(), [this] { Accept(); });
    }
    ~Tcp_Input() override {
        c_.reactor.Cancel(pause_key_);
        c_.reactor.Unwatch(listen_.get());
        for (auto& sender : senders_)
            c_.reactor.Unwatch(sender.fd->get());
    }
    std::string Describe() const override {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&a), &len);
        return "tcp " + Address_Text(a.sin_addr) + ":" + std::to_string(ntohs(a.sin_port));
    }

private:
    struct Sender {
        std::unique_ptr<Fd> fd;
        Stream stream;
    };

    void Accept() {
        const int fd = ::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                c_.reactor.Set_Events(listen_.get(), 0);
                c_.reactor.At(pause_key_, Clock::now() + Accept_Pause,
                              [this] { c_.reactor.Set_Events(listen_.get(), POLLIN); });
            }
            return;
        }
        if (senders_.size() >= Max_Senders) {
            ::close(fd);
            if (!full_reported_)
                Report(c_, std::to_string(Max_Senders) +
                               " senders are connected: more are refused until one leaves");
            full_reported_ = true;
            return;
        }
        Keep_Alive(fd);
        senders_.push_back({std::make_unique<Fd>(fd), {}});
        auto it = std::prev(senders_.end());
        c_.reactor.Watch(fd, [this, it] { Read(it); });
    }

    void Read(std::list<Sender>::iterator it) {
        if (!Read_Into(it->fd->get(), it->stream, c_.sink))
            return;
        // The sender went away: its last unfinished line ends with it.
        it->stream.Finish(c_.sink);
        c_.reactor.Unwatch(it->fd->get());
        senders_.erase(it);
        full_reported_ = false;
    }

    Input_Context c_;
    Fd listen_;
    int pause_key_;
    std::list<Sender> senders_;
    bool full_reported_ = false; // the refusals since the senders are at the limit
};

// Datagrams, each ending its last line. Bursts on a busy network outrun a
// small receive buffer, so it is made large, and what the kernel still drops
// is counted.
class Udp_Input final : public Input {
public:
    Udp_Input(const Source& s, Input_Context c)
        : c_(std::move(c)), fd_(Bound_Socket(SOCK_DGRAM, s.address, s.port, s.text)),
          multicast_(IN_MULTICAST(ntohl(s.address.s_addr))) {
        const int size = 4 << 20, one = 1;
        // Beyond the system's limit only with the right to override it.
        if (::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) < 0)
            ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_RXQ_OVFL, &one, sizeof one);
        if (multicast_) {
            ip_mreq m{};
            m.imr_multiaddr = s.address;
            m.imr_interface.s_addr = htonl(INADDR_ANY);
            if (::setsockopt(fd_.get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) < 0)
                throw std::runtime_error(Error_Text(s.text + ": cannot join the group"));
        }
        c_.reactor.Watch(fd_.get(), [this] { Read(); });
    }
    ~Udp_Input() override { c_.reactor.Unwatch(fd_.get()); }
    std::string Describe() const override {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&a), &len);
        return std::string(multicast_ ? "udp multicast " : "udp ") + Address_Text(a.sin_addr) +
               ":" + std::to_string(ntohs(a.sin_port));
    }

private:
    // Datagrams taken in one turn, so that a flood leaves room for the rest.
    static constexpr int Burst = 64;

    void Read() {
        char buf[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(std::uint32_t))];
        for (int i = 0; i < Burst; ++i) {
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd_.get(), &msg, 0);
            if (n < 0)
                return;
            for (cmsghdr* cm = CMSG_FIRSTHDR(&msg); cm; cm = CMSG_NXTHDR(&msg, cm)) {
                if (cm->cmsg_level != SOL_SOCKET || cm->cmsg_type != SO_RXQ_OVFL)
                    continue;
                std::uint32_t total = 0; // since the socket was made, wrapping
                std::memcpy(&total, CMSG_DATA(cm), sizeof total);
                if (total != dropped_)
                    c_.sink.dropped(static_cast<std::uint32_t>(total - dropped_));
                dropped_ = total;
            }
            Stream s;
            s.Feed({buf, static_cast<std::size_t>(n)}, c_.sink);
            s.Finish(c_.sink);
        }
    }

    Input_Context c_;
    Fd fd_;
    bool multicast_;
    std::uint32_t dropped_ = 0;
};

// A multiplexer that serves NMEA on TCP. After a loss the connection is made
// again with a pause growing from 1 s to 30 s; a loss and a return are each
// reported once, not every try.
class Tcp_Client_Input final : public Input {
public:
    Tcp_Client_Input(const Source& s, Input_Context c)
        : c_(std::move(c)), where_(s.path + ":" + std::to_string(s.port)),
          key_(c_.reactor.New_Key()) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // Looked up once, here, so that the loop never waits on a name server.
        const int rc =
            ::getaddrinfo(s.path.c_str(), std::to_string(s.port).c_str(), &hints, &found);
        if (rc != 0 || !found)
            throw std::runtime_error(s.text + ": cannot find " + s.path + ": " +
                                     ::gai_strerror(rc));
        std::memcpy(&address_, found->ai_addr, sizeof address_);
        ::freeaddrinfo(found);
        Connect();
    }
    ~Tcp_Client_Input() override {
        c_.reactor.Cancel(key_);
        Drop();
    }
    std::string Describe() const override {
        return "tcp-client " + where_ + " (" + Address_Text(address_.sin_addr) + ")";
    }

private:
    static constexpr auto First_Pause = std::chrono::seconds(1);
    static constexpr auto Longest_Pause = std::chrono::seconds(30);
    static constexpr auto Connect_Time = std::chrono::seconds(5);

    void Connect() {
        fd_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd_.get() < 0)
            return Failed(errno);
        if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address_), sizeof address_) ==
            0)
            return Connected();
        if (errno != EINPROGRESS)
            return Failed(errno);
        c_.reactor.Watch_Events(fd_.get(), POLLOUT, [this](short) { Check_Connect(); });
        c_.reactor.At(key_, Clock::now() + Connect_Time, [this] { Failed(ETIMEDOUT); });
    }

    void Check_Connect() {
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &len);
        if (error)
            Failed(error);
        else
            Connected();
    }

    void Connected() {
        c_.reactor.Cancel(key_);
        Keep_Alive(fd_.get());
        c_.reactor.Watch_Events(fd_.get(), POLLIN, [this](short) { Read(); });
        Report(c_, (ever_connected_ ? "connected again to " : "connected to ") + where_);
        ever_connected_ = true;
        reported_ = false;
        pause_ = First_Pause;
    }

    void Read() {
        const auto gone = Read_Into(fd_.get(), stream_, c_.sink);
        if (!gone)
            return;
        // A line cut off by the loss is not a sentence.
        stream_ = Stream{};
        Report(c_, "connection to " + where_ + " lost (" +
                       (*gone ? std::strerror(*gone) : "closed by the peer") + "), reconnecting");
        reported_ = true;
        Retry_Later();
    }

    void Failed(int error) {
        if (!reported_)
            Report(c_, "cannot connect to " + where_ + " (" + std::strerror(error) + "), retrying");
        reported_ = true;
        Retry_Later();
    }

    void Retry_Later() {
        Drop();
        c_.reactor.At(key_, Clock::now() + pause_, [this] { Connect(); });
        pause_ = std::min<std::chrono::seconds>(pause_ * 2, Longest_Pause);
    }

    void Drop() {
        if (fd_.get() >= 0)
            c_.reactor.Unwatch(fd_.get());
        fd_.reset();
    }

    Input_Context c_;
    std::string where_;
    sockaddr_in address_{};
    int key_;
    Fd fd_;
    Stream stream_;
    std::chrono::seconds pause_ = First_Pause;
    bool ever_connected_ = false;
    bool reported_ = false; // the current outage was reported
};

} // namespace

std::unique_ptr<Input> Open_Network_Input(const Source& source, Input_Context context) {
    switch (source.kind) {
    case Source::Kind::Tcp:
        return std::make_unique<Tcp_Input>(source, std::move(context));
    case Source::Kind::Udp:
        return std::make_unique<Udp_Input>(source, std::move(context));
    default:
        return std::make_unique<Tcp_Client_Input>(source, std::move(context));
    }
}

} // namespace vantorel::emu
