/*
 * Tests the working folders and configurations kept in a Workspace. Set_Working_Folders creates
 * MASTER, PROJECTS and LANGUAGE below a home folder and fills the Workspace paths, while
 * Find_Working_Folders fills them without creating anything. Add_Shipped_Languages copies language
 * files in without replacing the user's own. Decide_Open_Configuration opens a remembered
 * configuration only when its folder exists under PROJECTS, Set_Files derives the file paths of an
 * open configuration, and Create_Configuration makes a new one or returns a refusal code. Most
 * tests share a fixture whose home is a temporary folder.
 */
#include "app/build_constants.h"
#include "app/language_copies.h"
#include "app/settings_file.h"
#include "app/workspace.h"
#include "case_name.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

class Workspace_Test : public testing::Test {
protected:
    // Folders first, then the build constants: the state every fixture test starts from.
    void SetUp() override {
        Set_Working_Folders(ws, home.path());
        Set_Build_Constants(ws);
    }
    test::Temp_Dir home;
    Workspace ws;
};

// On a fresh home, Read_Setting gives the default address. With no remembered name, no
// configuration is opened.
TEST_F(Workspace_Test, FirstStartCreatesTheWorkingFolders) {
    for (const char* name : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(fs::is_directory(home / name)) << name;
    EXPECT_EQ(ws.Projects_Dir, home / "PROJECTS");
    Read_Setting(ws);
    Decide_Open_Configuration(ws);
    EXPECT_FALSE(ws.Is_Conf_Open());
    EXPECT_EQ(ws.Last_IP, "192.168.2.205");
    EXPECT_EQ(ws.Title_Text, "Tarvex - Configurator SW40352 - NMEA 0183 / Modbus TCP Slave ");
}

// Sets up three conflicts. The user already has an English.lng of their own, Deutsch.bmp in the
// user's folder is a dangling symbolic link, and the shipped Italiano.lng has no write permission.
TEST_F(Workspace_Test, ShippedLanguagesAreAddedWithoutTouchingTheUsersFiles) {
    test::Temp_Dir shipped;
    shipped.Write("Deutsch.lng", "STR0 = Anfang\n");
    shipped.Write("Deutsch.bmp", "BM flag");
    shipped.Write("English.lng", "STR0 = shipped\n");
    shipped.Write("Italiano.lng", "STR0 = Inizio\n");
    fs::permissions(shipped / "Italiano.lng", fs::perms::owner_read | fs::perms::group_read);
    home.Write("LANGUAGE/English.lng", "STR0 = mine\n");
    fs::create_symlink(home / "nowhere", home / "LANGUAGE" / "Deutsch.bmp");

    Add_Shipped_Languages(ws, shipped.path());
    EXPECT_EQ(test::Read_All(home / "LANGUAGE" / "Deutsch.lng"), "STR0 = Anfang\n");
    EXPECT_EQ(test::Read_All(home / "LANGUAGE" / "English.lng"), "STR0 = mine\n");
    // is_symlink looks at the link itself, so this passes only if the dangling link was neither
    // followed nor replaced.
    EXPECT_TRUE(fs::is_symlink(home / "LANGUAGE" / "Deutsch.bmp")); // the user's, kept
    // A read-only shipped file arrives writable, so the options offer it.
    const fs::perms added = fs::status(home / "LANGUAGE" / "Italiano.lng").permissions();
    // owner_write is tested by masking, because permissions holds all the bits together.
    EXPECT_NE(added & fs::perms::owner_write, fs::perms::none);

    // A second start, and a home that is the shipped folder, change nothing.
    home.Write("LANGUAGE/Deutsch.lng", "STR0 = changed\n");
    Add_Shipped_Languages(ws, shipped.path());
    EXPECT_EQ(test::Read_All(home / "LANGUAGE" / "Deutsch.lng"), "STR0 = changed\n");
    // With the LANGUAGE folder itself as the source, each file would be copied onto itself; the
    // content must stay as the user changed it.
    Add_Shipped_Languages(ws, ws.Language_Dir);
    EXPECT_EQ(test::Read_All(home / "LANGUAGE" / "Deutsch.lng"), "STR0 = changed\n");
}

// The home is never created here. Until the home has a LANGUAGE folder of its own, Language_Dir
// points at the shipped folder.
TEST(Workspace_Find, FindingTheFoldersCreatesNothing) {
    test::Temp_Dir base;
    const fs::path fresh = base / "home";
    Workspace ws;
    Find_Working_Folders(ws, fresh, base / "shipped");
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(ws.Projects_Dir, fresh / "PROJECTS");
    EXPECT_EQ(ws.Language_Dir, base / "shipped"); // no LANGUAGE of its own yet

    fs::create_directories(fresh / "LANGUAGE");
    Find_Working_Folders(ws, fresh, base / "shipped");
    EXPECT_EQ(ws.Language_Dir, fresh / "LANGUAGE");
}

// A missing folder also clears Conf_Name, so a stale name is not saved again.
TEST_F(Workspace_Test, RememberedConfigurationOpensOnlyWhenItsFolderExists) {
    ws.Conf_Name = "Ship1";
    Decide_Open_Configuration(ws);
    EXPECT_FALSE(ws.Is_Conf_Open());
    EXPECT_EQ(ws.Conf_Name, ""); // the next save writes an empty name

    fs::create_directory(home / "PROJECTS" / "Ship1");
    ws.Conf_Name = "Ship1";
    Decide_Open_Configuration(ws);
    EXPECT_EQ(ws.Conf_Dir, home / "PROJECTS" / "Ship1");
}

// ".." names the parent of PROJECTS, which exists, so the name itself must be refused.
TEST_F(Workspace_Test, RememberedNameCannotLeaveProjects) {
    ws.Conf_Name = "..";
    Decide_Open_Configuration(ws);
    EXPECT_FALSE(ws.Is_Conf_Open());
}

// Each of the four files sits directly in Conf_Dir, the only field set before the call.
TEST_F(Workspace_Test, SetFilesDerivesTheFourPaths) {
    ws.Conf_Dir = home / "PROJECTS" / "Ship1";
    Set_Files(ws);
    EXPECT_EQ(ws.File_ParGen, ws.Conf_Dir / "ParGen.xml");
    EXPECT_EQ(ws.File_NMEA_Access, ws.Conf_Dir / "NMEA_0183_Set_Access.xml");
    EXPECT_EQ(ws.File_MQTT_Topic, ws.Conf_Dir / "MQTT_Set_Topic.xml");
    EXPECT_EQ(ws.File_EtherCAT, ws.Conf_Dir / "EtherCAT_Slave.xml");
}

// 0 means success. The bin subfolder is made with the configuration folder, and the new
// configuration is opened with its files derived as Set_Files does.
TEST_F(Workspace_Test, CreateMakesFolderAndBinAndOpensIt) {
    ASSERT_EQ(Create_Configuration(ws, "Ship1"), 0);
    EXPECT_TRUE(fs::is_directory(home / "PROJECTS" / "Ship1" / "bin"));
    EXPECT_EQ(ws.Conf_Name, "Ship1");
    EXPECT_EQ(ws.File_ParGen, home / "PROJECTS" / "Ship1" / "ParGen.xml");
}

struct Refusal_Case {
    const char* name;
    int text;
};

// Each case starts from a fresh home with one configuration, Ship1, open.
class Create_Refusal : public testing::TestWithParam<Refusal_Case> {};

// A refusal must leave the open name and the PROJECTS listing (still one entry) unchanged. The
// check for home/x catches "../x" leaving PROJECTS.
TEST_P(Create_Refusal, IsRefusedWithItsText) {
    test::Temp_Dir home;
    Workspace ws;
    Set_Working_Folders(ws, home.path());
    ASSERT_EQ(Create_Configuration(ws, "Ship1"), 0);
    const Workspace before = ws;
    EXPECT_EQ(Create_Configuration(ws, GetParam().name), GetParam().text) << GetParam().name;
    EXPECT_EQ(ws.Conf_Name, before.Conf_Name);
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "PROJECTS"), fs::directory_iterator()),
              1);
    EXPECT_FALSE(fs::exists(home / "x"));
}

