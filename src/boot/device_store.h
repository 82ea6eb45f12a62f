#pragma once

#include "boot/protocol.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vantorel::boot {

// What a Start request asks of the device.
struct Session_Info {
    std::uint16_t session = 0;
    std::uint8_t bank_type = 0; // 1 firmware, 2 configuration
    std::uint8_t memory_type = 0;
    std::uint32_t start_address = 0;
    std::uint32_t size = 0;
    std::uint32_t file_crc = 0;
    std::uint32_t protection = 0;
};

// The command an End request asks the device to write once the file is kept.
struct Css_Write {
    bool enabled = false;
    std::uint32_t address = 0;
    std::uint8_t command = 0;
};

// What the device makes of a whole file: Ok, or a refusal and why.
struct Verdict {
    Status status = Status::Ok;
    Reason reason = Reason::None;
};

// The device behind the receiver: it decides what it accepts and keeps the
// files. A device implements this to check and apply an image.
class Device_Store {
public:
    virtual ~Device_Store() = default;
    // Whether the device takes this file: Ok, or Wrong_Protection, Bad_Address
    // or Too_Big.
    virtual Status Check(const Session_Info& info) = 0;
    // The whole file arrived intact and matches its CRC-32: keep it. Ok, or
    // Store_Failed and the reason when the device refuses its content.
    virtual Verdict Apply(const Session_Info& info, std::span<const std::uint8_t> file,
                          const Css_Write& css) = 0;
    // Device memory from start_address + offset of the session's bank, for the
    // read-back. Ok, or Bad_Range.
    virtual Status Read(const Session_Info& info, std::uint32_t offset,
                        std::span<std::uint8_t> out) = 0;
    // Leave the boot loader and start the application.
    virtual void Run() = 0;
};

// A memory bank of the device: bank type, first address and size.
struct Memory_Bank {
    std::uint8_t bank_type = 0;
    std::uint32_t start_address = 0;
    std::uint32_t capacity = 0;
};

// A device whose banks are plain memory, erased to 0xFF.
class Memory_Store : public Device_Store {
public:
    // The reference device: firmware (bank type 1) at 0x8000, 1 MiB;
    // configuration (bank type 2) at 0x68000, 4 KiB.
    static std::vector<Memory_Bank> Default_Banks();

    Memory_Store(std::uint32_t protection, std::vector<Memory_Bank> banks = Default_Banks());

    Status Check(const Session_Info& info) override;
    Verdict Apply(const Session_Info& info, std::span<const std::uint8_t> file,
                  const Css_Write& css) override;
    Status Read(const Session_Info& info, std::uint32_t offset,
                std::span<std::uint8_t> out) override;
    void Run() override { ++runs_; }

    // The content of the bank of that type (empty when there is none).
    std::span<const std::uint8_t> Bank(std::uint8_t bank_type) const;
    // Files kept, CSS writes done and application starts, in total.
    int Applied() const { return applied_; }
    const std::vector<Css_Write>& Css_Writes() const { return css_writes_; }
    int Runs() const { return runs_; }

protected:
    // The memory the session's file lands in, or an empty span.
    std::span<std::uint8_t> Target(const Session_Info& info);

private:
    struct Bank_Memory {
        Memory_Bank bank;
        std::vector<std::uint8_t> bytes;
    };
    Bank_Memory* Find(std::uint8_t bank_type);

    std::uint32_t protection_;
    std::vector<Bank_Memory> banks_;
    int applied_ = 0;
    std::vector<Css_Write> css_writes_;
    int runs_ = 0;
};

} // namespace vantorel::boot
