#pragma once

#include "boot/device_store.h"
#include "boot/message.h"

#include <cstdint>
#include <functional>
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
    struct Options {
        // Chunks in flight the device offers in its Start reply.
        std::uint16_t window = Default_Window;
        // The newest protocol version the device speaks (an older device: 1).
        std::uint8_t version = Protocol_Version;
        // As a boot loader that jumps into its application: after the reply
        // to Run, the device answers nothing more.
        bool leave_after_run = false;
    };
    // Told of every refused Start and End, with the request and the reply.
    using Refusal_Listener = std::function<void(const Message& request, const Message& reply)>;

    explicit Receiver(Device_Store& store) : Receiver(store, Options{}) {}
    Receiver(Device_Store& store, Options options) : store_(store), options_(options) {}

    void Set_Refusal_Listener(Refusal_Listener listener) { on_refusal_ = std::move(listener); }

    // The replies to one datagram: none for a datagram that is not of this
    // protocol or is itself a reply, or after the device left for its
    // application; else exactly one, in the version of the request.
    std::vector<Datagram> Handle(std::span<const std::uint8_t> datagram);

    // The open session, or nullptr.
    const Session_Info* Session() const { return open_ ? &info_ : nullptr; }
    // Bytes of the open session's file received so far.
    std::uint32_t Received() const;

private:
    Status On_Start(const Message& m);
    Status On_Data(const Message& m);
    Verdict On_End(const Message& m, Message& reply);
    Status On_Read(const Message& m, Message& reply);
    bool In_Session(const Message& m) const { return open_ && m.session == info_.session; }
    bool Complete() const;

    Device_Store& store_;
    Options options_;
    Refusal_Listener on_refusal_;
    bool left_ = false; // for the application, after Run
    bool open_ = false;
    Session_Info info_;
    std::vector<std::uint8_t> file_;
    // Received byte ranges of the file, [first, end) by first, merged.
    std::map<std::uint32_t, std::uint32_t> received_;
    bool ended_ = false;
    Verdict end_verdict_;
    std::vector<std::uint8_t> read_buffer_;
};

} // namespace vantorel::boot
