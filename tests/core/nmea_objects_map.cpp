/*
 * Tests Create_Objects_Map, which reads listener rules from the workspace's NMEA access XML and
 * writes a CSV listing every field of each enabled, supported sentence with its byte positions,
 * serial channel and mnemonic, plus the helpers Byte_List and With_Csv_Extension. The fixture
 * points the workspace at a temporary directory; Map_Of wraps rows in the NMEA_0183 and
 * NMEA_Listener elements, writes the file, runs the map and returns the output.
 */
#include "nmea/objects_map.h"
#include "temp_dir.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::Read_All;
using test::Temp_Dir;

class ObjectsMap : public ::testing::Test {
protected:
    Temp_Dir dir;
    Workspace ws;
    std::filesystem::path out = dir / "map.csv";

    ObjectsMap() { ws.File_NMEA_Access = dir / "NMEA_0183_Set_Access.xml"; }

    std::string Map_Of(std::string_view rows) {
        dir.Write("NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener>" + std::string(rows) +
                                                  "</NMEA_Listener></NMEA_0183>");
        Create_Objects_Map(ws, out);
        return Read_All(out);
    }
};

TEST(ObjectsMapBytes, ByteList) {
    EXPECT_EQ(Byte_List(7, 1), "7");
    // Lists count consecutive byte numbers from start, joined by '-'; a count of zero or less
    // gives an empty string.
    EXPECT_EQ(Byte_List(12, 4), "12-13-14-15");
    EXPECT_EQ(Byte_List(0, 0), "");
    EXPECT_EQ(Byte_List(5, -3), "");
}

TEST_F(ObjectsMap, OneRuleListsEveryFieldOfItsSentence) {
    EXPECT_EQ(Map_Of(R"(<row Enable="Y" Sentence="MTW" Serial_Channel="RS232" Mnemonic="Sea"/>)"),
              "Byte; Sentence; Field; Serial; Mnemonic;\r\n"
              "0-1-2-3;MTW;Water temperature, Number [floating point];RS232;Sea;\r\n"
              "4;MTW;Water temperature, Unit [character];RS232;Sea;\r\n");
}

TEST_F(ObjectsMap, MissingAccessFileGivesTheHeaderOnly) {
    // With no access file the map still gets its header line.
    Create_Objects_Map(ws, out);
    EXPECT_EQ(Read_All(out), "Byte; Sentence; Field; Serial; Mnemonic;\r\n");
}

TEST_F(ObjectsMap, SkipsDisabledUnknownAndUnsupportedRulesAndCountsOn) {
    // Only Enable="Y" exactly counts, so "y" and a missing Enable are skipped, as are unknown
    // "gga" and unsupported BWC; the DataField attribute does not narrow a rule, which still lists
    // all GGA fields.
    const std::string map = Map_Of(R"(
        <row Enable="Y" Sentence="GGA" DataField="Status [character]"/>
        <row Enable="y" Sentence="MTW"/>
        <row Sentence="MTW"/>
        <row Enable="Y" Sentence="gga"/>
        <row Enable="Y" Sentence="BWC"/>
        <row Enable="Y" Sentence="GGA" Serial_Channel="RS485 2"/>
        <row Enable="Y" Sentence="VDM" Mnemonic=" AIS "/>)");
    std::vector<std::string> lines;
    for (std::size_t pos = 0, end; (end = map.find("\r\n", pos)) != std::string::npos;
         pos = end + 2)
        lines.push_back(map.substr(pos, end - pos));
    // Header, then 19 fields for each of the two GGA rules, then 6 for VDM.
    ASSERT_EQ(lines.size(), 1u + 19 + 19 + 6);
    EXPECT_EQ(lines[1], "0;GGA;UTC of position, Hours [decimal];;;");
    EXPECT_EQ(lines[2], "1;GGA;UTC of position, Minutes  [decimal];;;");
    // Byte positions keep counting across rules: the first GGA covers 0 to 38, so the second
    // starts at 39, ends with 76-77, and VDM starts at 78.
    EXPECT_EQ(lines[20], "39;GGA;UTC of position, Hours [decimal];RS485 2;;");
    EXPECT_EQ(lines[38], "76-77;GGA;Differential reference station ID [decimal];RS485 2;;");
    EXPECT_EQ(lines[39], "78;VDM;Total number of sentences [decimal];; AIS ;");
    std::string message = "82";
    // VDM's 62-byte message field covers 82 to 143; the mnemonic keeps its blanks.
    for (int b = 83; b <= 143; ++b)
        message += "-" + std::to_string(b);
    EXPECT_EQ(lines[43], message + ";VDM;Encapsulated ITU-R M.1371 radio message [char];; AIS ;");
    EXPECT_EQ(lines[44], "144;VDM;Number of fill-bits [decimal];; AIS ;");
}

TEST_F(ObjectsMap, WritesWindows1252WithQuestionMarks) {
    const std::string map =
        Map_Of("<row Enable=\"Y\" Sentence=\"$PAPS\" Mnemonic=\"Mast \xE2\x80\x93 \xCE\xA9\"/>");
    // U+2013 exists in Windows-1252 (0x96); the Greek capital omega does not.
    EXPECT_NE(map.find("59-60-61-62;$PAPS;MRU temperature, \xB0"
                       "C [floating point];;Mast \x96 ?;\r\n"),
              std::string::npos);
}

TEST_F(ObjectsMap, BrokenAccessFileIsReportedAndNothingIsWritten) {
    dir.Write("map.csv", "old");
    dir.Write("NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener>");
    // Parse failure throws File_Error and leaves the existing output file unchanged.
    EXPECT_THROW(Create_Objects_Map(ws, out), File_Error);
    EXPECT_EQ(Read_All(out), "old");
}

TEST(ObjectsMapName, CsvExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"map", "map.csv"},         {"map.CSV", "map.CSV"}, {"map.Csv", "map.Csv"},
        {"map.txt", "map.txt.csv"}, {"csv", "csv.csv"},     {".csv", ".csv"},
    };
    // ".csv" is kept in any letter case; otherwise it is appended, even after another extension or
    // to a bare "csv".
    for (const auto& [in, out] : cases)
        EXPECT_EQ(With_Csv_Extension(in), out);
}

} // namespace
} // namespace vantorel