// The codes as the cases give them: 107 for an empty name, 106 for a name an existing
// configuration already has in any letter case, and 105 for a name that cannot be a folder name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Create_Refusal,
    testing::Values(Refusal_Case{"", 107}, Refusal_Case{"Ship1", 106}, Refusal_Case{"SHIP1", 106},
                    Refusal_Case{"a:b", 105}, Refusal_Case{"why?", 105}, Refusal_Case{"..", 105},
                    Refusal_Case{".", 105}, Refusal_Case{"../x", 105}, Refusal_Case{"a/b", 105},
                    Refusal_Case{"a\\b", 105}, Refusal_Case{"a<b>", 105}, Refusal_Case{"a|b", 105},
                    Refusal_Case{"a*", 105}, Refusal_Case{"a\"b", 105},
                    Refusal_Case{"tab\there", 105},
                    // Names Windows would change or refuse.
                    Refusal_Case{"Ship2.", 105}, Refusal_Case{"Ship2 ", 105},
                    Refusal_Case{"  ", 105}, Refusal_Case{"CON", 105}, Refusal_Case{"con.txt", 105},
                    Refusal_Case{"Nul", 105}, Refusal_Case{"AUX.a.b", 105},
                    Refusal_Case{"prn", 105}, Refusal_Case{"COM1", 105},
                    Refusal_Case{"lpt9.cfg", 105}, Refusal_Case{"NUL .txt", 105}),
    [](const auto& info) { return test::Case_Name(info.index, info.param.name); });

// Each name is tried on a copy of the fixture's Workspace, so an earlier success that opened its
// configuration does not affect the next try.
TEST_F(Workspace_Test, NamesNearTheReservedOnesAndInnerBlanksAreTakenAsTyped) {
    for (const char* name : {" Ship 2", "CONSOLE", "COM10", "LPT0", "Aux1", "a.b", "Nul_1"}) {
        Workspace fresh = ws;
        EXPECT_EQ(Create_Configuration(fresh, name), 0) << name;
        EXPECT_TRUE(fs::is_directory(home / "PROJECTS" / name)) << name;
    }
}

// A plain file is not a configuration, so its name gives 105 rather than 106. The other letter
// case of that name is refused too, since a case-insensitive file system can hold only one of the
// two.
TEST_F(Workspace_Test, PlainFileOfTheNameIsNoConfigurationButBlocksTheName) {
    home.Write("PROJECTS/Notes", "not a folder");
    EXPECT_EQ(Create_Configuration(ws, "Notes"), 105);
    EXPECT_EQ(Create_Configuration(ws, "NOTES"), 105); // Windows could not hold both
    EXPECT_FALSE(ws.Is_Conf_Open());
    ASSERT_EQ(Create_Configuration(ws, "Ship1"), 0);
    EXPECT_EQ(Create_Configuration(ws, "ship1"), 106); // an existing folder
}

} // namespace
} // namespace vantorel
