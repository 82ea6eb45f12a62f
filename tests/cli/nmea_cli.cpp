/*
 * Covers catalogue, which lists the NMEA sentence table as JSON or text, and map, which writes a
 * CSV of the bytes each enabled access row takes. The catalogue tests pin the first entry, an
 * unsupported sentence with no fields, field names with non-ASCII text and doubled spaces, and the
 * entry count. The map tests check the CSV for a saved table, and the refusals that keep an old
 * output file.
 */
#include "cli_run.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Read_All;
using test::Run_Cli;
using test::Temp_Dir;

TEST(Cli_Catalogue, JsonListsEverySentenceWithItsFields) {
    Temp_Dir home;
    const test::Cli_Result r = Run_Cli(home.path(), {"catalogue", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The JSON is an array with one sentence per line, starting with sentence 1.
    ASSERT_EQ(r.out.rfind("[\n{\"number\":1,\"id\":\"ZDA\",\"supported\":true,\"fields\":["
                          "{\"index\":0,\"field\":\"hour [decimal]\",\"dimension\":1},",
                          0),
              0u)
        << r.out.substr(0, 200);
    EXPECT_NE(r.out.find("\n{\"number\":2,\"id\":\"BWC\",\"supported\":false,\"fields\":[]},\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("{\"index\":18,\"field\":\"MRU temperature, \xC2\xB0"
                         "C [floating point]\",\"dimension\":4}"),
              std::string::npos);
    EXPECT_NE(r.out.find("{\"index\":1,\"field\":\"UTC of position, Minutes  [decimal]\""),
              std::string::npos);
    EXPECT_NE(r.out.find("\"id\":\"$PSTKTSX5\""), std::string::npos);
    // Counts the "number": keys. Fields use "index" instead, so the count is the number of
    // sentences, 63. Moving p one step past each hit keeps the search from finding it again.
    std::size_t numbers = 0;
    for (std::size_t p = 0; (p = r.out.find("\"number\":", p)) != std::string::npos; ++p)
        ++numbers;
    EXPECT_EQ(numbers, 63u);
    // The last sentence's field list closes the array, with no trailing comma.
    EXPECT_EQ(r.out.substr(r.out.size() - 5), "]}\n]\n");
}

TEST(Cli_Catalogue, ReadableListing) {
    Temp_Dir home;
    const test::Cli_Result r = Run_Cli(home.path(), {"catalogue"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("7 GGA (19 fields, 39 bytes)\n    0: UTC of position, Hours [decimal] "
                         "(1 byte)\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\n2 BWC (not supported)\n"), std::string::npos);
}

class Cli_Map : public ::testing::Test {
protected:
    Temp_Dir home;
    fs::path conf = home / "PROJECTS" / "Ship1";

    void SetUp() override { ASSERT_EQ(Run_Cli(home.path(), {"new", "Ship1"}).status, 0); }
};

// The disabled GGA row is left out. The MTW row has no Position, so it takes bytes from 0: its
// 4-byte floating point field lists 0-1-2-3, and its 1-byte unit field takes 4. Fields are
// separated by ;, each line ends with a trailing ; and CRLF.
TEST_F(Cli_Map, WritesTheMapOfTheSavedAccessTable) {
    home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
               R"(<NMEA_0183><NMEA_Listener>
                    <row Enable="N" Sentence="GGA"/>
                    <row Enable="Y" Sentence="MTW" Serial_Channel="RS232" Mnemonic="Sea"/>
                  </NMEA_Listener></NMEA_0183>)");
    const fs::path out = home / "map.csv";
    const test::Cli_Result r = Run_Cli(home.path(), {"map", "Ship1", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read_All(out), "Byte; Sentence; Field; Serial; Mnemonic;\r\n"
                             "0-1-2-3;MTW;Water temperature, Number [floating point];RS232;Sea;\r\n"
                             "4;MTW;Water temperature, Unit [character];RS232;Sea;\r\n");

    // A configuration given as a folder path.
    const fs::path out2 = home / "map2.csv";
    ASSERT_EQ(Run_Cli(home.path(), {"map", conf.string(), out2.string()}).status, 0);
    EXPECT_EQ(Read_All(out2), Read_All(out));
}

TEST_F(Cli_Map, FailuresAndUsageErrors) {
    const fs::path out = home / "map.csv";
    home.Write("map.csv", "old");
    test::Cli_Result r = Run_Cli(home.path(), {"map", "Nowhere", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Nowhere"), std::string::npos) << r.err;

    // An unclosed table is unparsable. One stderr line names the file, and map.csv keeps "old".
    home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener>");
    r = Run_Cli(home.path(), {"map", "Ship1", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NMEA_0183_Set_Access.xml"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(Read_All(out), "old");

    // A missing output path and an unknown option are both usage errors, exit 2.
    EXPECT_EQ(Run_Cli(home.path(), {"map", "Ship1"}).status, 2);
    EXPECT_EQ(Run_Cli(home.path(), {"catalogue", "--xml"}).status, 2);
}

} // namespace
} // namespace vantorel
