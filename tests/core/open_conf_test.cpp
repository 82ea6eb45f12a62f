/*
 * Tests the helpers behind opening a configuration: listing project folders, finding a name
 * without regard to ASCII case, choosing the entry to preselect, opening or closing a
 * configuration in a Workspace, and offering a free folder name for an archive. The fixture points
 * a Workspace at a temporary home through Set_Working_Folders, which sets Projects_Dir under it.
 */
#include "app/open_conf.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace vantorel;

namespace {

struct Open_Conf_Test : ::testing::Test {
    test::Temp_Dir home;
    Workspace ws;
    void SetUp() override { Set_Working_Folders(ws, home.path()); }
    // std::filesystem::create_directory throws if the parent is missing, so this relies on SetUp
    // having created Projects_Dir.
    void Add_Folder(const std::string& name) { fs::create_directory(ws.Projects_Dir / name); }
};

} // namespace

TEST_F(Open_Conf_Test, ListsFoldersOnlyInAlphabeticalOrder) {
    for (const char* name : {"tug", "Ship1", "alpha", "Bravo", "ship1"})
        Add_Folder(name);
    home.Write("PROJECTS/readme.txt", "x");
    // The sort ignores case, and of two names equal but for case the upper-case one comes first.
    // The plain file readme.txt is not listed.
    EXPECT_EQ(Load_Existing_Configuration(ws.Projects_Dir),
              (std::vector<std::string>{"alpha", "Bravo", "Ship1", "ship1", "tug"}));
}

TEST(Search_Open_Conf, FoldsAsciiLettersOnly) {
    const std::vector<std::string> sl{"Tug", "SHIP1", "\xC3\x89t\xC3\xA9"};
    // Only ASCII letters are folded, so "Ship1" finds "SHIP1". The UTF-8 É and é differ in bytes,
    // so they never match. An empty name finds nothing.
    EXPECT_EQ(Search_Open_Conf(sl, "Ship1"), 1);
    EXPECT_EQ(Search_Open_Conf(sl, "tug"), 0);
    EXPECT_EQ(Search_Open_Conf(sl, "\xC3\xA9t\xC3\xA9"), -1); // é is not folded
    EXPECT_EQ(Search_Open_Conf(sl, ""), -1);
}

TEST_F(Open_Conf_Test, PreselectsTheOpenConfigurationElseTheFirst) {
    const std::vector<std::string> sl{"Tug", "SHIP1"};
    EXPECT_EQ(Preselect_Conf(sl, ws), 0); // nothing open
    ws.Conf_Name = "Ship1";
    ws.Conf_Dir = ws.Projects_Dir / "Ship1";
    // The match comes from Conf_Dir. Pointing it at "Gone" falls back to entry 0 even though
    // Conf_Name still reads Ship1, and an empty list gives -1.
    EXPECT_EQ(Preselect_Conf(sl, ws), 1);
    ws.Conf_Dir = ws.Projects_Dir / "Gone";
    EXPECT_EQ(Preselect_Conf(sl, ws), 0);
    EXPECT_EQ(Preselect_Conf({}, ws), -1);
}

TEST_F(Open_Conf_Test, OpenConfigurationSetsTheFilesOrClosesOnEmptyName) {
    Open_Configuration(ws, "Ship1");
    EXPECT_EQ(ws.Conf_Name, "Ship1");
    EXPECT_EQ(ws.Conf_Dir, ws.Projects_Dir / "Ship1");
    EXPECT_EQ(ws.File_ParGen, ws.Projects_Dir / "Ship1" / "ParGen.xml");
    Open_Configuration(ws, "");
    EXPECT_FALSE(ws.Is_Conf_Open());
    EXPECT_TRUE(ws.Conf_Name.empty());
    // Closing leaves File_ParGen as a bare file name with no folder.
    EXPECT_EQ(ws.File_ParGen, fs::path("ParGen.xml"));
}

// The name offered for an archive whose own name is taken: the first free
// one, whatever the case of those in use; a plain file takes a name too.
TEST_F(Open_Conf_Test, OffersTheFirstFreeName) {
    for (const char* name : {"Harbour", "harbour-2"})
        Add_Folder(name);
    home.Write("PROJECTS/Harbour-3", "a file");
    // Harbour and harbour-2 are taken whatever their case, and Harbour-3 is taken by a file, so
    // the first free name is Harbour-4.
    EXPECT_EQ(Free_Configuration_Name(ws, "Harbour"), "Harbour-4");
    EXPECT_EQ(Free_Configuration_Name(ws, "Tug"), "Tug-2");
    for (int n = 2; n <= 99; ++n)
        Add_Folder("Tug-" + std::to_string(n));
    // Suffixes run from 2 to 99 only. When all of them are taken, the result is an empty name.
    EXPECT_EQ(Free_Configuration_Name(ws, "Tug"), "");
}
