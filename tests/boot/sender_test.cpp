// The sender against a receiver over a simulated link that loses, duplicates,
// reorders, damages or swallows datagrams.
#include "boot/crc32.h"
#include "simulated_link.h"

#include <gtest/gtest.h>
#include <random>

namespace vantorel::boot {
namespace {

using namespace std::chrono_literals;
using test::Simulated_Link;

// A device that keeps the file with one byte changed.
class Faulty_Store : public Memory_Store {
public:
    using Memory_Store::Memory_Store;
    Verdict Apply(const Session_Info& info, std::span<const std::uint8_t> file,
                  const Css_Write& css) override {
        const Verdict v = Memory_Store::Apply(info, file, css);
        Target(info)[1234] ^= 0x01;
        return v;
    }
};

class Sender_Test : public ::testing::Test {
protected:
    Memory_Store store{0x5A3};
    Receiver receiver{store};
    Simulated_Link link{receiver, {}};
    Transfer_Options options;
    std::vector<std::uint8_t> firmware = Firmware();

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

TEST_F(Sender_Test, AChunkDamagedOnTheWayIsSentAgain) {
    Simulated_Link damaging{receiver, {.damage_data = 3}};
    const Transfer_Result r = Send_File(damaging, Job(false), options);
    EXPECT_TRUE(r.Confirmed()) << r.Text();
    EXPECT_TRUE(Firmware_Kept(store));
}

// A path that damages every chunk ends as damage, not as a silent device.
TEST_F(Sender_Test, ChunksDamagedEveryTimeAreReportedAsDamage) {
    Simulated_Link damaging{receiver, {.damage_data = 1 << 30}};
    const Transfer_Result r = Send_File(damaging, Job(false), options);
    EXPECT_EQ(r.outcome, Transfer_Result::Outcome::Damaged);
    EXPECT_EQ(r.Text(), "the device received a chunk damaged every time while writing (the path "
                        "damages the data)");
}

TEST_F(Sender_Test, ReadBackMismatchNamesTheOffset) {
    Faulty_Store faulty{0x5A3};
    Receiver rx{faulty};
    Simulated_Link to_faulty{rx, {}};
    const Transfer_Result r = Send_File(to_faulty, Job(), options);
    EXPECT_EQ(r.outcome, Transfer_Result::Outcome::Read_Back_Mismatch);
    EXPECT_EQ(r.mismatch_offset, 1234u);
    EXPECT_EQ(r.Text(), "the data read back differs from the file at offset 0x4D2");
    // Without read-back the same device passes: it acknowledged every byte.
    EXPECT_TRUE(Send_File(to_faulty, Job(false), options).Confirmed());
}

TEST_F(Sender_Test, SilentDeviceIsGivenUpAfterTheNoAnswerTime) {
    Simulated_Link silent{receiver, {.silent = true}};
    const auto start = silent.Now();
    const Transfer_Result r = Send_File(silent, Job(), options);
    const auto took = silent.Now() - start;
    EXPECT_EQ(r.outcome, Transfer_Result::Outcome::No_Answer);
    EXPECT_FALSE(r.answered);
    EXPECT_EQ(r.Text(), "the device does not answer");
    // 20 ms doubling to 100 ms while nothing has come back: 22 sendings in 2 s.
    EXPECT_EQ(silent.sent, 22);
    EXPECT_GE(took, options.no_answer);
    EXPECT_LT(took, options.no_answer + options.max_wait);
}

// A device that answered and then fell silent is given up once a chunk's
// time-outs have used its budget, not sooner, and not much later.
TEST_F(Sender_Test, DeviceGoneMidTransferIsGivenUpAfterTheBudget) {
    for (const int cut : {1, 200, 700}) {
        Memory_Store s{0x5A3};
        Receiver rx{s};
        Simulated_Link link_cut{rx, {.cut_after = cut}};
        const Transfer_Result r = Send_File(link_cut, Job(), options);
        const auto after_cut = link_cut.Now() - link_cut.Cut_At();
        EXPECT_EQ(r.outcome, Transfer_Result::Outcome::No_Answer) << cut;
        EXPECT_TRUE(r.answered);
        EXPECT_EQ(r.phase, cut < 600 ? Phase::Write : Phase::Read_Back) << cut;
        EXPECT_GE(after_cut, options.budget) << cut;
        EXPECT_LT(after_cut, options.budget + 2 * options.max_wait) << cut;
    }
}

// The window the device offers is the most on the way at once; an older
// device that offers none gets the sender's own.
TEST_F(Sender_Test, WindowIsAgreedWithTheDevice) {
    struct Case {
        Receiver::Options device;
        std::size_t sender_window;
        int most_in_flight;
    };
    for (const Case& c : {Case{{.window = 4}, 32, 4}, Case{{.window = 64}, 32, 32},
                          Case{{.window = 32, .version = 1}, 8, 8}}) {
        Memory_Store s{0x5A3};
        Receiver rx{s, c.device};
        Simulated_Link clean{rx, {}};
        options.window = c.sender_window;
        const Transfer_Result r = Send_File(clean, Job(), options);
        EXPECT_TRUE(r.Confirmed()) << r.Text();
        EXPECT_TRUE(Firmware_Kept(s));
        EXPECT_EQ(clean.max_in_flight, c.most_in_flight) << c.device.window;
    }
}

// Every byte confirmed and read back, then the device jumps into its
// application and its one reply to Run is lost.
TEST_F(Sender_Test, LostReplyToRunLeavesTheFileConfirmed) {
    Receiver leaving{store, {.leave_after_run = true}};
    Simulated_Link link_run{leaving,
                            {.drop_reply = [](const Message& m) { return m.type == Type::Run; }}};
    File_Job job = Job();
    job.run_after = true;
    const Transfer_Result r = Send_File(link_run, job, options);
    EXPECT_EQ(r.outcome, Transfer_Result::Outcome::Run_Unacknowledged);
    EXPECT_TRUE(r.Written());
    EXPECT_FALSE(r.Confirmed());
    EXPECT_EQ(r.Text(), "written and confirmed; the device did not acknowledge the start");
    EXPECT_TRUE(Firmware_Kept(store));
    EXPECT_EQ(store.Runs(), 1);
}

// Loss, duplication and reordering at many seeds: the sender never reports a
// file it did not get into the device, and up to 30 % loss each way it always
// gets it there.
TEST(Sender_Sweep, LossDuplicationAndReorderingNeverFoolTheSender) {
#ifdef VANTOREL_SANITIZED
    constexpr std::uint32_t Seeds = 40;
#else
    constexpr std::uint32_t Seeds = 200;
#endif
    Transfer_Options options;
    for (const int loss : {0, 5, 10, 20, 30, 40}) {
        int failed = 0;
        for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
            std::mt19937 rng(seed * 7919 + static_cast<std::uint32_t>(loss));
            std::vector<std::uint8_t> file(1 + rng() % (64 * 1024));
            for (auto& b : file)
                b = static_cast<std::uint8_t>(rng());
            Memory_Store store{0x5A3, {{1, 0x8000, 128 * 1024}}};
            Receiver receiver{store};
            Simulated_Link::Options path;
            path.loss_to_device = path.loss_to_sender = loss / 100.0;
            path.duplicate = seed % 3 == 0 ? 0.05 : 0;
            path.hold_back = seed % 4 == 0 ? 0.1 : 0;
            path.delay = std::chrono::microseconds(50 + rng() % 20000);
            path.seed = seed;
            Simulated_Link link{receiver, path};
            File_Job job;
            job.data = file;
            job.bank_type = 1;
            job.start_address = 0x8000;
            job.protection = 0x5A3;
            job.read_back = seed % 2 == 0;
            job.run_after = seed % 5 == 0;
            const Transfer_Result r = Send_File(link, job, options);
            const auto held = store.Bank(1);
            const bool kept =
                store.Applied() == 1 && std::equal(file.begin(), file.end(), held.begin());
            if (r.Written()) {
                EXPECT_TRUE(kept) << loss << "% seed " << seed;
            } else {
                EXPECT_NE(r.outcome, Transfer_Result::Outcome::Refused) << r.Text();
            }
            if (loss <= 30) {
                EXPECT_TRUE(r.Confirmed()) << loss << "% seed " << seed << ": " << r.Text();
            }
            failed += r.Written() ? 0 : 1;
        }
        std::printf("%d%% loss: %d of %u transfers gave up\n", loss, failed, Seeds);
    }
}

// A satellite path: the wait follows the round trip, so nothing is sent twice
// without loss and the window stays open; with loss every transfer still ends
// confirmed.
TEST(Sender_Sweep, SatelliteRoundTripsNeitherStallNorFail) {
#ifdef VANTOREL_SANITIZED
    constexpr std::uint32_t Seeds = 4;
#else
    constexpr std::uint32_t Seeds = 16;
#endif
    Transfer_Options options;
    for (const int round_trip_ms : {300, 600, 900}) {
        for (const int loss : {0, 10}) {
            for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
                std::mt19937 rng(seed * 104729 + static_cast<std::uint32_t>(round_trip_ms + loss));
                std::vector<std::uint8_t> file(1 + rng() % (64 * 1024));
                for (auto& b : file)
                    b = static_cast<std::uint8_t>(rng());
                Memory_Store store{0x5A3, {{1, 0x8000, 128 * 1024}}};
                Receiver receiver{store};
                Simulated_Link::Options path;
                path.loss_to_device = path.loss_to_sender = loss / 100.0;
                path.hold_back = seed % 4 == 0 ? 0.1 : 0;
                path.delay = std::chrono::milliseconds(round_trip_ms / 2) +
                             std::chrono::microseconds(rng() % 20000);
                path.seed = seed;
                Simulated_Link link{receiver, path};
                File_Job job;
                job.data = file;
                job.bank_type = 1;
                job.start_address = 0x8000;
                job.protection = 0x5A3;
                job.read_back = seed % 2 == 0;
                const Transfer_Result r = Send_File(link, job, options);
                const std::string name = std::to_string(round_trip_ms) + " ms, " +
                                         std::to_string(loss) + "% loss, seed " +
                                         std::to_string(seed) + ": ";
                EXPECT_TRUE(r.Confirmed()) << name << r.Text();
                EXPECT_TRUE(std::equal(file.begin(), file.end(), store.Bank(1).begin())) << name;
                if (loss == 0 && path.hold_back == 0) {
                    // The Start until its first reply, then every chunk once
                    // (twice with read-back) and the End once.
                    const int chunks = static_cast<int>((file.size() + Max_Chunk - 1) / Max_Chunk);
                    EXPECT_LE(link.sent, 1 + chunks * (job.read_back ? 2 : 1) + 22) << name;
                }
            }
        }
    }
}

// A device that keeps sending stale replies, other sessions' replies and
// noise: the sender takes none of it for an answer, still gets the file
// there, and a device that never answers for real is still given up in time.
TEST(Sender_Sweep, ChattyDeviceNeitherFoolsNorHoldsTheSender) {
#ifdef VANTOREL_SANITIZED
    constexpr std::uint32_t Seeds = 8;
#else
    constexpr std::uint32_t Seeds = 32;
#endif
    Transfer_Options options;
    for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
        std::mt19937 rng(seed * 15485863);
        std::vector<std::uint8_t> file(1 + rng() % (64 * 1024));
        for (auto& b : file)
            b = static_cast<std::uint8_t>(rng());
        Memory_Store store{0x5A3, {{1, 0x8000, 128 * 1024}}};
        Receiver receiver{store};
        Simulated_Link::Options path;
        path.chatter = std::chrono::microseconds(20 + rng() % 500);
        path.loss_to_device = path.loss_to_sender = seed % 2 == 0 ? 0.1 : 0;
        path.delay = std::chrono::microseconds(50 + rng() % 20000);
        path.silent = seed % 4 == 0;
        path.seed = seed;
        Simulated_Link link{receiver, path};
        File_Job job;
        job.data = file;
        job.bank_type = 1;
        job.start_address = 0x8000;
        job.protection = 0x5A3;
        job.read_back = seed % 3 == 0;
        job.run_after = seed % 5 == 0;
        const auto start = link.Now();
        const Transfer_Result r = Send_File(link, job, options);
        const std::string name = "seed " + std::to_string(seed) + ": ";
        if (path.silent) {
            EXPECT_EQ(r.outcome, Transfer_Result::Outcome::No_Answer) << name << r.Text();
            EXPECT_FALSE(r.answered) << name;
            EXPECT_LT(link.Now() - start, 2 * options.no_answer) << name;
            continue;
        }
        EXPECT_TRUE(r.Confirmed()) << name << r.Text();
        EXPECT_EQ(store.Applied(), 1) << name;
        EXPECT_TRUE(std::equal(file.begin(), file.end(), store.Bank(1).begin())) << name;
    }
}

