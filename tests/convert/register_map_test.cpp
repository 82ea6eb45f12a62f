/*
 * Checks the Modbus register helpers. A register stores its first byte high.
 * Read_Registers_Request builds a Modbus TCP read request. Parse_Read_Reply sorts reply bytes into
 * complete registers, incomplete, an exception or malformed, and reports how many bytes the frame
 * takes.
 */
#include "convert/register_map.h"

#include <gtest/gtest.h>

namespace vantorel::emu {
namespace {

TEST(RegisterMap, TwoBytesToARegisterFirstByteHigh) {
    Data_Array data{};
    // Register n lives in bytes 2n and 2n+1, so register 3 is bytes 6 and 7.
    Put_Register(data, 3, 0x1234);
    EXPECT_EQ(data[6], 0x12);
    EXPECT_EQ(data[7], 0x34);
    EXPECT_EQ(Register_Value(data, 3), 0x1234);
    EXPECT_EQ(Data_Registers, 1000u);
}

TEST(RegisterMap, ReadRequestAndReplies) {
    // The request is transaction 0x0102, protocol 0, length 6, unit 1, function 3, then two 16-bit
    // fields that are both 125.
    EXPECT_EQ(Read_Registers_Request(0x0102, 125, 125),
              (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 6, 1, 3, 0, 125, 0, 125}));
    using Status = Read_Reply::Status;
    struct Case {
        std::vector<std::uint8_t> bytes;
        Status status;
        std::size_t frame_size;
        std::vector<std::uint16_t> registers;
    } const cases[] = {
        {{0, 7, 0, 0, 0, 7, 1, 3, 4, 0x12, 0x34, 0, 9, 0xEE}, Status::Registers, 13, {0x1234, 9}},
        {{0, 7, 0, 0, 0, 7, 1, 3, 4, 0x12}, Status::Incomplete, 0, {}},
        {{0, 7, 0, 0}, Status::Incomplete, 0, {}},
        {{0, 7, 0, 0, 0, 3, 1, 0x83, 2}, Status::Exception, 9, {}},
        {{0, 7, 0, 1, 0, 7, 1, 3, 4, 0, 0, 0, 0}, Status::Malformed, 0, {}}, // protocol 1
        {{0, 7, 0, 0, 0, 6, 1, 3, 3, 0, 0, 0}, Status::Malformed, 12, {}},   // odd byte count
        {{0, 7, 0, 0, 0, 4, 1, 4, 0, 0}, Status::Malformed, 10, {}},         // other function
    };
    for (const Case& c : cases) {
        const Read_Reply r = Parse_Read_Reply(c.bytes);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.frame_size, c.frame_size);
        EXPECT_EQ(r.registers, c.registers);
    }
    EXPECT_EQ(Parse_Read_Reply(cases[0].bytes).transaction, 7);
    EXPECT_EQ(Parse_Read_Reply(cases[3].bytes).exception, 2);
}

} // namespace
} // namespace vantorel::emu
