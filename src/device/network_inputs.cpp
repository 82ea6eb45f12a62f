// The network sources: senders connecting to a TCP port, datagrams to a UDP
// port (broadcast or multicast as boats carry them), and a multiplexer this
// program connects to.
#include "input_stream.h"
#include "local_socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

namespace vantorel::emu {
namespace {

using namespace std::chrono_literals;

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
          pause_key_(c_.reactor.New_Key()), idle_key_(c_.reactor.New_Key()) {
        c_.reactor.Watch(listen_.get(), [this] { Accept(); });
        if (c_.idle_timeout.count() > 0)
            Close_Idle();
    }
    ~Tcp_Input() override {
        c_.reactor.Cancel(pause_key_);
        c_.reactor.Cancel(idle_key_);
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
        Clock::time_point last_heard;
    };
    using Sender_It = std::list<Sender>::iterator;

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
        senders_.push_back({std::make_unique<Fd>(fd), {}, Clock::now()});
        auto it = std::prev(senders_.end());
        try {
            c_.reactor.Watch(fd, [this, it] { Read(it); });
        } catch (const std::runtime_error& e) {
            Report(c_, std::string("a sender refused: ") + e.what());
            senders_.erase(it);
        }
    }

    void Read(Sender_It it) {
        it->last_heard = Clock::now();
        if (!Read_Into(it->fd->get(), it->stream, c_.sink))
            return;
        // The sender went away: its last unfinished line ends with it.
        it->stream.Finish(c_.sink);
        Remove(it);
    }

    void Remove(Sender_It it) {
        c_.reactor.Unwatch(it->fd->get());
        senders_.erase(it);
        full_reported_ = false;
    }

    // A sender silent for the idle time-out gives its place up, so that
    // silent connections cannot shut a talker out for good.
    void Close_Idle() {
        const auto now = Clock::now();
        for (auto it = senders_.begin(); it != senders_.end();) {
            const auto sender = it++;
            if (now - sender->last_heard >= c_.idle_timeout)
                Remove(sender);
        }
        c_.reactor.At(idle_key_,
                      now + std::min<Clock::duration>(Clock::duration(c_.idle_timeout) / 4, 1s),
                      [this] { Close_Idle(); });
    }

    Input_Context c_;
    Fd listen_;
    int pause_key_;
    int idle_key_;
    std::list<Sender> senders_;
    bool full_reported_ = false; // the refusals since the senders are at the limit
};

// Datagrams, each ending its last line. Bursts on a busy network outrun a
// small receive buffer, so it is made large, and what the kernel still drops
// is counted.
class Udp_Input final : public Input {
public:
    Udp_Input(const Source& s, Input_Context c)
        : c_(std::move(c)), fd_(Bound_Socket(SOCK_DGRAM, s.address, s.port, s.text,
                                             Shared_Datagram_Address(s.address))),
          multicast_(IN_MULTICAST(ntohl(s.address.s_addr))), group_(s.address),
          join_key_(c_.reactor.New_Key()) {
        const int size = 4 << 20, one = 1;
        // Beyond the system's limit only with the right to override it.
        if (::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) < 0)
            ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_RXQ_OVFL, &one, sizeof one);
        if (multicast_ && !Join()) {
            if (errno != ENODEV)
                throw std::runtime_error(Error_Text(s.text + ": cannot join the group"));
            // No route to the group yet (the network comes up after us).
            Report(c_, "no route to the group " + Address_Text(group_) +
                           " yet, waiting for it to come back");
            Join_Later();
        }
        c_.reactor.Watch(fd_.get(), [this] { Read(); });
    }
    ~Udp_Input() override {
        c_.reactor.Cancel(join_key_);
        c_.reactor.Unwatch(fd_.get());
    }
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
    static constexpr auto Join_Again = std::chrono::seconds(1);

    // Joins the group on the interface its route names; false with errno set.
    bool Join() {
        ip_mreq m{};
        m.imr_multiaddr = group_;
        m.imr_interface.s_addr = htonl(INADDR_ANY);
        return ::setsockopt(fd_.get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0;
    }

    void Join_Later() {
        c_.reactor.At(join_key_, Clock::now() + Join_Again, [this] {
            if (!Join())
                return Join_Later();
            Report(c_, "joined the group " + Address_Text(group_));
        });
    }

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
    in_addr group_;
    int join_key_;
    std::uint32_t dropped_ = 0;
};

// A host name looked up on a thread of its own, so that the loop never waits
// on a name server. The answer comes back through a pipe the loop watches;
// a lookup given up before it ends leaves its thread to finish alone.
class Name_Lookup {
public:
    using Done = std::function<void(const sockaddr_in* found, const std::string& error)>;

