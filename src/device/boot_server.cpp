/*
 * Emulates the receiving end of the boot loader over UDP on the loopback address. Boot_Server
 * binds the socket and watches it through the Reactor. It passes each datagram to a boot::Receiver
 * and sends every reply back to the sender, while the store it was given is handed to that
 * Receiver. Emulator_Store::Apply checks a configuration image before Memory_Store stores it and
 * then gives it to on_image_, and it logs stored firmware with its CRC-32. Refused requests go
 * through Refusal_Log, and a reactor timer keyed by period_key_ closes each Refusal_Period.
 */
#include "boot_server.h"

#include "boot/crc32.h"
#include "image/image_check.h"
#include "local_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::emu {

Emulator_Store::Emulator_Store(std::uint32_t protection, On_Image on_image, std::FILE* info)
    : Memory_Store(protection), on_image_(std::move(on_image)), info_(info) {}

namespace {

boot::Reason Reason_Of(const bank::Image_Check& check, std::size_t size) {
    switch (check.fault) {
    case bank::Image_Check::Fault::Size:
        // A size fault counts as Too_Big only above bank::Image_Size, otherwise as Incomplete. Any
        // fault other than size or checksum counts as Bad_Content.
        return size > bank::Image_Size ? boot::Reason::Too_Big : boot::Reason::Incomplete;
    case bank::Image_Check::Fault::Checksum:
        return boot::Reason::Bad_Checksum;
    default:
        return boot::Reason::Bad_Content;
    }
}

// The boot port, bound without SO_REUSEADDR: a second program on the same
// address and port is refused.
int Boot_Socket(int port) {
    // The socket is non-blocking, so Receive can read until recvfrom fails without stalling the
    // reactor.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("boot port: ") + std::strerror(errno));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
        const std::string message =
            "boot port 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        throw std::runtime_error(message);
    }
    return fd;
}

} // namespace

boot::Verdict Emulator_Store::Apply(const boot::Session_Info& info,
                                    std::span<const std::uint8_t> file,
                                    const boot::Css_Write& css) {
    // A configuration file that fails Check_Image never reaches Memory_Store::Apply. The verdict
    // then carries the reason derived from the check.
    if (info.bank_type == bank::Configuration_Bank_Type) {
        const auto check = bank::Check_Image(
            std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
        if (!check.image) {
            std::fprintf(info_, "boot: image refused, %s; the running configuration stays\n",
                         check.error.c_str());
            std::fflush(info_);
            return {boot::Status::Store_Failed, Reason_Of(check, file.size())};
        }
        const auto verdict = Memory_Store::Apply(info, file, css);
        if (verdict.status == boot::Status::Ok) {
            std::fprintf(info_, "boot: image received, %zu bytes\n", file.size());
            // Runs only after the store accepted the file, with the image that the check produced.
            on_image_(*check.image);
        }
        return verdict;
    }
    const auto verdict = Memory_Store::Apply(info, file, css);
    if (verdict.status == boot::Status::Ok)
        std::fprintf(info_, "boot: firmware stored, %zu bytes, CRC-32 0x%08X\n", file.size(),
                     boot::Crc32(file));
    std::fflush(info_);
    return verdict;
}

void Emulator_Store::Run() {
    Memory_Store::Run();
    std::fprintf(info_, "boot: application started\n");
    std::fflush(info_);
}

Boot_Server::Boot_Server(int port, Reactor& reactor, Emulator_Store& store, std::FILE* info)
    : reactor_(reactor), receiver_(store), fd_(Boot_Socket(port)), refusals_(info),
      period_key_(reactor.New_Key()) {
    receiver_.Set_Refusal_Listener([this](const boot::Message& request,
                                          const boot::Message& reply) {
        std::string reason = boot::Status_Text(reply.status);
        // The reason is added in parentheses only when it differs from the one the status already
        // implies.
        if (reply.reason != boot::Reason::None && reply.reason != boot::Reason_Of(reply.status))
            reason += std::string(" (") + boot::Reason_Text(reply.reason) + ")";
        // snprintf cuts a longer line at 255 characters.
        char line[256];
        if (request.type == boot::Type::Start)
            std::snprintf(
                line, sizeof line, "boot: session %u refused, %s (bank type %u at 0x%X, %u bytes)",
                request.session, reason.c_str(), request.bank_type, request.address, request.size);
        else
            std::snprintf(line, sizeof line, "boot: file of session %u refused, %s",
                          request.session, reason.c_str());
        // Each time Refused returns true, the timer for the next period is armed.
        if (refusals_.Refused(line))
            Next_Period();
    });
    reactor_.Watch(fd_, [this] { Receive(); });
}

void Boot_Server::Next_Period() {
    // Rearms itself with the same key while Period_Ended returns true, and the chain stops when it
    // returns false.
    reactor_.At(period_key_, Clock::now() + Refusal_Period, [this] {
        if (refusals_.Period_Ended())
            Next_Period();
    });
}

Boot_Server::~Boot_Server() {
    // The timer and the watch are removed before the close, because both callbacks capture this.
    reactor_.Cancel(period_key_);
    reactor_.Unwatch(fd_);
    ::close(fd_);
}

int Boot_Server::Port() const {
    // The port is read back from the socket rather than kept from the constructor.
    return Bound_Port(fd_);
}

void Boot_Server::Receive() {
    std::uint8_t buf[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // A datagram larger than buf is cut to 2048 bytes. One datagram may yield several replies,
        // and all of them go to its sender.
        const ssize_t n =
            ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            return;
        for (const auto& reply : receiver_.Handle(std::span(buf, static_cast<std::size_t>(n))))
            ::sendto(fd_, reply.data(), reply.size(), MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&from), len);
    }
}

} // namespace vantorel::emu
