/*
 * Checks the Modbus side of the converter: Next_Frame splits a TCP byte stream into whole,
 * incomplete or bad requests, Append_Reply answers one from a Register_Space, and Reads_Input_From
 * tells whether a request reaches the diagnostics. The RTU tests give the same PDUs, framed by
 * test::Rtu, to Append_Rtu_Reply and expect the TCP reply's PDU with an address and CRC around it,
 * so both transports give one answer. Rtu_Silence and Fill_Diagnostics are checked against worked
 * numbers.
 */
#include "diagnostics.h"
#include "modbus_frame.h"
#include "rtu_frame.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace vantorel::emu {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A request ADU: transaction 0x1234, the protocol and length given, unit 7.
Bytes Adu(const Bytes& pdu, unsigned protocol = 0, int length = -1) {
    // Length -1 means the header's true count, the unit byte plus the PDU: a five-byte read PDU
    // gives 6 and a 12-byte ADU. Any other value lets a case state a wrong length.
    const unsigned l = length < 0 ? static_cast<unsigned>(pdu.size() + 1) : length;
    Bytes b(7 + pdu.size());
    b[0] = 0x12;
    b[1] = 0x34;
    b[2] = static_cast<std::uint8_t>(protocol >> 8);
    b[3] = static_cast<std::uint8_t>(protocol);
    b[4] = static_cast<std::uint8_t>(l >> 8);
    b[5] = static_cast<std::uint8_t>(l);
    b[6] = 7;
    std::copy(pdu.begin(), pdu.end(), b.begin() + 7);
    return b;
}

// The read PDU is the function, then the address and the count, each high byte first.
Bytes Read(std::uint8_t function, unsigned address, unsigned count) {
    return Adu({function, static_cast<std::uint8_t>(address >> 8),
                static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(count >> 8),
                static_cast<std::uint8_t>(count)});
}

TEST(ModbusFrame, HeaderDecidesWholeIncompleteOrBad) {
    const Bytes read = Read(3, 0, 1);
    struct Case {
        const char* what;
        Bytes bytes;
        Frame_State state;
        std::size_t size;
    } const cases[] = {
        {"whole read", read, Frame_State::Whole, 12},
        {"nothing yet", {}, Frame_State::Incomplete, 0},
        {"half a header", Bytes(read.begin(), read.begin() + 5), Frame_State::Incomplete, 0},
        {"header without its PDU", Bytes(read.begin(), read.begin() + 9), Frame_State::Incomplete,
         0},
        {"protocol 7", Adu({3, 0, 0, 0, 1}, 7), Frame_State::Bad, 0},
        {"protocol 7 seen in 4 bytes", Bytes{0, 1, 0, 7}, Frame_State::Bad, 0},
        {"length 65535", Adu({3, 0, 0, 0, 1}, 0, 65535), Frame_State::Bad, 0},
        {"length 255", Adu({3, 0, 0, 0, 1}, 0, 255), Frame_State::Bad, 0},
        {"length 1: no function", Adu({}, 0, 1), Frame_State::Bad, 0},
        {"length 0", Adu({}, 0, 0), Frame_State::Bad, 0},
        {"smallest: unit and function", Adu({0x2B}), Frame_State::Whole, 8},
    };
    for (const auto& c : cases) {
        const Frame f = Next_Frame(c.bytes);
        EXPECT_EQ(f.state, c.state) << c.what;
        if (c.state == Frame_State::Whole) {
            EXPECT_EQ(f.size, c.size) << c.what;
        }
    }
    // Two requests back to back: the first is taken alone.
    Bytes two = read;
    // Next_Frame must stop where the first header's length ends and leave the second request for
    // the next call.
    two.insert(two.end(), read.begin(), read.end());
    EXPECT_EQ(Next_Frame(two).size, 12u);
}

