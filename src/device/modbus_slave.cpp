#include "modbus_slave.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <modbus.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::emu {
namespace {

bool Is_Write(int function) {
    switch (function) {
    case MODBUS_FC_WRITE_SINGLE_COIL:
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
    case MODBUS_FC_MASK_WRITE_REGISTER:
    case MODBUS_FC_WRITE_AND_READ_REGISTERS:
        return true;
    default:
        return false;
    }
}

} // namespace

Modbus_Slave::Modbus_Slave(const std::string& address, int port, Reactor& reactor)
    : reactor_(reactor) {
    ctx_ = modbus_new_tcp(address.c_str(), port);
    map_ = modbus_mapping_new(0, 0, Register_Count, Register_Count);
    if (!ctx_ || !map_)
        throw std::runtime_error(std::string("Modbus TCP: ") + modbus_strerror(errno));
    listen_ = modbus_tcp_listen(ctx_, 16);
    if (listen_ < 0) {
        const std::string message =
            "Modbus TCP on " + address + ":" + std::to_string(port) + ": " + modbus_strerror(errno);
        modbus_mapping_free(map_);
        modbus_free(ctx_);
        throw std::runtime_error(message);
    }
    // A request must come whole within a short time, so that one slow client
    // cannot hold up the others.
    modbus_set_byte_timeout(ctx_, 0, 200000);
    reactor_.Watch(listen_, [this] { Accept(); });
}

Modbus_Slave::~Modbus_Slave() {
    reactor_.Unwatch(listen_);
    ::close(listen_);
    modbus_mapping_free(map_);
    modbus_free(ctx_);
}

int Modbus_Slave::Port() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

void Modbus_Slave::Update(const Data_Array& data, std::size_t from, std::size_t count) {
    for (std::size_t r = from / 2; r < Register_Count && 2 * r < from + count; ++r) {
        const auto v = static_cast<std::uint16_t>((data[2 * r] << 8) | data[2 * r + 1]);
        map_->tab_registers[r] = v;
        map_->tab_input_registers[r] = v;
    }
}

void Modbus_Slave::Accept() {
    int server = listen_;
    const int fd = modbus_tcp_accept(ctx_, &server);
    if (fd >= 0)
        reactor_.Watch(fd, [this, fd] { Serve(fd); });
}

void Modbus_Slave::Serve(int fd) {
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    modbus_set_socket(ctx_, fd);
    const int rc = modbus_receive(ctx_, query);
    if (rc < 0) {
        reactor_.Unwatch(fd);
        ::close(fd);
        return;
    }
    if (rc == 0)
        return;
    const int function = query[modbus_get_header_length(ctx_)];
    if (Is_Write(function))
        modbus_reply_exception(ctx_, query, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    else
        modbus_reply(ctx_, query, rc, map_);
}

} // namespace vantorel::emu
