#pragma once

#include "boot/device_store.h"
#include "boot/receiver.h"
#include "image/bank.h"
#include "reactor.h"

#include <cstdio>
#include <functional>

// The boot loader side of the emulator: the boot protocol on 127.0.0.1. A
// configuration image that arrives is checked and handed on at once; a
// firmware image is checked by the protocol and kept, with its size and CRC.
namespace vantorel::emu {

class Emulator_Store final : public boot::Memory_Store {
public:
    using On_Image = std::function<void(const bank::Image&)>;
    Emulator_Store(std::uint32_t protection, On_Image on_image, std::FILE* info);

    boot::Verdict Apply(const boot::Session_Info& info, std::span<const std::uint8_t> file,
                        const boot::Css_Write& css) override;
    void Run() override;

private:
    On_Image on_image_;
    std::FILE* info_;
};

// Prints every refused session and file to info.
class Boot_Server {
public:
    // Throws std::runtime_error when the port cannot be bound, also when
    // another program holds it: updates must not reach whichever of two
    // emulators the system picks.
    Boot_Server(int port, Reactor& reactor, Emulator_Store& store, std::FILE* info);
    ~Boot_Server();
    Boot_Server(const Boot_Server&) = delete;
    Boot_Server& operator=(const Boot_Server&) = delete;
    int Port() const;

private:
    void Receive();

    Reactor& reactor_;
    boot::Receiver receiver_;
    int fd_;
};

} // namespace vantorel::emu
