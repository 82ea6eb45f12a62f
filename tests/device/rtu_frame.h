/*
 * Builds Modbus RTU frames for tests: the address byte, the PDU, then the CRC-16 of address and
 * PDU, low byte first, so a two-byte PDU gives a five-byte frame.
 */
#pragma once

#include "modbus_frame.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vantorel::test {

// An RTU frame: address, PDU, CRC-16 low byte first.
inline std::vector<std::uint8_t> Rtu(std::uint8_t address, const std::vector<std::uint8_t>& pdu) {
    std::vector<std::uint8_t> b(pdu.size() + 3);
    b[0] = address;
    std::copy(pdu.begin(), pdu.end(), b.begin() + 1);
    const std::uint16_t crc = emu::Crc16(std::span(b).first(pdu.size() + 1));
    b[pdu.size() + 1] = static_cast<std::uint8_t>(crc & 0xFF);
    b[pdu.size() + 2] = static_cast<std::uint8_t>(crc >> 8);
    return b;
}

} // namespace vantorel::test
