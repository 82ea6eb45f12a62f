/*
 * Sends one ICMP echo request at a time and polls for its reply without blocking. Socket_Icmp_Echo
 * tries an unprivileged ping socket, then a raw socket. Failing both, it hands every request to a
 * Ping_Program_Echo, which runs the system ping once per request and reads the answer from its
 * exit status. Both take only a four-octet address. Send_Echo must come before Poll_Reply, which
 * accepts only the reply to the last request.
 */
#include "platform/socket_icmp_echo.h"

#include "text/ip_address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <optional>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::optional<in_addr> Parse_Octets(const std::string& host) {
    const auto octets = Parse_Four_Octets(host);
    if (!octets)
        return std::nullopt;
    in_addr out{};
    std::memcpy(&out.s_addr, octets->data(), 4); // network order is first octet first
    return out;
}

// The Internet checksum: big-endian 16-bit words are summed, an odd last byte is padded with a
// zero, carries are folded back in and the result is inverted. Example: a sum of 0x1FFFE folds to
// 0xFFFE + 1 = 0xFFFF, giving 0.
std::uint16_t Checksum(const unsigned char* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2 != 0)
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16 != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    // The sum is built in host order from big-endian pairs, so htons puts it back in wire order.
    return htons(static_cast<std::uint16_t>(~sum));
}

} // namespace

// The process id, cut to 16 bits, tells this program's replies apart on a raw socket.
Socket_Icmp_Echo::Socket_Icmp_Echo() : id_(static_cast<std::uint16_t>(getpid())) {}

Socket_Icmp_Echo::~Socket_Icmp_Echo() {
    if (fd_ >= 0)
        close(fd_);
}

bool Socket_Icmp_Echo::Open_Socket() {
    if (fd_ >= 0)
        return true;
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    // A failed raw socket leaves fd_ at -1, so a later call tries both kinds again.
    raw_ = fd_ < 0;
    if (raw_)
        fd_ = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    return fd_ >= 0;
}

bool Socket_Icmp_Echo::Send_Echo(const std::string& host) {
    const std::optional<in_addr> target = Parse_Octets(host);
    if (!target)
        return false;
    // The fallback is chosen once; from then on every request goes through the ping program.
    if (program_ == nullptr && !Open_Socket()) {
        if (Ping_Program_Echo::System_Ping().empty())
            return false;
        program_ = std::make_unique<Ping_Program_Echo>();
    }
    if (program_ != nullptr)
        return program_->Send_Echo(host);
    target_ = *target;
    // A new sequence number per request lets Poll_Reply drop replies to earlier ones; it wraps
    // from 65535 to 0.
    ++sequence_;

    unsigned char packet[sizeof(icmphdr) + Echo_Data.size()] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.id = htons(id_); // a ping socket puts its own
    header.un.echo.sequence = htons(sequence_);
    std::memcpy(packet, &header, sizeof header);
    std::memcpy(packet + sizeof header, Echo_Data.data(), Echo_Data.size());
    // The checksum covers the header, with its checksum field still zero, plus the data, and is
    // then copied into the packet's header.
    header.checksum = Checksum(packet, sizeof packet);
    std::memcpy(packet, &header, sizeof header);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target_;
    return sendto(fd_, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<ssize_t>(sizeof packet);
}

// Reads queued datagrams until one is the reply to the last request, skipping all others; an empty
// queue means Waiting.
Icmp_Echo::State Socket_Icmp_Echo::Poll_Reply(std::size_t& data_bytes) {
    if (program_ != nullptr)
        return program_->Poll_Reply(data_bytes);
    unsigned char buffer[1500];
    for (;;) {
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        const ssize_t got =
            recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? State::Waiting : State::Failed;
        }
        // A raw socket hands over the IP header too, and every ICMP message of the host.
        std::size_t offset = 0;
        if (raw_) {
            if (got < static_cast<ssize_t>(sizeof(iphdr)))
                continue;
            // The low nibble of the first byte is the IP header length in 32-bit words: 0x45 gives
            // an offset of 20.
            offset = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
        }
        const auto size = static_cast<std::size_t>(got);
        if (size < offset + sizeof(icmphdr) || from.sin_addr.s_addr != target_.s_addr)
            continue;
        icmphdr header{};
        std::memcpy(&header, buffer + offset, sizeof header);
        // The id is compared only on a raw socket, because the id sent on a ping socket is not the
        // one set here.
        if (header.type != ICMP_ECHOREPLY || ntohs(header.un.echo.sequence) != sequence_ ||
            (raw_ && ntohs(header.un.echo.id) != id_))
            continue;
        // Example: a 64-byte raw datagram with a 20-byte IP header and the 8-byte ICMP header
        // carries 36 data bytes.
        data_bytes = size - offset - sizeof header;
        return State::Replied;
    }
}

fs::path Ping_Program_Echo::System_Ping() {
    for (const char* candidate : {"/usr/bin/ping", "/bin/ping"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

Ping_Program_Echo::Ping_Program_Echo(fs::path program) : program_(std::move(program)) {}

Ping_Program_Echo::~Ping_Program_Echo() {
    // Kills and reaps any run still going, so none is left as a zombie.
    Stop();
}

void Ping_Program_Echo::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

bool Ping_Program_Echo::Send_Echo(const std::string& host) {
    // A request still running is ended first; only one run is tracked at a time.
    Stop();
    const auto octets = Parse_Four_Octets(host);
    if (!octets || program_.empty())
        return false;
    // Written out again, so that no octet with a leading zero reads as octal.
    std::string address;
    for (std::size_t i = 0; i < octets->size(); ++i)
        address += (i > 0 ? "." : "") + std::to_string((*octets)[i]);
    std::string size = std::to_string(Echo_Data.size());
    std::string program = program_.string();
    // -n skips name lookups, -q keeps the output short, -c 1 sends one request, -s sets the same
    // data size as the socket path and -W 1 waits one second for the reply.
    std::vector<std::string> args = {program, "-n", "-q", "-c", "1",
                                     "-s",    size, "-W", "1",  address};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard streams go to /dev/null, so its output never mixes with this program's.
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    const int started =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        pid_ = -1;
    return started == 0;
}

Icmp_Echo::State Ping_Program_Echo::Poll_Reply(std::size_t& data_bytes) {
    if (pid_ <= 0)
        return State::Failed;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    // Still running, or the wait was interrupted: the next poll tries again.
    if (done == 0 || (done < 0 && errno == EINTR))
        return State::Waiting;
    pid_ = -1;
    // A run ended by a signal, or one that can no longer be waited for, is a failure.
    if (done < 0 || !WIFEXITED(status))
        return State::Failed;
    // ping ends with 0 when a reply came, 1 when none came in time, 2 on an error.
    switch (WEXITSTATUS(status)) {
    case 0:
        data_bytes = Echo_Data.size();
        return State::Replied;
    case 1:
        // No reply in time still counts as an answer, told apart from a real reply by zero data
        // bytes.
        data_bytes = 0;
        return State::Replied;
    default:
        return State::Failed;
    }
}

} // namespace vantorel
