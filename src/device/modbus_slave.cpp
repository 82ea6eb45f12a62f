#include "modbus_slave.h"

#include "local_socket.h"
#include "modbus_frame.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::emu {
namespace {

// Replies held for one master; beyond it the slave stops reading its requests.
constexpr std::size_t Queue_Limit = 8192;
// Connections taken from the backlog in one turn, so that a burst of
// connects does not hold up the masters already served.
constexpr int Accept_Burst = 64;
constexpr int Send_Buffer = 64 * 1024;
constexpr auto Sweep_Period = std::chrono::milliseconds(500);

int Spare_Descriptor() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

Modbus_Slave::Modbus_Slave(in_addr address, int port, const Slave_Limits& limits,
                           int diagnostic_count, Diagnostics diagnostics, Reactor& reactor)
    : reactor_(reactor), limits_(limits), diagnostics_(std::move(diagnostics)),
      registers_(static_cast<std::size_t>(Register_Count + diagnostic_count)),
      sweep_key_(reactor.New_Key()) {
    listen_ = Bound_Socket(SOCK_STREAM, address, port,
                           "Modbus TCP on " + Address_Text(address) + ":" + std::to_string(port));
    spare_ = Spare_Descriptor();
    reactor_.Watch(listen_, [this] { Accept(); });
    Sweep();
}

Modbus_Slave::~Modbus_Slave() {
    while (!clients_.empty())
        Close(clients_.begin());
    reactor_.Cancel(sweep_key_);
    reactor_.Unwatch(listen_);
    ::close(listen_);
    if (spare_ >= 0)
        ::close(spare_);
}

int Modbus_Slave::Port() const {
    return Bound_Port(listen_);
}

void Modbus_Slave::Update(const Data_Array& data, std::size_t from, std::size_t count) {
    Load_Registers(data, from, count, std::span(registers_).first(Register_Count));
}

void Modbus_Slave::Accept() {
    for (int i = 0; i < Accept_Burst; ++i) {
        sockaddr_in peer{};
        socklen_t peer_size = sizeof peer;
        const int fd = ::accept4(listen_, reinterpret_cast<sockaddr*>(&peer), &peer_size,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors the connection would stay in the backlog and
            // wake the loop forever: give up the spare to take it and close it.
            if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
                ::close(spare_);
                const int refused = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (refused >= 0) {
                    ::close(refused);
                    ++counts_.refused;
                }
                spare_ = Spare_Descriptor();
                continue;
            }
            return;
        }
        if (!Make_Room(peer.sin_addr.s_addr)) {
            ::close(fd);
            ++counts_.refused;
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Replies a master leaves unread pin little of the kernel's memory.
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &Send_Buffer, sizeof Send_Buffer);
        // A master whose host vanished is found even with no idle time-out.
        Keep_Alive(fd);
        clients_.push_back({fd, peer.sin_addr.s_addr, {}, {}, Clock::now()});
        const auto it = std::prev(clients_.end());
        try {
            reactor_.Watch_Events(fd, POLLIN, [this, it](short revents) { On_Event(it, revents); });
        } catch (const std::runtime_error&) {
            // The system takes no more descriptors to watch: refused.
            clients_.erase(it);
            ::close(fd);
            ++counts_.refused;
            continue;
        }
        ++counts_.accepted;
    }
}

// When the slave is full, a new connection takes the place of the one that
// has gone longest without a whole request: silent and leaked connections go
// first, a master that polls keeps its place. A host at its own limit gets
// in only in place of one of its connections silent for Host_Evict_Idle (a
// PLC that leaked its old connections at a restart), else it is refused: one
// host's burst of connections never pushes out its own polling masters.
bool Modbus_Slave::Make_Room(in_addr_t peer) {
    const auto longest_idle = [](const Client& a, const Client& b) {
        return a.last_request < b.last_request;
    };
    Client_It victim = clients_.end();
    int from_host = 0;
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (it->peer != peer)
            continue;
        ++from_host;
        if (victim == clients_.end() || longest_idle(*it, *victim))
            victim = it;
    }
    if (from_host >= limits_.max_per_address) {
        if (Clock::now() - victim->last_request < Host_Evict_Idle)
            return false;
    } else if (clients_.size() >= static_cast<std::size_t>(limits_.max_clients)) {
        victim = std::min_element(clients_.begin(), clients_.end(), longest_idle);
    } else {
        return true;
    }
    ++counts_.evicted;
    Close(victim);
    return true;
}

void Modbus_Slave::On_Event(Client_It c, short revents) {
    bool alive = !(revents & (POLLERR | POLLNVAL)) && Flush(*c);
    if (alive && (revents & (POLLIN | POLLHUP)) && !c->full && !c->ended)
        alive = Read(*c);
    // Answer what is held and send it, as long as the queue takes more: the
    // requests held back while it was full come next, also after a half-close.
    for (std::size_t held = c->in.size() + 1; alive && c->in.size() < held;) {
        held = c->in.size();
        alive = Answer(*c) && Flush(*c);
    }
    if (alive && !(c->ended && c->out.empty())) {
        const bool full = c->out.size() >= Queue_Limit;
        if (full && !c->full)
            c->full_since = Clock::now();
        c->full = full;
        reactor_.Set_Events(c->fd, static_cast<short>((full || c->ended ? 0 : POLLIN) |
                                                      (c->out.empty() ? 0 : POLLOUT)));
        return;
    }
    Close(c);
}

bool Modbus_Slave::Read(Client& c) {
    std::uint8_t buf[4096];
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n == 0)
        c.ended = true;
    if (n <= 0)
        return n == 0 || errno == EAGAIN || errno == EINTR;
    c.in.insert(c.in.end(), buf, buf + n);
    return true;
}

bool Modbus_Slave::Answer(Client& c) {
    std::size_t at = 0;
    bool good = true;
    while (c.out.size() < Queue_Limit) {
        const std::span<const std::uint8_t> rest(c.in.data() + at, c.in.size() - at);
        const Frame frame = Next_Frame(rest);
        if (frame.state == Frame_State::Incomplete)
            break;
        if (frame.state == Frame_State::Bad) {
            ++counts_.bad_frames;
            good = false;
            break;
        }
        const auto request = rest.first(frame.size);
        if (Reads_Input_From(request, Register_Count))
            diagnostics_(std::span(registers_).subspan(Register_Count));
        Append_Reply(request, {std::span(registers_).first(Register_Count), std::span(registers_)},
                     c.out);
        c.last_request = Clock::now();
        at += frame.size;
    }
    c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(at));
    return good;
}

bool Modbus_Slave::Flush(Client& c) {
    std::size_t sent = 0;
    while (sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + sent, c.out.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                return false;
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    c.out.erase(0, sent);
    return true;
}

void Modbus_Slave::Close(Client_It c) {
    reactor_.Unwatch(c->fd);
    ::close(c->fd);
    clients_.erase(c);
}

void Modbus_Slave::Sweep() {
    const auto now = Clock::now();
    for (auto it = clients_.begin(); it != clients_.end();) {
        const auto c = it++;
        if (c->full && now - c->full_since >= Stall_Limit) {
            ++counts_.stalled;
            Close(c);
        } else if (!c->full && limits_.idle_timeout.count() > 0 &&
                   now - c->last_request >= limits_.idle_timeout) {
            ++counts_.idle_closed;
            Close(c);
        }
    }
    reactor_.At(sweep_key_, now + Sweep_Period, [this] { Sweep(); });
}

} // namespace vantorel::emu