// A file larger than the protocol carries is refused before a datagram goes
// out, at every size up to a chunk beyond the limit (a span near 2^32 bytes
// would wrap the offsets); the largest it carries is sent.
TEST(Sender_Sweep, OversizedJobIsRefusedBeforeAnythingIsSent) {
    const std::vector<std::uint8_t> big(Max_File_Size + Max_Chunk, 0xA5);
    std::mt19937 rng(7);
    std::vector<std::size_t> sizes{Max_File_Size, Max_File_Size + 1, big.size()};
    for (int k = 0; k < 8; ++k)
        sizes.push_back(Max_File_Size + 1 + rng() % Max_Chunk);
    for (const std::size_t size : sizes) {
        Memory_Store store{0x5A3};
        Receiver receiver{store};
        Simulated_Link silent{receiver, {.silent = true}};
        File_Job job;
        job.data = std::span(big).first(size);
        job.protection = 0x5A3;
        const Transfer_Result r = Send_File(silent, job);
        if (size == Max_File_Size) {
            EXPECT_EQ(r.outcome, Transfer_Result::Outcome::No_Answer);
            EXPECT_GT(silent.sent, 0);
            continue;
        }
        EXPECT_EQ(r.outcome, Transfer_Result::Outcome::Too_Large) << size;
        EXPECT_EQ(silent.sent, 0) << size;
        EXPECT_EQ(r.Text(), "the file is larger than the boot protocol carries (16777216 bytes at "
                            "most); nothing was sent");
    }
}

