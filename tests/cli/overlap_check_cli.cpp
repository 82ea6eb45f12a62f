/*
 * Checks that overlapping access rows give one warning line per pair and that the check still
 * passes. Each row's floating point field takes 4 bytes, so positions 0, 2 and 8 cover bytes 0-3,
 * 2-5 and 8-11. Only rows 1 and 2 overlap.
 */
#include "cli_run.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(Cli_Check_Overlaps, OneWarningLinePerOverlapAndTheCheckStillPasses) {
    test::Temp_Dir home;
    home.Write("PROJECTS/Ship1/ParGen.xml", "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
    std::string rows;
    for (const char* position : {"0", "2", "8"})
        rows += std::string("<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" "
                            "DataField=\"Latitude, Minutes [floating point]\" "
                            "PortOperation=\"None\" Position=\"") +
                position + "\"/>";
    home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
               "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>");
    const test::Cli_Result r = test::Run_Cli(home.path(), {"check", "Ship1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ParGen.xml: OK\n"
                     "NMEA_0183_Set_Access.xml: Warning! Row 1 (bytes 0-3) overlaps row 2 "
                     "(bytes 2-5)\n"
                     "NMEA_0183_Set_Access.xml: OK\n");
}

} // namespace
} // namespace vantorel
