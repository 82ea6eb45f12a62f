// CRC-32 and the datagram codec of the boot protocol.
#include "boot/crc32.h"
#include "boot/message.h"

#include <gtest/gtest.h>
#include <random>
#include <string_view>

namespace vantorel::boot {
namespace {

// Views the text's characters as bytes without copying, so the span is only valid while the text
// lives; every caller here passes a string literal.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bit by bit, as the polynomial is defined.
std::uint32_t Reference_Crc(std::span<const std::uint8_t> bytes) {
    // The register starts at all ones and is inverted on return. For empty input it stays
    // 0xFFFFFFFF and comes back as 0, which is the value KnownValues expects from Crc32({}).
    std::uint32_t c = 0xFFFFFFFF;
    // Each byte enters the low end of the register and is shifted out bit by bit to the right,
    // least significant bit first.
    for (const std::uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

TEST(Crc32, KnownValues) {
    EXPECT_EQ(Crc32({}), 0u);
    EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(Bytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

TEST(Crc32, EveryLengthAndSplitMatchesTheBitwiseDefinition) {
    // A fixed seed gives the same 300 bytes on every run, so a failing length can be repeated.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> data(300);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    // n runs from 0 through 300 inclusive, so the empty span and every length in between go
    // through Crc32.
    for (std::size_t n = 0; n <= data.size(); ++n) {
        const auto part = std::span(data).first(n);
        ASSERT_EQ(Crc32(part), Reference_Crc(part)) << n;
        // The part is split at a third of its length. For n = 10, cut = 3: the CRC of the first 3
        // bytes is continued over the other 7 and must equal the CRC of all 10. For n below 3, the
        // prefix is empty and the update starts from Crc32 of nothing.
        const std::size_t cut = n / 3;
        ASSERT_EQ(Crc32_Update(Crc32(part.first(cut)), part.subspan(cut)), Crc32(part)) << n;
    }
}

// Encodes, decodes and encodes again, and requires the second datagram to be byte-for-byte equal
// to the first. Fields that the wire format drops or alters would show up here.
Message Round_Trip(const Message& m) {
    std::vector<std::uint8_t> datagram;
    Encode(m, datagram);
    Message back;
    EXPECT_EQ(Decode(datagram, back), Decode_Result::Ok);
    // The decoded chunk points into the datagram: re-encode while it lives.
    std::vector<std::uint8_t> again;
    Encode(back, again);
    EXPECT_EQ(again, datagram);
    // back.data views the local datagram, which is destroyed on return, so the view is cleared
    // before the message leaves.
    back.data = {};
    return back;
}

TEST(Boot_Message, EveryTypeRoundTripsAsRequestAndReply) {
    const std::vector<std::uint8_t> chunk = {1, 2, 3, 250};
    Message start;
    start.session = 0xBEEF;
    start.bank_type = 2;
    start.memory_type = 1;
    start.address = 0x68000;
    start.size = 3584;
    start.crc = 0xCAFEBABE;
    start.protection = 0x5A3;
    // Only a Start request fills bank, address, size, CRC and protection, so these fields are
    // checked here and not in the loop below.
    const Message back = Round_Trip(start);
    EXPECT_EQ(back.session, 0xBEEF);
    EXPECT_EQ(back.address, 0x68000u);
    EXPECT_EQ(back.size, 3584u);
    EXPECT_EQ(back.crc, 0xCAFEBABEu);
    EXPECT_EQ(back.protection, 0x5A3u);
    EXPECT_EQ(back.bank_type, 2);

    // Both ends of the supported version range are tried, each type both as request and as reply.
    for (const std::uint8_t version : {Oldest_Version, Protocol_Version}) {
        for (const bool reply : {false, true}) {
            for (const Type type : {Type::Start, Type::Data, Type::End, Type::Read, Type::Run}) {
                Message m;
                m.version = version;
                m.type = type;
                m.reply = reply;
                m.session = 7;
                m.status = reply ? Status::Store_Failed : Status::Ok;
                // A reason is only set in version 2 or later replies. The refusal table shows that
                // a version 1 reply to an unknown type carries its status alone, and a version 2
                // reply adds one more byte.
                m.reason = reply && version >= 2 ? Reason::Too_Big : Reason::None;
                if (type == Type::Start && reply) {
                    m.length = 512;
                    // A version 2 Start reply must carry a window;
                    // StartReplyOfVersion2WithoutWindow is refused as Malformed. Version 1 has no
                    // window, so it is left at 0.
                    m.window = version >= 2 ? 16 : 0;
                }
                if (type == Type::Data || (type == Type::Read && reply)) {
                    m.offset = 1024;
                    m.data = chunk;
                    m.crc = Crc32(chunk);
                    if (!reply) // a Data reply names its offset alone
                        m.length = static_cast<std::uint16_t>(chunk.size());
                }
                // A Read overrides the offset and length set above: the request asks for 100 bytes
                // at 2048, while the reply's length matches the 4 bytes of chunk it carries.
                if (type == Type::Read) {
                    m.offset = 2048;
                    m.length = reply ? static_cast<std::uint16_t>(chunk.size()) : 100;
                }
                if (type == Type::End && !reply) {
                    m.flags = End_Flag_Write_CSS;
                    m.address = 0x50100;
                    m.command = 0xC5;
                }
                // Round_Trip has already compared whole datagrams and cleared data, so only the
                // scalar fields are compared below.
                const Message b = Round_Trip(m);
                EXPECT_EQ(b.version, version);
                EXPECT_EQ(b.type, type);
                EXPECT_EQ(b.reply, reply);
                EXPECT_EQ(b.status, m.status);
                EXPECT_EQ(b.reason, m.reason);
                EXPECT_EQ(b.offset, m.offset);
                EXPECT_EQ(b.length, m.length);
                EXPECT_EQ(b.window, m.window);
            }
        }
    }
}

struct Bad_Datagram {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Decode_Result result;
};

class Boot_Message_Refusals : public ::testing::TestWithParam<Bad_Datagram> {};

TEST_P(Boot_Message_Refusals, Decode) {
    Message m;
    EXPECT_EQ(Decode(GetParam().bytes, m), GetParam().result);
}

// The instance prefix is empty, and each case is named by its name field. Wrong magic or too few
// header bytes is Foreign, an unsupported version is Bad_Version, and a known header with a wrong
// body is Malformed. A reply to an unknown type still decodes as Ok, because its body is only
// status (and, in version 2, reason).
INSTANTIATE_TEST_SUITE_P(
    , Boot_Message_Refusals,
    ::testing::Values(
        Bad_Datagram{"Empty", {}, Decode_Result::Foreign},
        Bad_Datagram{"ShortHeader", {'V', 'B', 1, 5, 0}, Decode_Result::Foreign},
        Bad_Datagram{"OtherMagic", {'X', 'B', 1, 5, 0, 0}, Decode_Result::Foreign},
        Bad_Datagram{"NewerVersion", {'V', 'B', 3, 5, 1, 0}, Decode_Result::Bad_Version},
        Bad_Datagram{"VersionZero", {'V', 'B', 0, 5, 1, 0}, Decode_Result::Bad_Version},
        Bad_Datagram{"UnknownType", {'V', 'B', 1, 9, 1, 0}, Decode_Result::Malformed},
        Bad_Datagram{
            "ReplyToUnknownTypeIsItsStatus", {'V', 'B', 1, 0x89, 1, 0, 8}, Decode_Result::Ok},
        Bad_Datagram{"ReplyToUnknownTypeIsItsStatusAndReason",
                     {'V', 'B', 2, 0x89, 1, 0, 8, 0},
                     Decode_Result::Ok},
        Bad_Datagram{"StartReplyOfVersion2WithoutWindow",
                     {'V', 'B', 2, 0x81, 1, 0, 0, 0, 0, 4},
                     Decode_Result::Malformed},
        Bad_Datagram{"RunWithExtraByte", {'V', 'B', 1, 5, 1, 0, 0}, Decode_Result::Malformed},
        Bad_Datagram{"StartTruncated", {'V', 'B', 1, 1, 1, 0, 2, 0, 0}, Decode_Result::Malformed},
        Bad_Datagram{"DataWithoutBytes",
                     {'V', 'B', 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     Decode_Result::Malformed},
        Bad_Datagram{"DataShorterThanItsLength",
                     {'V', 'B', 1, 2, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 9},
                     Decode_Result::Malformed},
        Bad_Datagram{"ReadOverTheChunkLimit",
                     {'V', 'B', 1, 4, 1, 0, 0, 0, 0, 0, 0x01, 0x04},
                     Decode_Result::Malformed}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantorel::boot
