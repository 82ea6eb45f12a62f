/*
 * Checks the diff command's exit codes: 0 with no output when the configuration matches the
 * folder, and 1 with one line per changed key plus one per changed image field. When either side
 * cannot be read, the code is 2.
 */
#include "cli_run.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::Run_Cli;

TEST(Cli_Diff, ExitZeroWhenEqualOneWhenDifferentTwoWhenNotComparable) {
    test::Temp_Dir home;
    ASSERT_EQ(Run_Cli(home.path(), {"new", "Ship1"}).status, 0);
    home.Write("PROJECTS/Ship1/ParGen.xml", "<ParGen><RS232_ENABLE>1</RS232_ENABLE></ParGen>");
    home.Write("copy/ParGen.xml", "<ParGen><RS232_ENABLE>1</RS232_ENABLE></ParGen>");
    const std::string folder = (home / "copy").string();

    const test::Cli_Result equal = Run_Cli(home.path(), {"diff", "Ship1", folder});
    EXPECT_EQ(equal.status, 0) << equal.err;
    EXPECT_EQ(equal.out, "");

    home.Write("copy/ParGen.xml", "<ParGen><RS232_ENABLE>0</RS232_ENABLE></ParGen>");
    const test::Cli_Result differ = Run_Cli(home.path(), {"diff", "Ship1", folder});
    EXPECT_EQ(differ.status, 1);
    // The key, and what it changes in the image: a line that is off keeps the
    // device's defaults.
    EXPECT_EQ(differ.out, "ParGen.xml: RS232_ENABLE \"1\" -> \"0\"\n"
                          "bank.bin: rs232_baud 4800 -> 9600\n"
                          "bank.bin: rs232_stop_bits 1 -> 0\n"
                          "bank.bin: channel_mask 1 -> 0\n");
    // The count on stderr covers both kinds of line: one key plus three image fields make 4.
    EXPECT_EQ(differ.err, "vantorel-cli: 4 differences\n");

    // A folder that does not exist and a copy that no longer parses both leave the two sides not
    // comparable.
    EXPECT_EQ(Run_Cli(home.path(), {"diff", "Ship1", "Nope"}).status, 2);
    home.Write("copy/ParGen.xml", "<ParGen");
    EXPECT_EQ(Run_Cli(home.path(), {"diff", "Ship1", folder}).status, 2);
}

} // namespace
} // namespace vantorel
