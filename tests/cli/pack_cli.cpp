/*
 * Packs a configuration into an archive, unpacks it under a new name and compares the settings
 * file; unpack prints the new folder's path. Unpacking again without a name targets Ship1, which
 * already exists, and an archive that is not a zip is refused. Both refusals exit 1 with one error
 * line.
 */
#include "cli_run.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Run_Cli;

TEST(Cli_Pack, PackThenUnpackGivesTheSameFiles) {
    test::Temp_Dir home;
    ASSERT_EQ(Run_Cli(home.path(), {"new", "Ship1"}).status, 0);
    home.Write("PROJECTS/Ship1/ParGen.xml", "<ParGen><RS232_ENABLE>1</RS232_ENABLE></ParGen>");
    const std::string archive = (home / "Ship1.vcfg").string();
    const test::Cli_Result pack = Run_Cli(home.path(), {"pack", "Ship1", archive});
    ASSERT_EQ(pack.status, 0) << pack.err;

    const test::Cli_Result unpack = Run_Cli(home.path(), {"unpack", archive, "Ship2"});
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_EQ(unpack.out, (home / "PROJECTS" / "Ship2").string() + "\n");
    EXPECT_EQ(test::Read_All(home / "PROJECTS/Ship2/ParGen.xml"),
              test::Read_All(home / "PROJECTS/Ship1/ParGen.xml"));

    // Refusals in the user's words, exit 1, nothing written.
    const test::Cli_Result again = Run_Cli(home.path(), {"unpack", archive});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "vantorel-cli: Error! Name project is not valid because directory "
                         "already exists: Ship1\n");
    home.Write("junk.vcfg", "not a zip");
    const test::Cli_Result junk = Run_Cli(home.path(), {"unpack", (home / "junk.vcfg").string()});
    EXPECT_EQ(junk.status, 1);
    EXPECT_EQ(junk.err.rfind("vantorel-cli: Error! The archive cannot be read: ", 0), 0u)
        << junk.err;
    // The unreadable archive must not leave a half-made folder named after it.
    EXPECT_FALSE(fs::exists(home / "PROJECTS" / "junk"));
}

} // namespace
} // namespace vantorel
