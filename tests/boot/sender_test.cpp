// The sender against a receiver over an in-memory link that loses, damages or
// swallows datagrams.
#include "boot/crc32.h"
#include "boot/receiver.h"
#include "boot/sender.h"

#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace vantorel::boot {
namespace {

using namespace std::chrono_literals;

class Memory_Link : public Datagram_Link {
public:
    explicit Memory_Link(Receiver& receiver) : receiver_(receiver) {}

    double loss = 0;     // of each datagram, either way
    bool silent = false; // the device never answers
    int damage_data = 0; // Data requests to damage on the way
    std::uint32_t seed = 1;
    int sent = 0;

    bool Send(std::span<const std::uint8_t> datagram) override {
        ++sent;
        if (silent || Lost())
            return true;
        std::vector<std::uint8_t> bytes(datagram.begin(), datagram.end());
        if (damage_data > 0 && bytes.size() > 20 &&
            bytes[3] == static_cast<std::uint8_t>(Type::Data)) {
            --damage_data;
            bytes.back() ^= 0x55;
        }
        for (auto& reply : receiver_.Handle(bytes))
            if (!Lost())
                queue_.push_back(std::move(reply));
        return true;
    }

    std::size_t Receive(std::span<std::uint8_t> buffer,
                        std::chrono::milliseconds timeout) override {
        if (queue_.empty()) {
            std::this_thread::sleep_for(timeout); // nothing else can come
            return 0;
        }
        const auto reply = std::move(queue_.front());
        queue_.pop_front();
        std::copy(reply.begin(), reply.end(), buffer.begin());
        return reply.size();
    }

private:
    bool Lost() { return loss > 0 && std::uniform_real_distribution<>(0, 1)(rng_) < loss; }

    Receiver& receiver_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::mt19937 rng_{seed};
};

// A device that keeps the file with one byte changed.
class Faulty_Store : public Memory_Store {
public:
    using Memory_Store::Memory_Store;
    Status Apply(const Session_Info& info, std::span<const std::uint8_t> file,
                 const Css_Write& css) override {
        const Status s = Memory_Store::Apply(info, file, css);
        Target(info)[1234] ^= 0x01;
        return s;
    }
};

class Sender_Test : public ::testing::Test {
protected:
    Memory_Store store{0x5A3};
    Receiver receiver{store};
    Memory_Link link{receiver};
    Transfer_Options options;
    std::vector<std::uint8_t> firmware = Firmware();

    Sender_Test() { options.timeout = 20ms; }

    static std::vector<std::uint8_t> Firmware() {
        std::vector<std::uint8_t> v(512 * 1024);
        std::mt19937 rng(3);
        for (auto& b : v)
            b = static_cast<std::uint8_t>(rng());
        return v;
    }

    File_Job Job(bool read_back = true) const {
        File_Job job;
        job.data = firmware;
        job.bank_type = 1;
        job.start_address = 0x8000;
        job.protection = 0x5A3;
        job.read_back = read_back;
        return job;
    }

    bool Firmware_Kept(const Memory_Store& s) const {
        return std::equal(firmware.begin(), firmware.end(), s.Bank(1).begin());
    }
};

TEST_F(Sender_Test, CleanTransferIsConfirmedAndReportsProgressToTheEnd) {
    File_Job job = Job();
    job.css = {true, 0x78100, 0xC5};
    job.run_after = true;
    std::vector<Progress> seen;
    const Transfer_Result r =
        Send_File(link, job, options, [&](const Progress& p) { seen.push_back(p); });
    EXPECT_TRUE(r.Confirmed()) << r.Text();
    EXPECT_TRUE(Firmware_Kept(store));
    EXPECT_EQ(store.Css_Writes().size(), 1u);
    EXPECT_EQ(store.Runs(), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().phase, Phase::Run);
    const auto write_end = std::find_if(seen.begin(), seen.end(), [](const Progress& p) {
        return p.phase == Phase::Write && p.done == p.total;
    });
    ASSERT_NE(write_end, seen.end());
    EXPECT_EQ(write_end->total, firmware.size());
    // 512 chunks written and 512 read back, a few control messages.
    EXPECT_LT(link.sent, 1100);
}

TEST_F(Sender_Test, TenPercentLossBothWaysStillCompletesAndVerifies) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        Memory_Store s{0x5A3};
        Receiver rx{s};
        Memory_Link lossy{rx};
        lossy.loss = 0.10;
        lossy.seed = seed;
        const Transfer_Result r = Send_File(lossy, Job(), options);
        EXPECT_TRUE(r.Confirmed()) << "seed " << seed << ": " << r.Text();
        EXPECT_TRUE(Firmware_Kept(s));
    }
}

TEST_F(Sender_Test, AChunkDamagedOnTheWayIsSentAgain) {
    link.damage_data = 3;
    const Transfer_Result r = Send_File(link, Job(false), options);
    EXPECT_TRUE(r.Confirmed()) << r.Text();
    EXPECT_TRUE(Firmware_Kept(store));
}

TEST_F(Sender_Test, ReadBackMismatchNamesTheOffset) {
    Faulty_Store faulty{0x5A3};
    Receiver rx{faulty};
    Memory_Link to_faulty{rx};
    const Transfer_Result r = Send_File(to_faulty, Job(), options);
    EXPECT_EQ(r.outcome, Transfer_Result::Outcome::Read_Back_Mismatch);
    EXPECT_EQ(r.mismatch_offset, 1234u);
    EXPECT_EQ(r.Text(), "the data read back differs from the file at offset 0x4D2");
    // Without read-back the same device passes: it acknowledged every byte.
    EXPECT_TRUE(Send_File(to_faulty, Job(false), options).Confirmed());
}

TEST_F(Sender_Test, SilentDeviceFailsAfterTheRetryLimit) {
    link.silent = true;
    options.tries = 5;
    const auto start = std::chrono::steady_clock::now();
    const Transfer_Result r = Send_File(link, Job(), options);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.outcome, Transfer_Result::Outcome::No_Answer);
    EXPECT_FALSE(r.answered);
    EXPECT_EQ(r.Text(), "the device does not answer");
    EXPECT_EQ(link.sent, 5);
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 2s);
}

TEST_F(Sender_Test, RefusalIsReportedWithTheDevicesReason) {
    File_Job job = Job();
    job.protection = 0x123;
    const Transfer_Result r = Send_File(link, job, options);
    EXPECT_EQ(r.outcome, Transfer_Result::Outcome::Refused);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.status, Status::Wrong_Protection);
    EXPECT_EQ(r.Text(), "the device refused while starting the session: wrong protection value");
    EXPECT_EQ(link.sent, 1);

    File_Job big = Job();
    big.bank_type = 2;
    big.start_address = 0x68000;
    EXPECT_EQ(Send_File(link, big, options).status, Status::Too_Big);
}

} // namespace
} // namespace vantorel::boot
