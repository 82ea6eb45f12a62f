#include "boot_server.h"

#include "boot/crc32.h"
#include "image/image_check.h"
#include "local_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::emu {

Emulator_Store::Emulator_Store(std::uint32_t protection, On_Image on_image, std::FILE* info)
    : Memory_Store(protection), on_image_(std::move(on_image)), info_(info) {}

boot::Status Emulator_Store::Apply(const boot::Session_Info& info,
                                   std::span<const std::uint8_t> file, const boot::Css_Write& css) {
    if (info.bank_type == bank::Configuration_Bank_Type) {
        const auto check = bank::Check_Image(
            std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
        if (!check.image) {
            std::fprintf(info_, "boot: image refused, %s; the running configuration stays\n",
                         check.error.c_str());
            std::fflush(info_);
            return boot::Status::Store_Failed;
        }
        const auto status = Memory_Store::Apply(info, file, css);
        if (status == boot::Status::Ok) {
            std::fprintf(info_, "boot: image received, %zu bytes\n", file.size());
            on_image_(*check.image);
        }
        return status;
    }
    const auto status = Memory_Store::Apply(info, file, css);
    if (status == boot::Status::Ok)
        std::fprintf(info_, "boot: firmware stored, %zu bytes, CRC-32 0x%08X\n", file.size(),
                     boot::Crc32(file));
    std::fflush(info_);
    return status;
}

void Emulator_Store::Run() {
    Memory_Store::Run();
    std::fprintf(info_, "boot: application started\n");
    std::fflush(info_);
}

Boot_Server::Boot_Server(int port, Reactor& reactor, Emulator_Store& store)
    : reactor_(reactor), receiver_(store), fd_(Local_Socket(SOCK_DGRAM, port, "boot port")) {
    reactor_.Watch(fd_, [this] { Receive(); });
}

Boot_Server::~Boot_Server() {
    reactor_.Unwatch(fd_);
    ::close(fd_);
}

int Boot_Server::Port() const {
    return Bound_Port(fd_);
}

void Boot_Server::Receive() {
    std::uint8_t buf[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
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
