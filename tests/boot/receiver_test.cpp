// The device side: what a boot loader built on the receiver accepts and refuses.
#include "boot/crc32.h"
#include "boot/receiver.h"

#include <gtest/gtest.h>

namespace vantorel::boot {
namespace {

// The store is built with this value. A Start carrying any other value, even 0x5A4, is answered
// Wrong_Protection.
constexpr std::uint32_t Protection = 0x5A3;

class Receiver_Test : public ::testing::Test {
protected:
    // The store is declared before the receiver, so it is constructed first and already exists
    // when the receiver is given it.
    Memory_Store store{Protection};
    Receiver receiver{store};
    // 3000 bytes make three chunks of at most 1024: 0–1023, 1024–2047 and 2048–2999 (952 bytes).
    std::vector<std::uint8_t> file = Pattern(3000);
    std::vector<std::uint8_t> last_reply;

    // The i / 256 term keeps the pattern from repeating every 256 bytes. Byte 0 is 0 but byte 256
    // is (1792 + 1) mod 256 = 1, so a chunk stored at the wrong offset changes the result.
    static std::vector<std::uint8_t> Pattern(std::size_t n) {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        return v;
    }

    // Sends one request and requires exactly one reply, which must decode as a reply of the same
    // type and session.
    Message Ask(const Message& request) {
        std::vector<std::uint8_t> datagram;
        Encode(request, datagram);
        const auto replies = receiver.Handle(datagram);
        EXPECT_EQ(replies.size(), 1u);
        // With no reply, an empty Message is returned, so the caller's checks fail instead of
        // reading a missing element.
        if (replies.empty())
            return {};
        // The raw reply is kept in a member because the returned message's data views it. That
        // data stays valid only until the next Ask.
        last_reply = replies.front();
        Message reply;
        EXPECT_EQ(Decode(last_reply, reply), Decode_Result::Ok);
        EXPECT_TRUE(reply.reply);
        EXPECT_EQ(reply.type, request.type);
        EXPECT_EQ(reply.session, request.session);
        return reply;
    }

    // The announced size and CRC are taken from file at call time, so resizing file changes what
    // the Start announces.
    Message Start(std::uint8_t bank = 2, std::uint32_t address = 0x68000,
                  std::uint32_t protection = Protection, std::uint16_t session = 1) {
        Message m;
        m.type = Type::Start;
        m.session = session;
        m.bank_type = bank;
        m.address = address;
        m.size = static_cast<std::uint32_t>(file.size());
        m.crc = Crc32(file);
        m.protection = protection;
        return m;
    }

    Message Data(std::uint32_t offset, std::uint32_t length, std::uint16_t session = 1) {
        Message m;
        m.type = Type::Data;
        m.session = session;
        m.offset = offset;
        // The chunk views file, and its CRC is computed from the same bytes, so it is correct
        // unless a caller alters crc afterwards.
        m.data = std::span(file).subspan(offset, length);
        m.crc = Crc32(m.data);
        return m;
    }

    Message Simple(Type type, std::uint16_t session = 1) {
        Message m;
        m.type = type;
        m.session = session;
        return m;
    }
};

TEST_F(Receiver_Test, ChunksInAnyOrderWithRepeatsMakeTheFileThatIsKeptAndReadBack) {
    const Message started = Ask(Start());
    EXPECT_EQ(started.status, Status::Ok);
    EXPECT_EQ(started.length, Max_Chunk);
    EXPECT_EQ(started.window, Default_Window);
    // Offset 0 is sent twice and the chunks arrive out of order. Received still reports 3000, so
    // duplicates are not counted twice.
    for (const std::uint32_t offset : {2048u, 0u, 1024u, 0u})
        EXPECT_EQ(Ask(Data(offset, std::min<std::uint32_t>(1024, 3000 - offset))).status,
                  Status::Ok);
    EXPECT_EQ(receiver.Received(), 3000u);
    EXPECT_EQ(Ask(Start()).status, Status::Ok); // a repeated Start keeps the chunks

    Message end = Simple(Type::End);
    // The End carries a CSS write that the store records once, together with the file.
    end.flags = End_Flag_Write_CSS;
    end.address = 0x50100;
    end.command = 0xC5;
    const Message ended = Ask(end);
    EXPECT_EQ(ended.status, Status::Ok);
    // The End reply carries the CRC of the whole assembled file, here equal to the one the Start
    // announced.
    EXPECT_EQ(ended.crc, Crc32(file));
    EXPECT_EQ(Ask(end).status, Status::Ok); // a repeated End is answered, not applied again
    EXPECT_EQ(store.Applied(), 1);
    ASSERT_EQ(store.Css_Writes().size(), 1u);
    EXPECT_EQ(store.Css_Writes()[0].address, 0x50100u);
    EXPECT_EQ(store.Css_Writes()[0].command, 0xC5);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), store.Bank(2).begin()));

    Message read = Simple(Type::Read);
    // Reading 1000 bytes at 2000 ends exactly at byte 2999. The read at 2999 with length 2 further
    // down runs one byte past the end and is refused Bad_Range.
    read.offset = 2000;
    read.length = 1000;
    const Message back = Ask(read);
    EXPECT_EQ(back.status, Status::Ok);
    EXPECT_EQ(back.offset, 2000u);
    ASSERT_EQ(back.data.size(), 1000u);
    EXPECT_TRUE(std::equal(back.data.begin(), back.data.end(), file.begin() + 2000));
    EXPECT_EQ(back.crc, Crc32(back.data));

    EXPECT_EQ(Ask(Simple(Type::Run)).status, Status::Ok);
    EXPECT_EQ(store.Runs(), 1);
}