    Name_Lookup(Reactor& reactor, const std::string& host, int port, Done done)
        : reactor_(reactor), state_(std::make_shared<State>()), done_(std::move(done)) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error(Error_Text("name lookup"));
        state_->read.reset(fds[0]);
        state_->write.reset(fds[1]);
        reactor_.Watch(state_->read.get(), [this] { Answered(); });
        std::thread([state = state_, host, port] {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const int rc =
                ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
            {
                const std::lock_guard lock(state->mutex);
                if (rc == 0 && found)
                    std::memcpy(&state->address, found->ai_addr, sizeof state->address);
                else
                    state->error = rc == 0 ? "no address" : ::gai_strerror(rc);
            }
            if (found)
                ::freeaddrinfo(found);
            [[maybe_unused]] const ssize_t n = ::write(state->write.get(), "", 1);
        }).detach();
    }
    ~Name_Lookup() { reactor_.Unwatch(state_->read.get()); }
    Name_Lookup(const Name_Lookup&) = delete;
    Name_Lookup& operator=(const Name_Lookup&) = delete;

private:
    struct State {
        std::mutex mutex;
        Fd read, write;
        sockaddr_in address{};
        std::string error;
    };

    void Answered() {
        reactor_.Unwatch(state_->read.get());
        sockaddr_in address{};
        std::string error;
        {
            const std::lock_guard lock(state_->mutex);
            address = state_->address;
            error = state_->error;
        }
        const Done done = std::move(done_); // it may end this lookup
        done(error.empty() ? &address : nullptr, error);
    }

    Reactor& reactor_;
    std::shared_ptr<State> state_;
    Done done_;
};

// A multiplexer that serves NMEA on TCP. After a loss the connection is made
// again with a pause growing from 1 s to 30 s; a loss and a return are each
// reported once, not every try.
class Tcp_Client_Input final : public Input {
public:
    Tcp_Client_Input(const Source& s, Input_Context c)
        : c_(std::move(c)), host_(s.path), port_(s.port),
          where_(s.path + ":" + std::to_string(s.port)), key_(c_.reactor.New_Key()) {
        address_.sin_family = AF_INET;
        address_.sin_port = htons(static_cast<std::uint16_t>(port_));
        if (::inet_pton(AF_INET, host_.c_str(), &address_.sin_addr) == 1) {
            known_ = true;
            Connect();
        } else {
            Look_Up();
        }
    }
    ~Tcp_Client_Input() override {
        c_.reactor.Cancel(key_);
        Drop();
    }
    std::string Describe() const override {
        return "tcp-client " + where_ +
               (known_ ? " (" + Address_Text(address_.sin_addr) + ")" : " (looking up the name)");
    }

private:
    static constexpr auto First_Pause = std::chrono::seconds(1);
    static constexpr auto Longest_Pause = std::chrono::seconds(30);
    static constexpr auto Connect_Time = std::chrono::seconds(5);
    // A connection that lasted this long was a real one: the next loss starts
    // the pause afresh. A peer that accepts and closes at once keeps it growing.
    static constexpr auto Stable_Time = std::chrono::seconds(10);

    // A name that does not resolve yet (no name server at power-up, a host
    // not yet known) is looked up again like a connection that failed.
    void Look_Up() {
        lookup_ = std::make_unique<Name_Lookup>(
            c_.reactor, host_, port_, [this](const sockaddr_in* found, const std::string& error) {
                lookup_.reset();
                if (!found) {
                    if (!reported_)
                        Report(c_, "cannot find " + host_ + " (" + error + "), retrying");
                    reported_ = true;
                    return Retry_Later();
                }
                address_.sin_addr = found->sin_addr;
                known_ = true;
                reported_ = false;
                Report(c_, host_ + " is " + Address_Text(address_.sin_addr));
                Connect();
            });
    }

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
        Set_State(c_, Input_State::Up);
        ever_connected_ = true;
        reported_ = false;
        connected_at_ = Clock::now();
    }

    void Read() {
        const auto gone = Read_Into(fd_.get(), stream_, c_.sink);
        if (!gone)
            return;
        // A line cut off by the loss is not a sentence.
        stream_ = Stream{};
        Report(c_, "connection to " + where_ + " lost (" +
                       (*gone ? std::strerror(*gone) : "closed by the peer") + "), reconnecting");
        Set_State(c_, Input_State::Lost);
        reported_ = true;
        if (Clock::now() - connected_at_ >= Stable_Time)
            pause_ = First_Pause;
        Retry_Later();
    }

    void Failed(int error) {
        if (!reported_)
            Report(c_, "cannot connect to " + where_ + " (" + std::strerror(error) + "), retrying");
        Set_State(c_, Input_State::Lost);
        reported_ = true;
        Retry_Later();
    }

    void Retry_Later() {
        Drop();
        c_.reactor.At(key_, Clock::now() + pause_, [this] { known_ ? Connect() : Look_Up(); });
        pause_ = std::min<std::chrono::seconds>(pause_ * 2, Longest_Pause);
    }

    void Drop() {
        if (fd_.get() >= 0)
            c_.reactor.Unwatch(fd_.get());
        fd_.reset();
    }

    Input_Context c_;
    std::string host_;
    int port_;
    std::string where_;
    sockaddr_in address_{};
    bool known_ = false; // address_ holds the host's address
    std::unique_ptr<Name_Lookup> lookup_;
    int key_;
    Fd fd_;
    Stream stream_;
    Clock::time_point connected_at_{};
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
