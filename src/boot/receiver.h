#pragma once

#include "boot/device_store.h"
#include "boot/message.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace vantorel::boot {

using Datagram = std::vector<std::uint8_t>;

// The device side of the boot protocol, without a transport: feed it each
// datagram received and send back the replies it returns to the sender of
// that datagram. One session at a time; a new Start replaces it.
class Receiver {
public:
    explicit Receiver(Device_Store& store) : store_(store) {}

    // The replies to one datagram: none for a datagram that is not of this
    // protocol or is itself a reply, else exactly one.
    std::vector<Datagram> Handle(std::span<const std::uint8_t> datagram);

    // The open session, or nullptr.
    const Session_Info* Session() const { return open_ ? &info_ : nullptr; }
    // Bytes of the open session's file received so far.
    std::uint32_t Received() const;

private:
    Status On_Start(const Message& m);
    Status On_Data(const Message& m);
    Status On_End(const Message& m, Message& reply);
    Status On_Read(const Message& m, Message& reply);
    bool In_Session(const Message& m) const { return open_ && m.session == info_.session; }
    bool Complete() const;

    Device_Store& store_;
    bool open_ = false;
    Session_Info info_;
    std::vector<std::uint8_t> file_;
    // Received byte ranges of the file, [first, end) by first, merged.
    std::map<std::uint32_t, std::uint32_t> received_;
    bool ended_ = false;
    Status end_status_ = Status::Ok;
    std::vector<std::uint8_t> read_buffer_;
};

} // namespace vantorel::boot
