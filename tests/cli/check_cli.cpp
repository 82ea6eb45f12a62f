/*
 * Runs the check command on a configuration in a temporary workspace and compares its stdout line
 * by line. For each file, check prints its warning lines and then either OK or the file's first
 * error, each line prefixed with the file name. Warnings leave exit status 0, while an error gives
 * 1. The fixture starts with only a bin folder, and each test writes the files it needs through
 * Write before calling Check.
 */
#include "cli_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::Run_Cli;
using testing::HasSubstr;

class Check_Cli : public testing::Test {
protected:
    // Only bin exists at first; with no settings or access file written, both files still report
    // OK.
    Check_Cli() { home.Write("PROJECTS/Ship1/bin/.keep", ""); }
    void Write(const char* name, const std::string& xml) const {
        home.Write(std::string("PROJECTS/Ship1/") + name, xml);
    }
    test::Cli_Result Check() const { return Run_Cli(home.path(), {"check", "Ship1"}); }

    test::Temp_Dir home;
};

TEST_F(Check_Cli, New_Configuration_Passes) {
    const test::Cli_Result r = Check();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ParGen.xml: OK\nNMEA_0183_Set_Access.xml: OK\n");
}

// A subnet mask byte of 256 is out of range and is the one error reported for ParGen.xml. The
// access row uses RS232, which the settings never enabled, so it gets the reach warning. Its data
// field is not one the window accepts, which gives the row's error. The warning comes before the
// error, and stderr names the configuration.
TEST_F(Check_Cli, First_Error_Of_Each_File_In_The_Windows_Words) {
    Write("ParGen.xml", "<Par_Gen><Modbus_TCP_Slave_Port>10000</Modbus_TCP_Slave_Port>"
                        "<Modbus_TCP_Slave_SM2>256</Modbus_TCP_Slave_SM2></Par_Gen>");
    Write("NMEA_0183_Set_Access.xml",
          "<NMEA_0183><NMEA_Listener><row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" "
          "Index=\"\" DataField=\"No such field\" PortOperation=\"None\" SwapAll=\"N\" "
          "Swap16=\"N\" Position=\"0\" Mnemonic=\"\"/></NMEA_Listener></NMEA_0183>");
    const test::Cli_Result r = Check();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "ParGen.xml: Error Modbus TCP Slave!! SubNet Mask 2 must be between 0 and 255\n"
              "NMEA_0183_Set_Access.xml: row 1: serial channel RS232 was never saved in Set "
              "Communication, which shows it ticked: the device gets this line off until you "
              "press OK there; the rule will not reach the device\n"
              "NMEA_0183_Set_Access.xml: Error row 1!! Data Field Must be Selected\n");
    EXPECT_THAT(r.err, HasSubstr("Ship1"));
}

TEST_F(Check_Cli, Topic_Table_Is_Checked_When_The_Folder_Has_One) {
    // Builds a topic file with two publish rows and an empty subscribe list. Row 1 never
    // publishes, and row 2's topic is the argument.
    auto topics = [](const char* row2_topic) {
        return std::string("<MQTT_Set_Topic><MQTT_Publish>"
                           "<row Topic=\"ship/a\" QoS=\"0\" DataType=\"Int\" Dimension=\"2\" "
                           "Position=\"0\" OnChange=\"N\" OnTimer=\"N\"/>"
                           "<row Topic=\"") +
               row2_topic +
               "\" QoS=\"1\" DataType=\"Float\" Dimension=\"4\" Position=\"2\" "
               "OnChange=\"Y\" OnTimer=\"N\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>";
    };
    Write("MQTT_Set_Topic.xml", topics("ship/b"));
    test::Cli_Result r = Check();
    EXPECT_EQ(r.status, 0) << r.err; // a row that never publishes is a warning
    EXPECT_THAT(r.out, HasSubstr("MQTT_Set_Topic.xml: Warning row 1!! [MQTT Publish] Neither "
                                 "OnChange nor OnTimer is checked: the row never publishes\n"
                                 "MQTT_Set_Topic.xml: OK\n"));
    // A + wildcard in a publish topic is an error, so the same file now fails with status 1.
    Write("MQTT_Set_Topic.xml", topics("ship/+/b"));
    r = Check();
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, HasSubstr("MQTT_Set_Topic.xml: Error row 2!! [MQTT Publish] Topic not valid "
                                 "for MQTT: no + or #, at most 65535 bytes of UTF-8\n"));
}

