/*
 * Tests the settings file. Parse_Setting turns XML text into Setting_Values, Save_Setting writes
 * Vantorel.xml into Exe_Dir with a fixed layout, and Read_Setting loads that file into a
 * Workspace. Values that are missing or unreadable fall back to fixed defaults, a flag is true
 * only for the exact text "1", and saving into a folder that does not exist throws File_Error.
 */
#include "app/build_constants.h"
#include "app/settings_file.h"
#include "temp_dir.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Every value differs from its default, so each one can be seen to be read;
// enable_jump_field_tables is 0 to show a flag staying false.
constexpr const char* Full_File = R"(<Conf_Settings>
  <lastproj><projectname>Ship1</projectname></lastproj>
  <lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>
  <lastlang><language>Italiano</language></lastlang>
  <lastinternet>
    <enable_internet>1</enable_internet>
    <enable_update>1</enable_update>
    <enable_jump_field_tables>0</enable_jump_field_tables>
    <Double_Click_Auto_Size>1</Double_Click_Auto_Size>
  </lastinternet>
</Conf_Settings>)";

TEST(Settings, ReadsEveryValue) {
    const Setting_Values v = Parse_Setting(Full_File);
    EXPECT_EQ(v.Conf_Name, "Ship1");
    EXPECT_EQ(v.Last_IP, "10.0.0.7");
    EXPECT_EQ(v.Lang_Name, "Italiano");
    EXPECT_TRUE(v.Enable_Internet);
    EXPECT_TRUE(v.Enable_Update);
    EXPECT_FALSE(v.Enable_Jump_Field);
    EXPECT_TRUE(v.Enable_Auto_Size);
}

struct Defaults_Case {
    const char* name;
    const char* xml;
};

class Settings_Defaults : public testing::TestWithParam<Defaults_Case> {};

// Files that give every default: missing, empty, broken, or whose first node
// is not the root element.
TEST_P(Settings_Defaults, GiveEveryDefault) {
    const Setting_Values v = Parse_Setting(GetParam().xml);
    EXPECT_EQ(v.Conf_Name, "");
    EXPECT_EQ(v.Last_IP, "192.168.2.205");
    EXPECT_EQ(v.Lang_Name, "English");
    EXPECT_FALSE(v.Enable_Internet || v.Enable_Update || v.Enable_Jump_Field || v.Enable_Auto_Size);
}

// The Declaration, Comment and Doctype cases hold values yet still give the defaults, because
// another node comes before the root element; Broken stops after two opening tags.
INSTANTIATE_TEST_SUITE_P(
    Cases, Settings_Defaults,
    testing::Values(Defaults_Case{"Empty", ""},
                    Defaults_Case{"Broken", "<Conf_Settings><lastproj>"},
                    Defaults_Case{"Declaration",
                                  "<?xml version=\"1.0\"?><Conf_Settings><lastproj><projectname>S"
                                  "</projectname></lastproj></Conf_Settings>"},
                    Defaults_Case{"Comment", "<!-- x --><Conf_Settings><lastlang><language>Deutsch"
                                             "</language></lastlang></Conf_Settings>"},
                    Defaults_Case{"Doctype",
                                  "<!DOCTYPE Conf_Settings><Conf_Settings><lastlang><language>"
                                  "Deutsch</language></lastlang></Conf_Settings>"},
                    Defaults_Case{"OtherRoot", "<Other/>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Any root name is accepted; only the child element names are matched.
TEST(Settings, RootNameIsNotChecked) {
    EXPECT_EQ(Parse_Setting("<X><lastlang><language>Deutsch</language></lastlang></X>").Lang_Name,
              "Deutsch");
}

TEST(Settings, EachValueByItself) {
    // An empty ipaddress gives an empty Last_IP rather than the default, while an empty lastlang,
    // which has no language child, gives English.
    const Setting_Values v = Parse_Setting(
        "<Conf_Settings><lastipadd><ipaddress></ipaddress></lastipadd>"
        "<lastlang/><lastinternet><enable_update>1</enable_update></lastinternet></Conf_Settings>");
    EXPECT_EQ(v.Last_IP, "");          // present but empty stays empty
    EXPECT_EQ(v.Lang_Name, "English"); // missing child
    EXPECT_FALSE(v.Enable_Internet);
    EXPECT_TRUE(v.Enable_Update);
}

TEST(Settings, OnlyExactOneIsTrue) {
    // There is no trimming and no number parsing: " 1", "01" and "true" all read as false.
    for (const char* text : {"true", "01", " 1", "1 ", "yes", ""}) {
        const std::string xml = std::string("<r><lastinternet><enable_internet>") + text +
                                "</enable_internet></lastinternet></r>";
        EXPECT_FALSE(Parse_Setting(xml).Enable_Internet) << '"' << text << '"';
    }
}

TEST(Settings, TimerNeedsBothInternetFlags) {
    Workspace ws;
    ws.Enable_Internet = true;
    ws.Enable_Update = false;
    // Enable_Internet alone does not turn the timer on; Enable_Update must be true as well.
    EXPECT_FALSE(ws.Update_Timer_Enabled());
    ws.Enable_Update = true;
    EXPECT_TRUE(ws.Update_Timer_Enabled());
}

TEST(Settings, WritesExactlyTheDocumentAndReadsItBack) {
    test::Temp_Dir dir;
    Workspace ws;
    ws.Exe_Dir = dir.path();
    // "&", "<" and ">" are written as entities, and the UTF-8 "ç" is written as its raw bytes.
    // Enable_Update and Enable_Jump_Field are never set, so they are written as 0.
    ws.Conf_Name = "Ship & <1>";
    ws.Last_IP = "192.168.2.205";
    ws.Lang_Name = "Fran\xC3\xA7"
                   "ais";
    ws.Enable_Internet = true;
    ws.Enable_Auto_Size = true;
    Save_Setting(ws);
    const std::string text = test::Read_All(dir / "Vantorel.xml");
    EXPECT_EQ(text,
              "<Conf_Settings>\n"
              "  <lastproj>\n    <projectname>Ship &amp; &lt;1&gt;</projectname>\n  </lastproj>\n"
              "  <lastipadd>\n    <ipaddress>192.168.2.205</ipaddress>\n  </lastipadd>\n"
              "  <lastlang>\n    <language>Fran\xC3\xA7"
              "ais</language>\n  </lastlang>\n"
              "  <lastinternet>\n"
              "    <enable_internet>1</enable_internet>\n"
              "    <enable_update>0</enable_update>\n"
              "    <enable_jump_field_tables>0</enable_jump_field_tables>\n"
              "    <Double_Click_Auto_Size>1</Double_Click_Auto_Size>\n"
              "  </lastinternet>\n"
              "</Conf_Settings>\n");

    Workspace back;
    back.Exe_Dir = dir.path();
    // Read_Setting finds the file through Exe_Dir alone, the same way Save_Setting wrote it.
    Read_Setting(back);
    EXPECT_EQ(back.Conf_Name, ws.Conf_Name);
    EXPECT_EQ(back.Lang_Name, ws.Lang_Name);
    EXPECT_TRUE(back.Enable_Internet);
    EXPECT_FALSE(back.Enable_Update);
    EXPECT_TRUE(back.Enable_Auto_Size);
}

TEST(Settings, UnwritableFileIsReported) {
    test::Temp_Dir dir;
    Workspace ws;
    // The folder is not created; the save throws File_Error instead.
    ws.Exe_Dir = dir / "no-such-folder";
    EXPECT_THROW(Save_Setting(ws), File_Error);
}

} // namespace
} // namespace vantorel
