// One fault of an image file, one message: dump-bank and the emulator refuse
// a bad file in the same words.
#ifdef VANTOREL_DEVICE
#include "cli_run.h"
#include "image/image_check.h"
#include "test_image.h"

#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Copies the image's bytes into a string, the form Check_Image and Write take.
std::string Bytes_Of(const bank::Image& image) {
    return {reinterpret_cast<const char*>(image.data()), image.size()};
}

// The image with a field changed and its checksum made right again.
std::string With_Rule_Count(std::uint32_t count) {
    bank::Image image = Make_Image({{"MWV", 0, 0}});
    // Writes four bytes at the rule count offset. The checksum is recomputed afterwards so that
    // only the count is at fault.
    Put(image, bank::Rule_Count, count, 4);
    Put(image, bank::Checksum, bank::Compute_Checksum(image.data()), 4);
    return Bytes_Of(image);
}

TEST(BadImage, DumpBankAndTheEmulatorSayTheSame) {
    Temp_Dir dir;
    const std::string good = Bytes_Of(Make_Image({{"MWV", 0, 0}}));
    std::string bad_sum = good;
    // Flipping one bit keeps the length right, so only the checksum check can refuse the file.
    bad_sum[100] ^= 1;
    // Each file comes with the text its refusal must contain. The sizes 100 and 10000 fall on
    // either side of 3584, and 129 is one past the 128 slots.
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    } const cases[] = {
        {"short.bin", good.substr(0, 100), "the image has 100 bytes, not 3584"},
        {"long.bin", std::string(10000, '\0'), "the image has 10000 bytes, not 3584"},
        {"sum.bin", bad_sum, "the image's checksum is wrong"},
        {"count.bin", With_Rule_Count(129), "the image's rule count 129 is beyond its 128 slots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.Write(c.name, c.bytes);
        EXPECT_NE(bank::Check_Image(c.bytes).error.find(c.message), std::string::npos);
        const auto dump = Run_Program(VANTOREL_CLI, {"dump-bank", file.string()});
        const auto device = Run_Program(VANTOREL_DEVICE, {file.string(), "--port", "0"});
        EXPECT_EQ(dump.status, 1);
        EXPECT_EQ(device.status, 1);
        // Drops everything up to the first ": ", the prefix where the two programs may differ, so
        // the rest must match word for word.
        const auto line = [](const std::string& err) { return err.substr(err.find(": ") + 2); };
        EXPECT_EQ(line(dump.err), line(device.err));
        EXPECT_NE(dump.err.find(file.string() + ": " + c.message), std::string::npos) << dump.err;
    }
    // 128 is the highest count accepted, by the check and by dump-bank alike.
    const auto file = dir.Write("count-128.bin", With_Rule_Count(128));
    EXPECT_TRUE(bank::Check_Image(With_Rule_Count(128)).image);
    EXPECT_EQ(Run_Program(VANTOREL_CLI, {"dump-bank", file.string()}).status, 0);
}

} // namespace
} // namespace vantorel::test
#endif
