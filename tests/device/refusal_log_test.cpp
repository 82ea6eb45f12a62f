#include "refusal_log.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace vantorel::emu {
namespace {

// What was written to the file since the last look.
class Captured {
public:
    Captured() : file_(std::tmpfile()) {}
    ~Captured() { std::fclose(file_); }
    std::FILE* File() const { return file_; }
    std::string Take() {
        std::string text;
        std::fseek(file_, static_cast<long>(read_), SEEK_SET);
        for (int c; (c = std::fgetc(file_)) != EOF; ++read_)
            text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* file_;
    std::size_t read_ = 0;
};

// The first refusal in full, then a count per period while they go on, and
// the first in full again after a quiet period.
TEST(RefusalLog, FirstInFullThenACountPerPeriod) {
    Captured out;
    Refusal_Log log(out.File());
    EXPECT_TRUE(log.Refused("boot: session 1 refused, x"));
    EXPECT_EQ(out.Take(), "boot: session 1 refused, x\n");
    for (int s = 2; s <= 4; ++s)
        EXPECT_FALSE(log.Refused("boot: session " + std::to_string(s) + " refused, x"));
    EXPECT_EQ(out.Take(), "");
    EXPECT_TRUE(log.Period_Ended());
    EXPECT_EQ(out.Take(),
              "boot: 3 more refused in the last minute, the last: boot: session 4 refused, x\n");
    EXPECT_FALSE(log.Refused("boot: session 5 refused, x"));
    EXPECT_TRUE(log.Period_Ended());
    EXPECT_NE(out.Take().find("boot: 1 more refused"), std::string::npos);
    EXPECT_FALSE(log.Period_Ended()); // a quiet period
    EXPECT_EQ(out.Take(), "");
    EXPECT_TRUE(log.Refused("boot: session 6 refused, x"));
    EXPECT_EQ(out.Take(), "boot: session 6 refused, x\n");
}

} // namespace
} // namespace vantorel::emu