TEST_F(Receiver_Test, StartRefusals) {
    // A protection one off is refused, as are an unknown bank 3 and an address one below 0x68000.
    // 3000 bytes from 0x68000 + 2000 overrun the bank, and so do 4097 bytes from its start.
    EXPECT_EQ(Ask(Start(2, 0x68000, 0x5A4)).status, Status::Wrong_Protection);
    EXPECT_EQ(Ask(Start(3)).status, Status::Bad_Address);
    EXPECT_EQ(Ask(Start(2, 0x67FFF)).status, Status::Bad_Address);
    EXPECT_EQ(Ask(Start(2, 0x68000 + 2000)).status, Status::Too_Big);
    file.resize(4097);
    EXPECT_EQ(Ask(Start()).status, Status::Too_Big);
    Message empty = Start();
    empty.size = 0;
    // A zero size is refused as Bad_Range, not as Too_Big.
    EXPECT_EQ(Ask(empty).status, Status::Bad_Range);
    Message huge = Start(1, 0x8000);
    huge.size = Max_File_Size + 1; // refused before any memory is set aside
    EXPECT_EQ(Ask(huge).status, Status::Too_Big);
    // After every refused Start no session exists and nothing was applied.
    EXPECT_EQ(receiver.Session(), nullptr);
    EXPECT_EQ(store.Applied(), 0);
}

TEST_F(Receiver_Test, DataAndEndRefusals) {
    EXPECT_EQ(Ask(Data(0, 100)).status, Status::No_Session);
    ASSERT_EQ(Ask(Start()).status, Status::Ok);
    // A session other than the open one is treated as no session at all.
    EXPECT_EQ(Ask(Data(0, 100, 2)).status, Status::No_Session);

    Message damaged = Data(0, 100);
    damaged.crc ^= 1;
    EXPECT_EQ(Ask(damaged).status, Status::Bad_Chunk_Crc);

    // The Start announced 3000 bytes before this resize, so a chunk at 2990 with 110 bytes
    // overruns the announced size by 100.
    file.resize(3100);
    EXPECT_EQ(Ask(Data(2990, 110)).status, Status::Bad_Range);
    file.resize(3000);

    EXPECT_EQ(Ask(Data(0, 1024)).status, Status::Ok);
    EXPECT_EQ(Ask(Simple(Type::End)).status, Status::Incomplete);
    Message read = Simple(Type::Read);
    read.offset = 2999;
    read.length = 2;
    EXPECT_EQ(Ask(read).status, Status::Bad_Range);

    // All chunks, but not the file the Start announced.
    file[5] ^= 0xFF;
    // The chunk at 0 is resent with byte 5 altered. It passes its own CRC and replaces the earlier
    // bytes, so only the whole-file CRC at End can catch it.
    EXPECT_EQ(Ask(Data(0, 1024)).status, Status::Ok);
    EXPECT_EQ(Ask(Data(1024, 1024)).status, Status::Ok);
    EXPECT_EQ(Ask(Data(2048, 952)).status, Status::Ok);
    EXPECT_EQ(Ask(Simple(Type::End)).status, Status::Bad_File_Crc);
    // A failed End leaves the store untouched.
    EXPECT_EQ(store.Applied(), 0);
}

TEST_F(Receiver_Test, ANewStartReplacesTheSession) {
    ASSERT_EQ(Ask(Start()).status, Status::Ok);
    ASSERT_EQ(Ask(Data(0, 1024)).status, Status::Ok);
    ASSERT_EQ(Ask(Start(2, 0x68000, Protection, 9)).status, Status::Ok);
    // The new session starts empty even though bank and address are the same, and chunks of
    // session 1 are no longer accepted.
    EXPECT_EQ(receiver.Received(), 0u);
    EXPECT_EQ(Ask(Data(1024, 1024)).status, Status::No_Session);
}

