/*
 * Checks that rules exported to CSV and imported back leave the access file byte for byte as it
 * was. It then appends a rule on a serial channel the general parameters never enabled. The import
 * refuses it with exit 1 and a message naming the file, line and row, and leaves the access file
 * untouched. With --anyway the same import goes through and writes that rule.
 */
#include "cli_run.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::Run_Cli;

// Export, then import: the rules stay as they were. A rule that would not
// reach the device stops the import, named with its line, until --anyway.
TEST(Cli_Rules, RoundTripAndARuleLeftOutOnlyWhenAsked) {
    test::Temp_Dir home;
    // Only RS232 is enabled here, so the listener rule on RS232 reaches the device while the one
    // on RS485 2 appended later does not.
    home.Write("PROJECTS/Ship1/ParGen.xml", "<ParGen><RS232_ENABLE>1</RS232_ENABLE></ParGen>");
    home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
               "<NMEA_0183>\n  <NMEA_Listener>\n"
               "    <row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"MTW\" Index=\"\" "
               "DataField=\"Water temperature, Number [floating point]\" PortOperation=\"None\" "
               "SwapAll=\"N\" Swap16=\"N\" Position=\"0\" Mnemonic=\"Sea\" />\n"
               "  </NMEA_Listener>\n</NMEA_0183>\n<!--SW_VERSION = 1.117-->\n");
    // Kept as the reference: both the round trip and the refused import must leave exactly these
    // bytes.
    const std::string access = test::Read_All(home / "PROJECTS/Ship1/NMEA_0183_Set_Access.xml");
    const std::string csv = (home / "rules.csv").string();
    ASSERT_EQ(Run_Cli(home.path(), {"rules", "export", "Ship1", csv}).status, 0);
    const test::Cli_Result back = Run_Cli(home.path(), {"rules", "import", "Ship1", csv});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(test::Read_All(home / "PROJECTS/Ship1/NMEA_0183_Set_Access.xml"), access);

    home.Write("rules.csv", test::Read_All(csv) +
                                "Y;RS485 2;MTW;;Water temperature, Number [floating point];None;"
                                "N;N;4;\r\n");
    const test::Cli_Result refused = Run_Cli(home.path(), {"rules", "import", "Ship1", csv});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vantorel-cli: " + csv +
                               ": Line 3: row 2: serial channel RS485 2 was never saved in Set "
                               "Communication, which shows it ticked: the device gets this line "
                               "off until you press OK there; the rule will not reach the "
                               "device\n");
    // A refused import writes nothing, not even the rules before the failing line.
    EXPECT_EQ(test::Read_All(home / "PROJECTS/Ship1/NMEA_0183_Set_Access.xml"), access);

    const test::Cli_Result anyway =
        Run_Cli(home.path(), {"rules", "import", "Ship1", csv, "--anyway"});
    EXPECT_EQ(anyway.status, 0) << anyway.err;
    // With --anyway the rule is written even though it will not reach the device.
    EXPECT_NE(test::Read_All(home / "PROJECTS/Ship1/NMEA_0183_Set_Access.xml").find("RS485 2"),
              std::string::npos);
}

} // namespace
} // namespace vantorel