TEST(ModbusFrame, RepliesReadsAndRefusesTheRest) {
    // Each register holds 0x0100 plus its index, so a reply shows which address was read: 998
    // reads 0x04E6.
    std::vector<std::uint16_t> regs(1228);
    for (std::size_t r = 0; r < regs.size(); ++r)
        regs[r] = static_cast<std::uint16_t>(0x0100 + r);
    // The first 1000 registers are the data array, served as holding registers. The whole run of
    // 1228 is served as input registers, so input addresses 1000 to 1227 are the diagnostics.
    const Register_Space space{std::span(regs).first(1000), regs};
    auto reply = [&](const Bytes& request) {
        std::string out;
        Append_Reply(request, space, out);
        return Bytes(out.begin(), out.end());
    };

    // Holding registers 998, 999: the header echoes transaction and unit.
    EXPECT_EQ(reply(Read(3, 998, 2)),
              (Bytes{0x12, 0x34, 0, 0, 0, 7, 7, 3, 4, 0x04, 0xE6, 0x04, 0xE7}));
    // Input registers reach the diagnostics; holding registers do not.
    EXPECT_EQ(reply(Read(4, 1227, 1)), (Bytes{0x12, 0x34, 0, 0, 0, 5, 7, 4, 2, 0x05, 0xCB}));
    // 125 registers are the most one read may ask for: 9 bytes of header, function and byte count,
    // then two bytes each.
    EXPECT_EQ(reply(Read(4, 0, 125)).size(), 9u + 250);

    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t function, exception;
    } const cases[] = {
        {"holding beyond the data array", Read(3, 999, 2), 0x83, 2},
        {"input beyond the diagnostics", Read(4, 1200, 29), 0x84, 2},
        {"126 registers", Read(3, 0, 126), 0x83, 3},
        {"no register", Read(4, 0, 0), 0x84, 3},
        {"read with a short PDU", Adu({3, 0, 0}), 0x83, 3},
        {"coils", Read(1, 0, 1), 0x81, 2},
        {"discrete inputs", Read(2, 0, 1), 0x82, 2},
        {"write single register", Adu({6, 0, 0, 0, 1}), 0x86, 1},
        {"write single coil", Adu({5, 0, 0, 0xFF, 0}), 0x85, 1},
        {"write coils", Adu({15, 0, 0, 0, 1, 1, 1}), 0x8F, 1},
        {"write registers", Adu({16, 0, 0, 0, 1, 2, 0, 1}), 0x90, 1},
        {"mask write", Adu({22, 0, 0, 0, 0, 0, 0}), 0x96, 1},
        {"read/write", Adu({23, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 1}), 0x97, 1},
        {"unknown function", Adu({0x41}), 0xC1, 1},
    };
    // An exception reply has length 3: the unit, the function with its top bit set, and the code.
    // The code is 1 for writes and unknown functions, 2 for addresses out of range and for coils,
    // and 3 for a count outside 1 to 125 or a short PDU.
    for (const auto& c : cases)
        EXPECT_EQ(reply(c.request), (Bytes{0x12, 0x34, 0, 0, 0, 3, 7, c.function, c.exception}))
            << c.what;
}

TEST(ModbusFrame, OnlyReadsOfTheDiagnosticsAskForThem) {
    // True only for function 4 reaching address 1000 or beyond: 999 and 1000 touch the
    // diagnostics, 0 to 124 stay in the data array, and function 3 never counts.
    EXPECT_TRUE(Reads_Input_From(Read(4, 999, 2), 1000));
    EXPECT_FALSE(Reads_Input_From(Read(4, 0, 125), 1000));
    EXPECT_FALSE(Reads_Input_From(Read(3, 999, 2), 1000));
}

using test::Rtu;

TEST(ModbusRtu, CrcOfTheStandardsExample) {
    // Read holding register 0 of slave 1: the well-known frame 01 03 00 00 00 01 84 0A.
    EXPECT_EQ(Rtu(1, {3, 0, 0, 0, 1}), (Bytes{1, 3, 0, 0, 0, 1, 0x84, 0x0A}));
    EXPECT_EQ(Crc16(Bytes{}), 0xFFFF);
}

TEST(ModbusRtu, AnswersAsTcpDoesAndOnlyForItsAddress) {
    std::vector<std::uint16_t> regs(1228);
    for (std::size_t r = 0; r < regs.size(); ++r)
        regs[r] = static_cast<std::uint16_t>(0x0100 + r);
    const Register_Space space{std::span(regs).first(1000), regs};
    // Every request of the TCP table: the RTU reply carries the same PDU.
    const Bytes pdus[] = {{3, 0x03, 0xE6, 0, 2},
                          {4, 0x04, 0xCB, 0, 1},
                          {3, 0x03, 0xE7, 0, 2},
                          {3, 0, 0, 0, 126},
                          {1, 0, 0, 0, 1},
                          {6, 0, 0, 0, 1},
                          {0x41},
                          {3, 0, 0}};
    for (const Bytes& pdu : pdus) {
        std::string tcp;
        Append_Reply(Adu(pdu), space, tcp);
        std::string rtu;
        ASSERT_EQ(Append_Rtu_Reply(Rtu(17, pdu), 17, space, rtu), Rtu_Verdict::Answered);
        const Bytes reply(rtu.begin(), rtu.end());
        // Skipping the MBAP header and unit, seven bytes, leaves the TCP reply's PDU. The RTU
        // reply must carry that PDU under address 17 with its own CRC.
        EXPECT_EQ(reply, Rtu(17, Bytes(tcp.begin() + 7, tcp.end()))) << int(pdu[0]);
    }

    Bytes bad_crc = Rtu(17, {3, 0, 0, 0, 1});
    bad_crc.back() ^= 1;
    struct Case {
        const char* what;
        Bytes frame;
        Rtu_Verdict verdict;
    } const cases[] = {
        {"broadcast", Rtu(0, {3, 0, 0, 0, 1}), Rtu_Verdict::Broadcast},
        {"another device", Rtu(18, {3, 0, 0, 0, 1}), Rtu_Verdict::Other},
        {"wrong CRC", bad_crc, Rtu_Verdict::Bad_Crc},
        {"three bytes", Bytes{17, 3, 0}, Rtu_Verdict::Bad_Crc},
        {"nothing", Bytes{}, Rtu_Verdict::Bad_Crc},
    };
    // A broadcast, another slave's frame and one that fails or is too short for its CRC are all
    // left unanswered.
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Append_Rtu_Reply(c.frame, 17, space, out), c.verdict) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(ModbusRtu, SilenceIsThreeAndAHalfCharacters) {
    // The silence is 3.5 characters' bits over the baud rate, rounded up: 3.5 × 10 / 9600 s is
    // 3645.8 µs and reads 3646, and 3.5 × 11 / 19200 s is 2005.2 µs and reads 2006.
    EXPECT_EQ(Rtu_Silence(9600, 10), std::chrono::microseconds(3646));
    EXPECT_EQ(Rtu_Silence(19200, 11), std::chrono::microseconds(2006));
    EXPECT_EQ(Rtu_Silence(38400, 10), std::chrono::microseconds(1750)); // fixed above 19200
    EXPECT_EQ(Rtu_Silence(115200, 10), std::chrono::microseconds(1750));
}