// 120 rows against a 100-row window. Each MTW unit field takes one byte and Position steps by 2
// (0, 2, ... 238), so no two rows overlap and only the length notice appears. Enabling RS232 keeps
// the reach warning away.
TEST_F(Check_Cli, File_Longer_Than_The_Window_Is_Announced) {
    std::string rows;
    for (int i = 0; i < 120; ++i)
        rows += "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"MTW\" "
                "DataField=\"Water temperature, Unit [character]\" PortOperation=\"None\" "
                "Position=\"" +
                std::to_string(2 * i) + "\"/>";
    Write("NMEA_0183_Set_Access.xml",
          "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>");
    Write("ParGen.xml", "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
    const test::Cli_Result r = Check();
    EXPECT_EQ(r.status, 0) << r.err; // a warning, not a failed check
    EXPECT_EQ(r.out, "ParGen.xml: OK\n"
                     "NMEA_0183_Set_Access.xml: The file holds 120 rules, more than the 100 rows "
                     "of this table. Only the first 100 are shown, and OK keeps only these.\n"
                     "NMEA_0183_Set_Access.xml: OK\n");
}

// An unclosed element makes the file unparsable. The line starts with the file name, then its full
// path, then the parser's message.
TEST_F(Check_Cli, Unparsable_Settings_File_Fails_And_Is_Named) {
    Write("ParGen.xml", "<Par_Gen><RS232_ENABLE>1</Par_Gen>");
    const test::Cli_Result r = Check();
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, testing::StartsWith(
                           "ParGen.xml: " + (home / "PROJECTS/Ship1/ParGen.xml").string() + ": "));
}

// The workspace settings pick Italiano, whose language file supplies entry STR501. A port of 65536
// is out of range, and the reported message is that entry's text without the marks around it.
TEST_F(Check_Cli, Messages_Follow_The_Workspace_Language) {
    home.Write("LANGUAGE/Italiano.lng", "STR501 = \xC2\xB6Porta errata\xC2\xB6\n");
    home.Write("Vantorel.xml", "<Conf_Settings><lastlang><language>Italiano</language></lastlang>"
                               "</Conf_Settings>");
    Write("ParGen.xml", "<Par_Gen><Modbus_TCP_Slave_Port>65536</Modbus_TCP_Slave_Port></Par_Gen>");
    EXPECT_THAT(Check().out, HasSubstr("ParGen.xml: Porta errata\n"));
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// A rule that passes the window's checks and would not reach the device gets
// one warning line, and its bytes overlap no other; the check still passes.
// compile names it alike.
TEST(Check_Cli_Reach, Rules_Left_Out_Of_The_Image_Are_Warned_About) {
    test::Temp_Dir home;
    home.Write("PROJECTS/Ship1/ParGen.xml", "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
    std::string rows;
    // The two RS232 rows at Position 0 share byte 0 and give one overlap warning. The third row
    // has an empty channel and gets the no-channel line. Compile then accepts the two reachable
    // rows, skips the third and prints the same line.
    for (const char* channel : {"RS232", "RS232", ""})
        rows += std::string("<row Enable=\"Y\" Serial_Channel=\"") + channel +
                "\" Sentence=\"MTW\" DataField=\"Water temperature, Unit [character]\" "
                "PortOperation=\"None\" Position=\"0\"/>";
    home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
               "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>");
    const test::Cli_Result check = test::Run_Cli(home.path(), {"check", "Ship1"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "ParGen.xml: OK\n"
                         "NMEA_0183_Set_Access.xml: row 3: no serial channel; the rule will not "
                         "reach the device\n"
                         "NMEA_0183_Set_Access.xml: Warning! Row 1 (byte 0) overlaps row 2 "
                         "(byte 0)\n"
                         "NMEA_0183_Set_Access.xml: OK\n");
    const test::Cli_Result compile = test::Run_Cli(home.path(), {"compile", "Ship1"});
    EXPECT_EQ(compile.status, 0) << compile.err;
    EXPECT_THAT(compile.out, HasSubstr("2 rules accepted, 1 skipped\nrow 3: no serial channel; "
                                       "the rule will not reach the device\n"));
}

} // namespace
} // namespace vantorel
