/*
 * Exercises Start_Workspace, which readies a home folder, reads the saved settings into a
 * Workspace, sets the working folders and loads the language texts. It returns an empty string on
 * success and a message otherwise. The tests cover an empty home, a remembered configuration and
 * language, an unreadable language file, a new home that gains the shipped languages, and a
 * read-only start. Settings come from Save_Setting or from a hand-written Vantorel.xml. Each test
 * uses its own Temp_Dir.
 */
#include "app/lang_list.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

TEST(Start_Workspace, FirstStartInAnEmptyFolder) {
    test::Temp_Dir home;
    Workspace ws;
    // These leftover values must not survive: the start empties Conf_Name and sets Upd_Read_Back
    // back to true.
    ws.Conf_Name = "left over";
    ws.Upd_Read_Back = false;
    UI_Texts_Table texts;
    // An empty return means there was nothing to report.
    EXPECT_EQ(Start_Workspace(ws, texts, home.path()), "");
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(fs::is_directory(home / folder)) << folder;
    EXPECT_EQ(ws.SW_Code, "SW40352");
    EXPECT_EQ(ws.Last_IP, "192.168.2.205");
    EXPECT_EQ(ws.Lang_Name, "English");
    EXPECT_TRUE(ws.Upd_Read_Back);
    EXPECT_FALSE(ws.Is_Conf_Open());
    EXPECT_EQ(ws.Conf_Name, "");
    EXPECT_EQ(ws.File_ParGen, fs::path("ParGen.xml"));
    EXPECT_EQ(texts[0], "Begin");
}

TEST(Start_Workspace, OpensTheRememberedConfigurationInItsLanguage) {
    test::Temp_Dir home;
    home.Write("LANGUAGE/Deutsch.lng", "STR0 = Anfang\n");
    fs::create_directories(home / "PROJECTS" / "Ship1");
    Workspace saved;
    // Pointing saved at home makes Save_Setting write the settings where Start_Workspace will read
    // them.
    Set_Working_Folders(saved, home.path());
    saved.Conf_Name = "Ship1";
    saved.Lang_Name = "Deutsch";
    saved.Enable_Jump_Field = true;
    Save_Setting(saved);

    Workspace ws;
    UI_Texts_Table texts;
    EXPECT_EQ(Start_Workspace(ws, texts, home.path()), "");
    EXPECT_EQ(ws.Conf_Dir, home / "PROJECTS" / "Ship1");
    EXPECT_EQ(ws.File_NMEA_Access, home / "PROJECTS" / "Ship1" / "NMEA_0183_Set_Access.xml");
    EXPECT_EQ(ws.Lang_Name, "Deutsch");
    EXPECT_TRUE(ws.Enable_Jump_Field);
    EXPECT_EQ(texts[0], "Anfang");
}

TEST(Start_Workspace, UnreadableLanguageIsReportedAndTheRestStillStarts) {
    test::Temp_Dir home;
    // A folder named English.lng cannot be read as a language file. The start must still report
    // it, keep the built-in texts and open Ship1.
    fs::create_directories(home / "LANGUAGE" / "English.lng"); // not a file
    fs::create_directories(home / "PROJECTS" / "Ship1");
    home.Write("Vantorel.xml", "<Conf_Settings><lastproj><projectname>Ship1</projectname>"
                               "</lastproj></Conf_Settings>");
    Workspace ws;
    UI_Texts_Table texts;
    EXPECT_NE(Start_Workspace(ws, texts, home.path()), "");
    EXPECT_EQ(texts[0], "Begin");
    EXPECT_EQ(ws.Conf_Name, "Ship1");
    // With a configuration open, file paths lie inside its folder, unlike the bare "ParGen.xml" of
    // the first test.
    EXPECT_EQ(ws.File_ParGen, home / "PROJECTS" / "Ship1" / "ParGen.xml");
}

// The languages the program ships, as the build lays them beside the programs.
const fs::path Shipped = fs::path(VANTOREL_SOURCE_DIR) / "resources" / "LANGUAGE";

TEST(Start_Workspace, ANewHomeOffersTheShippedLanguages) {
    test::Temp_Dir base;
    const fs::path home = base / "new" / "home"; // not there yet
    base.Write("new/home/Vantorel.xml",
               "<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>");
    base.Write("new/home/LANGUAGE/Deutsch.lng", "STR0 = Mein Anfang\n");
    Workspace ws;
    UI_Texts_Table texts;
    EXPECT_EQ(Start_Workspace(ws, texts, home, Shipped), "");
    // The user's Deutsch.lng is listed along with the four other shipped files, in sorted order.
    EXPECT_EQ(Create_Lang_List(ws.Language_Dir),
              (std::vector<std::string>{"Deutsch.lng", "English.lng", "Español.lng", "Français.lng",
                                        "Italiano.lng"}));
    EXPECT_TRUE(fs::exists(home / "LANGUAGE" / "Italiano.bmp"));
    EXPECT_EQ(ws.Lang_Name, "Italiano");
    // Italiano came from the settings file, so its added .lng was read.
    EXPECT_NE(texts[0], "Begin"); // read from the added Italiano.lng

    // The user's own file stays, and the next start reads it.
    ws.Lang_Name = "Deutsch";
    Save_Setting(ws);
    EXPECT_EQ(Start_Workspace(ws, texts, home, Shipped), "");
    // The second start must keep the user's Deutsch.lng and not replace it with the shipped one.
    EXPECT_EQ(texts[0], "Mein Anfang");
}

TEST(Start_Workspace, ReadOnlyCreatesNothingAndReadsTheShippedLanguages) {
    test::Temp_Dir base;
    const fs::path home = base / "home";
    base.Write("home/Vantorel.xml",
               "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
    Workspace ws;
    UI_Texts_Table texts;
    EXPECT_EQ(Start_Workspace(ws, texts, home, Shipped, Folder_Use::Read_Only), "");
    // In read-only use, the shipped folder itself serves as Language_Dir.
    EXPECT_EQ(ws.Language_Dir, Shipped);
    EXPECT_EQ(ws.Lang_Name, "Deutsch");
    EXPECT_NE(texts[0], "Begin");
    std::vector<fs::path> entries(fs::directory_iterator(home), fs::directory_iterator{});
    // Only the settings file is left in home, so the start created no folders or files there.
    EXPECT_EQ(entries, std::vector<fs::path>{home / "Vantorel.xml"});
}

} // namespace
} // namespace vantorel
