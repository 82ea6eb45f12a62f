/*
 * Drives the command-line tool through its text and workspace commands. texts prints the interface
 * texts as a language file, new creates a configuration and copies the shipped languages, and list
 * names the configurations. Usage errors, version, help and a home taken from the environment each
 * get their exit status checked. Each test uses its own temporary home. Run_Cli is given that home
 * directly, while the environment test starts the program with Run_Program.
 */
#include "app/build_constants.h"
#include "cli_run.h"
#include "text/default_texts.h"
#include "text/ui_texts.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Run_Cli;

TEST(Cli_Texts, PrintsEveryDefaultTextOnceInIndexOrder) {
    test::Temp_Dir home;
    const test::Cli_Result r = Run_Cli(home.path(), {"texts"});
    ASSERT_EQ(r.status, 0) << r.err;
    // One line per default text, so no text is missing, doubled or split over lines.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), static_cast<long>(Default_Text_Count));
    // rfind from position 0 is a starts-with test. Each text is framed by pilcrow characters, so
    // the spaces around STR317's text survive in the file.
    EXPECT_EQ(r.out.rfind("STR0 = \xC2\xB6"
                          "Begin\xC2\xB6\n",
                          0),
              0u);
    EXPECT_NE(r.out.find("\nSTR317 = \xC2\xB6 to \xC2\xB6\n"), std::string::npos);

    // The output is a language file: read over other texts it gives the table back.
    UI_Texts_Table expected;
    expected.Load_Default_Texts();
    UI_Texts_Table back;
    back.Load_Default_Texts();
    // Two keys are first set to other values, so the printed file must overwrite them. A file that
    // skipped either key would leave x or y and fail the comparison.
    back.Read_Lang_Bytes("STR0 = x\nSTR9 = y\n");
    back.Read_Lang_Bytes(r.out);
    for (int i = 0; i < 1600; ++i)
        ASSERT_EQ(back[i], expected[i]) << i;
}

TEST(Cli_Texts, LangOptionAndWorkspaceLanguage) {
    test::Temp_Dir home;
    home.Write("LANGUAGE/Italiano.lng", "STR0 = Inizio\n");
    EXPECT_NE(
        Run_Cli(home.path(), {"texts", "--lang", "Italiano"}).out.find("STR0 = \xC2\xB6Inizio"),
        std::string::npos);
    // Without --lang, the language saved in the workspace settings file picks the file texts
    // reads.
    home.Write("Vantorel.xml", "<Conf_Settings><lastlang><language>Italiano</language></lastlang>"
                               "</Conf_Settings>");
    EXPECT_NE(Run_Cli(home.path(), {"texts"}).out.find("Inizio"), std::string::npos);
}

TEST(Cli_Texts, ShippedLanguagesFromANewEmptyHome) {
    // The shipped languages sit in a LANGUAGE folder beside the tool's executable.
    const fs::path shipped = fs::path(VANTOREL_CLI).parent_path() / "LANGUAGE";
    test::Temp_Dir home;
    for (const char* lang : {"Deutsch", "English", "Español", "Français", "Italiano"}) {
        // Every shipped text of the language, as texts prints it.
        UI_Texts_Table table;
        table.Load_Default_Texts();
        table.Read_Lang_File(shipped / (std::string(lang) + ".lng"));
        const test::Cli_Result r = Run_Cli(home.path(), {"texts", "--lang", lang});
        ASSERT_EQ(r.status, 0) << lang << r.err;
        EXPECT_EQ(r.out, Lang_File_Text(table)) << lang;
    }
    // Printing texts, with or without --lang, must create nothing in the home.
    EXPECT_TRUE(fs::is_empty(home.path())); // only read

    ASSERT_EQ(Run_Cli(home.path(), {"new", "Ship1"}).status, 0);
    // Every language and flag is copied; the list of earlier versions' files is not.
    for (const auto& entry : fs::directory_iterator(shipped)) {
        // Names starting with a dot are not compared. .earlier is the one checked below to stay
        // behind.
        if (!entry.path().filename().string().starts_with('.')) {
            EXPECT_EQ(test::Read_All(home / "LANGUAGE" / entry.path().filename()),
                      test::Read_All(entry.path()))
                << entry.path().filename();
        }
    }
    EXPECT_FALSE(fs::exists(home / "LANGUAGE" / ".earlier"));
}

TEST(Cli_Workspace, NewAndList) {
    test::Temp_Dir home;
    ASSERT_EQ(Run_Cli(home.path(), {"new", "Ship1"}).status, 0);
    ASSERT_EQ(Run_Cli(home.path(), {"new", "Ankara"}).status, 0);
    // new also creates a bin folder inside the project.
    EXPECT_TRUE(fs::is_directory(home / "PROJECTS" / "Ship1" / "bin"));
    // A plain file under PROJECTS is not a configuration. list leaves it out and prints names in
    // name order, not in the order they were created.
    home.Write("PROJECTS/readme.txt", "not a configuration");
    const test::Cli_Result list = Run_Cli(home.path(), {"list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "Ankara\nShip1\n");
}

TEST(Cli_Workspace, NewRefusesWithTheWindowsText) {
    test::Temp_Dir home;
    ASSERT_EQ(Run_Cli(home.path(), {"new", "Ship1"}).status, 0);
    // SHIP1 clashes with the existing Ship1, so the existence check ignores case. The empty name's
    // text differs from the others by its capital P.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"SHIP1", "Error! Name project is not valid because directory already exists"},
        {"a:b", "Error! Name project is not valid"},
        {"..", "Error! Name project is not valid"},
        {"../escape", "Error! Name project is not valid"},
        {"", "Error! Name Project is not valid"},
    };
    for (const auto& c : cases) {
        const test::Cli_Result r = Run_Cli(home.path(), {"new", c.name});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << c.name << ": " << r.err;
        // Each refusal is one line on standard error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A name climbing out with .. must not create a folder beside the home.
    EXPECT_FALSE(fs::exists(home.path().parent_path() / "escape"));
}

TEST(Cli_Usage, UsageErrorsExitTwo) {
    test::Temp_Dir home;
    // No arguments, an unknown command, and new without a name each exit with status 2.
    EXPECT_EQ(Run_Cli(home.path(), {}).status, 2);
    EXPECT_EQ(Run_Cli(home.path(), {"no-such-command"}).status, 2);
    EXPECT_EQ(Run_Cli(home.path(), {"new"}).status, 2);
}

// Version and help answer without a subcommand and without touching the home.
TEST(Cli_Usage, VersionAndHelpExitZero) {
    test::Temp_Dir base;
    // The home path is never created, so touching it would show up as its existence.
    const fs::path home = base / "home";
    const test::Cli_Result version = Run_Cli(home, {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "vantorel-cli " + std::string(build::SW_Version) + "\n");
    const test::Cli_Result help = Run_Cli(home, {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_FALSE(fs::exists(home));
}

TEST(Cli_Usage, HomeFromEnvironment) {
    test::Temp_Dir home;
    // The child started by Run_Program inherits the process environment. The variable is removed
    // right after, so later tests do not see it.
    setenv("VANTOREL_HOME", home.path().c_str(), 1);
    const test::Cli_Result r = test::Run_Program(VANTOREL_CLI, {"new", "FromEnv"});
    unsetenv("VANTOREL_HOME");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(home / "PROJECTS" / "FromEnv"));
}

} // namespace
} // namespace vantorel
