// Names that are no configuration name and files that are no regular file end
// each command at once with one line on stderr and exit status 1, and nothing
// is written.
#include "cli_run.h"
#include "special_files.h"

#include <gtest/gtest.h>
#include <map>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Run_Cli;

// Far above what a refusal takes; only there so that a hang fails the test.
constexpr auto Hang_Limit = 5s;

// Every entry below the folder with its type and size, links not followed.
std::map<std::string, std::pair<fs::file_type, std::uintmax_t>> Tree(const fs::path& dir) {
    std::map<std::string, std::pair<fs::file_type, std::uintmax_t>> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const fs::file_type type = e.symlink_status().type();
        tree[e.path().string()] = {type, type == fs::file_type::regular ? e.file_size() : 0};
    }
    return tree;
}

void Expect_One_Line_Refusal(const test::Cli_Result& r, const std::string& what,
                             const std::string& label) {
    EXPECT_FALSE(r.killed) << label << " hung";
    EXPECT_EQ(r.status, 1) << label << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << label << "\n" << r.err;
    EXPECT_NE(r.err.find(what), std::string::npos) << label << "\n" << r.err;
}

class Cli_Refusals : public testing::Test {
protected:
    // Removes what Make_Special made below the home, and never anything else
    // (a device case names /dev/zero itself).
    void Remove_Made(const fs::path& file) const {
        if (file.parent_path().string().rfind(home.path().string(), 0) != 0)
            return;
        std::error_code ec;
        fs::remove_all(file, ec);
        fs::remove(file.string() + ".fifo", ec);
    }

    void SetUp() override {
        ASSERT_EQ(Run_Cli(home.path(), {"new", "a"}).status, 0);
        ASSERT_EQ(Run_Cli(home.path(), {"new", "Ship1"}).status, 0);
    }
    test::Temp_Dir home;
};

TEST_F(Cli_Refusals, NamesThatAreNoConfigurationName) {
    const auto before = Tree(home.path());
    const std::string out_csv = (home / "map.csv").string();
    const std::string out_xml = (home / "esi.xml").string();
    for (const char* name : {".", "..", "a/..", "./", "CON", "nul.txt", "a:b", "a\\b", "/"}) {
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"compile", name},
                                                   {"check", name},
                                                   {"map", name, out_csv},
                                                   {"esi", name, out_xml}}) {
            const test::Cli_Result r = Run_Cli(home.path(), args, Hang_Limit);
            Expect_One_Line_Refusal(r, "Error! Name project is not valid", args[0] + " " + name);
        }
    }
    EXPECT_EQ(Tree(home.path()), before);
}

TEST_F(Cli_Refusals, SpecialFilesInPlaceOfAFile) {
    for (const test::Special_Case& c : test::Special_Cases()) {
        // The home's own files can only be links to a device.
        const bool in_home = c.kind != test::Special::Device;
        const struct {
            const char* file; // below the home; empty: the command's argument
            std::vector<std::string> args;
        } targets[] = {
            {"PROJECTS/Ship1/ParGen.xml", {"compile", "Ship1"}},
            {"PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
             {"map", "Ship1", (home / "m.csv").string()}},
            {"LANGUAGE/English.lng", {"texts"}},
            {"", {"dump-bank"}},
        };
        for (const auto& t : targets) {
            if (*t.file != '\0' && !in_home)
                continue;
            std::vector<std::string> args = t.args;
            const fs::path file =
                test::Make_Special(c.kind, *t.file != '\0' ? home / t.file : home / "bank.bin");
            if (*t.file == '\0')
                args.push_back(file.string());
            const auto before = Tree(home.path());
            const std::string label = std::string(c.label) + " as " + file.string();
            Expect_One_Line_Refusal(Run_Cli(home.path(), args, Hang_Limit), c.reason, label);
            EXPECT_EQ(Tree(home.path()), before) << label;
            Remove_Made(file);
        }
    }
}

TEST_F(Cli_Refusals, ASpecialSettingsFileCountsAsMissing) {
    for (const test::Special_Case& c : test::Special_Cases()) {
        if (c.kind == test::Special::Device)
            continue;
        const fs::path file = test::Make_Special(c.kind, home / "Vantorel.xml");
        const test::Cli_Result r = Run_Cli(home.path(), {"list"}, Hang_Limit);
        EXPECT_FALSE(r.killed) << c.label;
        EXPECT_EQ(r.status, 0) << c.label << "\n" << r.err;
        EXPECT_EQ(r.out, "Ship1\na\n") << c.label;
        Remove_Made(file);
    }
}

TEST_F(Cli_Refusals, CommandsThatOnlyReadCreateNoFolder) {
    test::Temp_Dir base;
    const fs::path fresh = base / "new-home";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"catalogue"}, {"texts"}, {"texts", "--lang", "Deutsch"}, {"list"}, {"check", "x"}}) {
        Run_Cli(fresh, args, Hang_Limit);
        EXPECT_FALSE(fs::exists(fresh)) << args[0];
    }
    // A path that names a configuration folder gets its image there and nowhere else.
    ASSERT_EQ(
        Run_Cli(fresh, {"compile", (home / "PROJECTS" / "a").string() + "/"}, Hang_Limit).status,
        0);
    EXPECT_TRUE(fs::exists(home / "PROJECTS" / "a" / "bin" / "bank.bin"));
    EXPECT_FALSE(fs::exists(fresh));
}

} // namespace
} // namespace vantorel
