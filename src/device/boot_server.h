#pragma once

#include "boot/device_store.h"
#include "boot/receiver.h"
#include "image/bank.h"
#include "reactor.h"
#include "refusal_log.h"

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

// Prints refused sessions and files to info: the first in full, then how
// many more came each minute while they go on, so that a flood of hostile
// datagrams does not flood the journal.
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
    static constexpr std::chrono::minutes Refusal_Period{1};

    void Receive();
    void Next_Period();

    Reactor& reactor_;
    boot::Receiver receiver_;
    int fd_;
    Refusal_Log refusals_;
    int period_key_;
};

} // namespace vantorel::emu