TEST(Diagnostics, CountersAndAges) {
    Diagnostic_State s;
    s.counters.seen = 0x1'0002'0003; // beyond 32 bits: the low 32 bits
    s.counters.bad_values = 70000;
    s.datagrams_dropped = 5;
    const auto now = Clock::now();
    std::vector<std::optional<Clock::time_point>> written(Age_Slots);
    written[0] = now - std::chrono::milliseconds(1234);
    written[1] = now;
    written[2] = now - std::chrono::hours(2); // saturates
    s.written = written;
    // The registers are filled with 0xAAAA, so each one checked as 0 must have been written.
    std::vector<std::uint16_t> regs(Diagnostic_Count, 0xAAAA);
    Fill_Diagnostics(s, now, regs);
    // Each 32-bit counter fills two registers, high half first, so the low 32 bits of seen,
    // 0x0002'0003, read 2 then 3.
    EXPECT_EQ(regs[0], 2);
    EXPECT_EQ(regs[1], 3);
    EXPECT_EQ(regs[14], 1); // bad values: 70000 = 0x11170
    EXPECT_EQ(regs[15], 0x1170);
    EXPECT_EQ(regs[17], 5);
    EXPECT_EQ(regs[18], 0); // no MQTT: its registers read 0
    EXPECT_EQ(regs[25], 0);
    EXPECT_EQ(regs[26], 0); // reserved up to the ages
    const int ages = Ages_Register - Counters_Register;
    // Ages count tenths of a second, rounded down, so 1234 ms reads 12. An age too large to hold
    // reads as Age_Unknown, like one never set.
    EXPECT_EQ(regs[ages], 12);
    EXPECT_EQ(regs[ages + 1], 0);
    EXPECT_EQ(regs[ages + 2], Age_Unknown);
    EXPECT_EQ(regs[ages + 3], Age_Unknown); // never had a value
    EXPECT_EQ(regs[ages + Age_Slots - 1], Age_Unknown);

    // A master reads the counters back, each as its low 32 bits.
    const Read_Counters back = Counters_From_Registers(std::span(regs).first<Counter_Registers>());
    EXPECT_EQ(back.counters.seen, 0x0002'0003u);
    EXPECT_EQ(back.counters.bad_values, 70000u);
    EXPECT_EQ(back.counters.matched, 0u);
    EXPECT_EQ(back.datagrams_dropped, 5u);
    // Reading back gives the age only to the tenth, so 12 becomes 1200 ms rather than the 1234
    // written.
    EXPECT_EQ(Age_From_Register(regs[ages]), std::chrono::milliseconds(1200));
    EXPECT_FALSE(Age_From_Register(regs[ages + 3]));

    // The MQTT output's state follows the converter's counters.
    s.mqtt = {true, 0x1'0000'0007, 3, 2};
    // With MQTT on, its eight registers hold four 32-bit values, high half first: 1, then the low
    // 32 bits of 0x1'0000'0007, which is 7, then 3 and 2.
    Fill_Diagnostics(s, now, regs);
    const int mqtt = Mqtt_Register - Counters_Register;
    EXPECT_EQ((std::vector<std::uint16_t>(regs.begin() + mqtt, regs.begin() + mqtt + 8)),
              (std::vector<std::uint16_t>{0, 1, 0, 7, 0, 3, 0, 2}));

    // Then the lines standard output and error dropped.
    s.output_dropped = 0x1'0002'0009;
    Fill_Diagnostics(s, now, regs);
    const int output = Output_Register - Counters_Register;
    // The dropped output lines take the two registers right after the eight MQTT ones, 18 plus 8,
    // and the register after them stays 0.
    EXPECT_EQ(output, 26);
    EXPECT_EQ((std::vector<std::uint16_t>(regs.begin() + output, regs.begin() + output + 3)),
              (std::vector<std::uint16_t>{2, 9, 0}));
}

} // namespace
} // namespace vantorel::emu