// 512 KiB with read-back at 600 ms round trip: the time is what the device's
// window allows (32 chunks per round trip each way), not the time-outs.
TEST_F(Sender_Test, SatellitePathKeepsTheWindowOpen) {
    Simulated_Link far{receiver, {.delay = 300ms}};
    const auto start = far.Now();
    const Transfer_Result r = Send_File(far, Job(), options);
    const auto took = far.Now() - start;
    EXPECT_TRUE(r.Confirmed()) << r.Text();
    EXPECT_TRUE(Firmware_Kept(store));
    const int chunks = static_cast<int>(firmware.size() / Max_Chunk);
    const auto window_limit = 2 * (chunks / static_cast<int>(Default_Window)) * 600ms;
    EXPECT_LT(took, window_limit * 3 / 2) << std::chrono::duration<double>(took).count() << " s";
    EXPECT_EQ(far.max_in_flight, static_cast<int>(Default_Window));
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

// A device that refuses a file's content says why, and the sender tells it.
TEST_F(Sender_Test, ContentRefusalCarriesItsReason) {
    class Picky_Store : public Memory_Store {
    public:
        using Memory_Store::Memory_Store;
        Verdict Apply(const Session_Info&, std::span<const std::uint8_t>,
                      const Css_Write&) override {
            return {Status::Store_Failed, Reason::Bad_Checksum};
        }
    };
    Picky_Store picky{0x5A3};
    Receiver rx{picky};
    Simulated_Link to_picky{rx, {}};
    const Transfer_Result r = Send_File(to_picky, Job(false), options);
    EXPECT_EQ(r.outcome, Transfer_Result::Outcome::Refused);
    EXPECT_EQ(r.reason, Reason::Bad_Checksum);
    EXPECT_EQ(r.Text(), "the device refused while checking the file: the device could not "
                        "store the file (bad checksum)");
}

} // namespace
} // namespace vantorel::boot
