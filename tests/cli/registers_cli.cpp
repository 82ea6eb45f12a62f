/*
 * Runs the registers subcommand against a copied register-map sample and compares each output with
 * a golden file, to check how the output format is chosen. The two configuration files are written
 * into a temporary home first. Each case then builds its arguments, runs the tool, and reads
 * either standard output or the file it wrote.
 */
#include "cli_run.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The format follows --format, else the extension of -o, else CSV.
TEST(Cli_Registers, FormatByOptionThenByExtension) {
    test::Temp_Dir home;
    const fs::path data = fs::path(VANTOREL_TEST_DATA_DIR) / "register-map";
    for (const char* file : {"ParGen.xml", "NMEA_0183_Set_Access.xml"})
        home.Write(std::string("PROJECTS/Ship1/") + file, test::Read_All(data / file));
    struct Case {
        std::vector<std::string> args;
        const char* output; // "" for standard output
        const char* golden;
    };
    // map.HTML matching expected.html shows the extension is compared without regard to case.
    // map.txt falls back to CSV because txt is not a known extension.
    const Case cases[] = {
        {{}, "", "expected.csv"},
        {{"--format", "JSON"}, "", "expected.json"},
        {{"-o", "map.md"}, "map.md", "expected.md"},
        {{"-o", "map.HTML"}, "map.HTML", "expected.html"},
        {{"-o", "map.txt"}, "map.txt", "expected.csv"},
        {{"--format", "md", "-o", "map.html"}, "map.html", "expected.md"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"registers", "Ship1"};
        for (std::string arg : c.args)
            args.push_back(arg.starts_with("map.") ? (home / arg).string() : arg);
        const test::Cli_Result r = test::Run_Cli(home.path(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        // An empty output string means the map went to standard output.
        const std::string written = *c.output ? test::Read_All(home / c.output) : r.out;
        EXPECT_EQ(written, test::Read_All(data / c.golden)) << c.golden << " " << c.output;
    }
    // An unknown format name is a usage error, so the exit status is 2 rather than 1.
    EXPECT_EQ(test::Run_Cli(home.path(), {"registers", "Ship1", "--format", "pdf"}).status, 2);
}

} // namespace
} // namespace vantorel
