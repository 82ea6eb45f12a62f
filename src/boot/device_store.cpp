/*
 * Memory_Store implements Device_Store over plain in-memory banks, each filled with 0xFF when
 * constructed. Check tests a session against the protection value and a bank. Target turns a
 * session that passes Check into the exact byte window of its bank. Apply and Read both go through
 * Target, so a session that fails Check gets an empty span and is refused.
 */
#include "boot/device_store.h"

#include <algorithm>

namespace vantorel::boot {

std::vector<Memory_Bank> Memory_Store::Default_Banks() {
    return {{1, 0x8000, 1u << 20}, {2, 0x68000, 4096}};
}

Memory_Store::Memory_Store(std::uint32_t protection, std::vector<Memory_Bank> banks)
    : protection_(protection) {
    for (const Memory_Bank& bank : banks)
        banks_.push_back({bank, std::vector<std::uint8_t>(bank.capacity, 0xFF)});
}

Memory_Store::Bank_Memory* Memory_Store::Find(std::uint8_t bank_type) {
    for (Bank_Memory& b : banks_)
        if (b.bank.bank_type == bank_type)
            return &b;
    return nullptr;
}

Status Memory_Store::Check(const Session_Info& info) {
    if (info.protection != protection_)
        return Status::Wrong_Protection;
    const Bank_Memory* b = Find(info.bank_type);
    // The start must fall inside the bank. The end is then summed in 64 bits, so it cannot wrap:
    // offset 0x80000 plus size 0x90000 gives 0x110000, which is past the firmware bank's 0x100000,
    // so the result is Too_Big.
    if (b == nullptr || info.start_address < b->bank.start_address ||
        info.start_address - b->bank.start_address >= b->bank.capacity)
        return Status::Bad_Address;
    const std::uint64_t end = std::uint64_t{info.start_address - b->bank.start_address} + info.size;
    return end > b->bank.capacity ? Status::Too_Big : Status::Ok;
}

std::span<std::uint8_t> Memory_Store::Target(const Session_Info& info) {
    if (Check(info) != Status::Ok)
        return {};
    Bank_Memory* b = Find(info.bank_type);
    return std::span(b->bytes).subspan(info.start_address - b->bank.start_address, info.size);
}

Verdict Memory_Store::Apply(const Session_Info& info, std::span<const std::uint8_t> file,
                            const Css_Write& css) {
    const std::span<std::uint8_t> target = Target(info);
    // Refused for an empty target (Check failed) or a file whose size differs from the session's.
    // Reason_Of(Check) names Check's failure, or None when only the size differed.
    if (target.size() != file.size())
        return {Status::Store_Failed, Reason_Of(Check(info))};
    std::copy(file.begin(), file.end(), target.begin());
    ++applied_;
    if (css.enabled)
        css_writes_.push_back(css);
    return {};
}

Status Memory_Store::Read(const Session_Info& info, std::uint32_t offset,
                          std::span<std::uint8_t> out) {
    const std::span<std::uint8_t> source = Target(info);
    // Written as a subtraction so offset plus length cannot overflow. An offset equal to the size
    // with an empty out passes.
    if (offset > source.size() || out.size() > source.size() - offset)
        return Status::Bad_Range;
    std::copy_n(source.begin() + offset, out.size(), out.begin());
    return Status::Ok;
}

std::span<const std::uint8_t> Memory_Store::Bank(std::uint8_t bank_type) const {
    for (const Bank_Memory& b : banks_)
        if (b.bank.bank_type == bank_type)
            return b.bytes;
    return {};
}

} // namespace vantorel::boot
