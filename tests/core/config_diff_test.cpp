/*
 * Tests Diff_Configurations, which compares two configuration folders and returns readable change
 * lines. ParGen.xml is compared key by key as the settings reader sees it, followed by the
 * differences in the bank.bin image built from each side. NMEA access rules are matched by
 * position and sentence rather than by row. Other files are compared as a whole. The
 * Two_Configurations fixture writes each side's files before every comparison.
 */
#include "app/config_diff.h"
#include "temp_dir.h"
#include "util/error.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

std::string Row(const std::string& position, const std::string& sentence, const std::string& field,
                const std::string& rest = "") {
    // Builds one access-table row, enabled on RS232; `rest` adds further attributes such as Swap16
    // or Mnemonic.
    return "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"" + sentence + "\" DataField=\"" +
           field + "\" Position=\"" + position + "\" " + rest + "/>";
}

std::string Access(const std::string& rows) {
    return "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>";
}

// Two configuration folders, A and B, under one temporary directory, each with its workspace.
struct Two_Configurations {
    test::Temp_Dir dir;
    Workspace a, b;
    Two_Configurations() {
        a.Conf_Dir = dir / "A";
        b.Conf_Dir = dir / "B";
        fs::create_directories(a.Conf_Dir);
        fs::create_directories(b.Conf_Dir);
        Set_Files(a);
        Set_Files(b);
    }
    std::vector<std::string> Diff(const std::string& pargen_a, const std::string& pargen_b,
                                  const std::string& rules_a, const std::string& rules_b) {
        dir.Write("A/ParGen.xml", pargen_a);
        dir.Write("B/ParGen.xml", pargen_b);
        dir.Write("A/NMEA_0183_Set_Access.xml", Access(rules_a));
        dir.Write("B/NMEA_0183_Set_Access.xml", Access(rules_b));
        return Diff_Configurations(a, b);
    }
};

using Lines = std::vector<std::string>;

TEST(Config_Diff, SettingsKeyByKeyAndRulesByPositionAndSentence) {
    const std::string gga = Row("0", "GGA", "Latitude, Minutes [floating point]");
    const std::string mtw = Row("4", "MTW", "Water temperature, Number [floating point]");
    const std::string p1 = "<ParGen><RS485_2_ENABLE>1</RS485_2_ENABLE>"
                           "<Modbus_TCP_Slave_Port>502</Modbus_TCP_Slave_Port>"
                           "<MQTT_Password>old</MQTT_Password></ParGen>";
    // Side A always gets p1; each case sets B's ParGen and both rule lists.
    struct Case {
        const char* what;
        std::string pargen_b, rules_a, rules_b;
        Lines expected;
    };
    // In the settings case, RS232_BAUDRATE is absent from A and so compares as its default 4800.
    // The leading blank makes B's RS485_2 read as off, and the password change is shown without
    // either value. Added rules report their row in B and removed ones their row in A. Attributes
    // missing on one side compare as "", and rules at the same position and sentence pair up in
    // the order they appear.
    const std::vector<Case> cases = {
        {"equal", p1, gga + mtw, gga + mtw, {}},
        {"a rule moved to another row is the same rule, in another place of the table",
         p1,
         gga + mtw,
         mtw + gga,
         {"rules in another row order"}},
        {"settings changed as the configurator reads them; a password is not shown",
         "<ParGen><RS485_2_ENABLE> 1</RS485_2_ENABLE><RS232_BAUDRATE>9600</RS232_BAUDRATE>"
         "<Modbus_TCP_Slave_Port>503</Modbus_TCP_Slave_Port>"
         "<MQTT_Password>new</MQTT_Password></ParGen>",
         gga,
         gga,
         {"ParGen.xml: RS232_BAUDRATE \"4800\" -> \"9600\"",
          "ParGen.xml: RS485_2_ENABLE \"1\" -> \"0\"",
          "ParGen.xml: Modbus_TCP_Slave_Port \"502\" -> \"503\"",
          "ParGen.xml: MQTT_Password changed",
          // " 1" is not "1": the image has RS485 2 off
          "bank.bin: modbus_tcp_port 502 -> 503", "bank.bin: modbus_tcp_port_copy 502 -> 503",
          "bank.bin: rs485_2_baud 4800 -> 0", "bank.bin: rs485_2_stop_bits 1 -> 0",
          "bank.bin: channel_mask 4 -> 0"}},
        {"rule added before the others",
         p1,
         gga,
         mtw + gga,
         {"rule at 4 MTW (\"Water temperature, Number [floating point]\") added (row 1)"}},
        {"rule removed",
         p1,
         gga + mtw,
         gga,
         {"rule at 4 MTW (\"Water temperature, Number [floating point]\") removed (row 2)"}},
        {"rule changed field by field",
         p1,
         gga,
         Row("0", "GGA", "Latitude, Minutes [floating point]", "Swap16=\"Y\" Mnemonic=\"Lat\""),
         {"rule at 0 GGA (\"Latitude, Minutes [floating point]\") changed: Swap16 \"\" -> "
          "\"Y\"; Mnemonic \"\" -> \"Lat\""}},
        {"a new position is another rule",
         p1,
         gga,
         Row("2", "GGA", "Latitude, Minutes [floating point]"),
         {"rule at 0 GGA (\"Latitude, Minutes [floating point]\") removed (row 1)",
          "rule at 2 GGA (\"Latitude, Minutes [floating point]\") added (row 1)"}},
        {"two rules at one place pair up in order",
         p1,
         gga + gga,
         gga + Row("0", "GGA", "Latitude, Minutes [floating point]", "Mnemonic=\"2nd\""),
         {"rule at 0 GGA (\"Latitude, Minutes [floating point]\") changed: Mnemonic \"\" -> "
          "\"2nd\""}},
    };
    // A fresh fixture for each case keeps one case's files out of the next.
    for (const Case& c : cases) {
        Two_Configurations t;
        EXPECT_EQ(t.Diff(p1, c.pargen_b, c.rules_a, c.rules_b), c.expected) << c.what;
    }
}

TEST(Config_Diff, OtherFilesAsAWholeAndABrokenFileIsAnError) {
    Two_Configurations t;
    // Two folders without files differ in nothing.
    EXPECT_TRUE(Diff_Configurations(t.a, t.b).empty()); // two new configurations
    t.dir.Write("B/MQTT_Set_Topic.xml", "<x/>");
    t.dir.Write("A/EtherCAT_Slave.xml", "<x/>");
    t.dir.Write("B/EtherCAT_Slave.xml", "<y/>");
    // A file only in B is reported as added; a file in both with different bytes is reported as
    // differing.
    EXPECT_EQ(Diff_Configurations(t.a, t.b),
              (Lines{"MQTT_Set_Topic.xml added", "EtherCAT_Slave.xml differs"}));
    // A sibling build's group in one only: the keys that mean something else,
    // no password in the clear.
    t.dir.Write("A/ParGen.xml", "<ParGen><MQTT_Password>hunter2</MQTT_Password></ParGen>");
    // A ParGen.xml only in A is reported as removed first. Its keys are still compared, and the
    // password shows only as changed.
    const Lines lines = Diff_Configurations(t.a, t.b);
    EXPECT_EQ(lines.front(), "ParGen.xml removed");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ParGen.xml: MQTT_Password changed"),
              lines.end());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    // A ParGen.xml that does not parse aborts the whole comparison with File_Error instead of
    // returning a partial list.
    t.dir.Write("B/ParGen.xml", "<ParGen");
    EXPECT_THROW(Diff_Configurations(t.a, t.b), File_Error);
}

} // namespace
} // namespace vantorel