TEST_F(Receiver_Test, OtherVersionsAndUnknownTypesAreAnsweredRepliesAndStrangersAreNot) {
    std::vector<std::uint8_t> datagram;
    Encode(Start(), datagram);
    // Byte 2 of the datagram is the version. A version newer than the device's is still answered,
    // in the device's own version.
    datagram[2] = Protocol_Version + 1;
    auto replies = receiver.Handle(datagram);
    ASSERT_EQ(replies.size(), 1u);
    Message reply;
    ASSERT_EQ(Decode(replies[0], reply), Decode_Result::Ok);
    EXPECT_EQ(reply.status, Status::Unsupported_Version);
    EXPECT_EQ(reply.version, Protocol_Version);

    datagram[2] = Protocol_Version;
    datagram[3] = 0x42;
    replies = receiver.Handle(datagram);
    ASSERT_EQ(replies.size(), 1u);
    // Byte 6, the first after the header, holds the status. An unknown type 0x42 gets Bad_Message.
    EXPECT_EQ(replies[0][6], static_cast<std::uint8_t>(Status::Bad_Message));

    datagram[3] = static_cast<std::uint8_t>(Type::Start) | Reply_Flag;
    // A datagram that is itself a reply, and bytes that are not the protocol at all, get no
    // answer.
    EXPECT_TRUE(receiver.Handle(datagram).empty());
    const std::uint8_t noise[] = {'G', 'E', 'T', ' ', '/', ' '};
    EXPECT_TRUE(receiver.Handle(noise).empty());
}

// Each request is answered in its own version: an older sender still reads
// the replies, and a device that speaks only version 1 says so in its own.
TEST_F(Receiver_Test, RepliesFollowTheRequestsVersion) {
    Message old_start = Start();
    old_start.version = 1;
    const Message old_reply = Ask(old_start);
    EXPECT_EQ(old_reply.version, 1);
    EXPECT_EQ(old_reply.status, Status::Ok);
    EXPECT_EQ(old_reply.window, 0); // version 1 has none
    // A version 1 Start reply is the header plus a one-byte status and a two-byte length, with no
    // window bytes.
    EXPECT_EQ(last_reply.size(), Header_Size + 1 + 2);

    Memory_Store old_store{Protection};
    // A device limited to version 1 refuses the version 2 Start, and says so in version 1, which
    // the sender can read.
    Receiver old_device{old_store, {.version = 1}};
    std::vector<std::uint8_t> datagram;
    Encode(Start(), datagram);
    const auto replies = old_device.Handle(datagram);
    ASSERT_EQ(replies.size(), 1u);
    Message reply;
    ASSERT_EQ(Decode(replies[0], reply), Decode_Result::Ok);
    EXPECT_EQ(reply.version, 1);
    EXPECT_EQ(reply.status, Status::Unsupported_Version);
}

// Refusals carry their reason, and every refused Start and End is told to
// the device's listener.
TEST_F(Receiver_Test, RefusalsCarryTheirReasonAndAreTold) {
    std::vector<std::pair<Type, Status>> told;
    // The listener gets the request and the reply for each refusal. Four calls are expected: three
    // refused Starts and the Incomplete End. The accepted Start and Data add none.
    receiver.Set_Refusal_Listener([&](const Message& request, const Message& r) {
        told.emplace_back(request.type, r.status);
    });
    struct Case {
        Message request;
        Status status;
        Reason reason;
    };
    for (const Case& c :
         {Case{Start(2, 0x68000, 0x123), Status::Wrong_Protection, Reason::Protection},
          Case{Start(2, 0x1000), Status::Bad_Address, Reason::Bad_Address},
          Case{Start(3), Status::Bad_Address, Reason::Bad_Address}}) {
        const Message reply = Ask(c.request);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.reason, c.reason);
    }
    ASSERT_EQ(Ask(Start()).status, Status::Ok);
    const Message incomplete = Ask(Simple(Type::End));
    EXPECT_EQ(incomplete.status, Status::Incomplete);
    EXPECT_EQ(incomplete.reason, Reason::Incomplete);
    EXPECT_EQ(Ask(Data(0, 1024)).reason, Reason::None);
    EXPECT_EQ(told.size(), 4u);
    EXPECT_EQ(told.back(), std::pair(Type::End, Status::Incomplete));
}

// As a boot loader that jumps into its application: Run is answered once,
// then nothing is.
TEST_F(Receiver_Test, DeviceThatLeavesAfterRunAnswersNothingMore) {
    // With leave_after_run set, the receiver answers Run once and then answers nothing, not even a
    // new Start, so the store runs once.
    Receiver leaving{store, {.leave_after_run = true}};
    std::vector<std::uint8_t> datagram;
    Encode(Simple(Type::Run), datagram);
    EXPECT_EQ(leaving.Handle(datagram).size(), 1u);
    EXPECT_TRUE(leaving.Handle(datagram).empty());
    Encode(Start(), datagram);
    EXPECT_TRUE(leaving.Handle(datagram).empty());
    EXPECT_EQ(store.Runs(), 1);
}

} // namespace
} // namespace vantorel::boot
