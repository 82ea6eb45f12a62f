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
    ws.Conf_Name = "left over";
    ws.Upd_Read_Back = false;
    UI_Texts_Table texts;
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
    fs::create_directories(home / "LANGUAGE" / "English.lng"); // not a file
    fs::create_directories(home / "PROJECTS" / "Ship1");
    home.Write("Vantorel.xml", "<Conf_Settings><lastproj><projectname>Ship1</projectname>"
                               "</lastproj></Conf_Settings>");
    Workspace ws;
    UI_Texts_Table texts;
    EXPECT_NE(Start_Workspace(ws, texts, home.path()), "");
    EXPECT_EQ(texts[0], "Begin");
    EXPECT_EQ(ws.Conf_Name, "Ship1");
    EXPECT_EQ(ws.File_ParGen, home / "PROJECTS" / "Ship1" / "ParGen.xml");
}

} // namespace
} // namespace vantorel
