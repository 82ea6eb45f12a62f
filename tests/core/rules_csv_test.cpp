#include "nmea/access_file.h"
#include "nmea/rules_csv.h"
#include "temp_dir.h"
#include "util/csv.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

const std::string Header = "\xEF\xBB\xBF"
                           "Enable;Serial Channel;Sentence;Index;Data Field;Post Ope;Swap All;"
                           "Swap 16;Position;Mnemonic\r\n";

struct Rules_Csv : ::testing::Test {
    test::Temp_Dir dir;
    Workspace ws;
    UI_Texts_Table texts;
    void SetUp() override {
        ws.Conf_Dir = dir.path();
        Set_Files(ws);
        texts.Load_Default_Texts();
        // RS485 1 offered by the window, yet not enabled for the device.
        dir.Write(
            "ParGen.xml",
            "<ParGen><RS232_ENABLE>1</RS232_ENABLE><RS485_2_ENABLE>0</RS485_2_ENABLE></ParGen>");
        dir.Write("NMEA_0183_Set_Access.xml",
                  "<NMEA_0183>\n  <NMEA_Listener>\n"
                  "    <row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" Index=\"\" "
                  "DataField=\"Latitude, Minutes [floating point]\" PortOperation=\"x 10\" "
                  "SwapAll=\"Y\" Swap16=\"N\" Position=\"0\" Mnemonic=\"=Lat; &quot;N&quot;\" />\n"
                  "    <row Enable=\"N\" Serial_Channel=\"RS485 / RS422\" Sentence=\"XDR\" "
                  "Index=\"3\" DataField=\"Measurement data [floating point]\" "
                  "PortOperation=\"None\" SwapAll=\"N\" Swap16=\"Y\" Position=\"4\" "
                  "Mnemonic=\"\" />\n"
                  "  </NMEA_Listener>\n</NMEA_0183>\n<!--SW_VERSION = 1.117-->\n");
    }
};

TEST_F(Rules_Csv, ExportThenImportLeavesTheRulesUnchanged) {
    const std::string before = test::Read_All(ws.File_NMEA_Access);
    const std::string csv = Export_Rules_Csv(ws, texts);
    EXPECT_EQ(csv, Header +
                       "Y;RS232;GGA;;Latitude, Minutes [floating point];x 10;Y;N;0;\"'=Lat; "
                       "\"\"N\"\"\"\r\n"
                       "N;RS485 / RS422;XDR;3;Measurement data [floating point];None;N;Y;4;\r\n");
    EXPECT_EQ(Import_Rules_Csv(ws, csv, texts), "");
    EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before);
    // Line ends and a blank line at the end as other programs write them.
    std::string unix_csv = csv;
    for (std::size_t at; (at = unix_csv.find("\r\n")) != std::string::npos;)
        unix_csv.replace(at, 2, "\n");
    EXPECT_EQ(Import_Rules_Csv(ws, unix_csv.substr(3) + "\n", texts), "");
    EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before);
}

TEST_F(Rules_Csv, FirstErrorNamesItsLineAndNothingIsWritten) {
    const std::string good = "Y;RS232;GGA;;Latitude, Minutes [floating point];None;N;N;0;\r\n";
    const std::string before = test::Read_All(ws.File_NMEA_Access);
    struct Case {
        std::string csv, error;
    };
    const Case cases[] = {
        {"", "Error line 1: the line must have 10 columns"},
        {Header + good + "Y;RS232;GGA\r\n", "Error line 3: the line must have 10 columns"},
        {Header + "y;RS232;GGA;;Latitude, Minutes [floating point];None;N;N;0;\r\n",
         "Error line 2: a check box column must hold Y or N"},
        {Header + good + "Y;RS232;gga;;Latitude, Minutes [floating point];None;N;N;4;\r\n",
         "Error line 3: the window does not offer this value: Sentence \"gga\""},
        {Header + "Y;RS485 2;GGA;;Latitude, Minutes [floating point];None;N;N;0;\r\n",
         "Error line 2: the window does not offer this value: Serial Channel \"RS485 2\""},
        {Header + "Y;RS232;GGA;;Latitude;None;N;N;0;\r\n",
         "Error line 2: the window does not offer this value: Data Field \"Latitude\""},
        {Header + good + "\r\n" + good,
         "Error line 3: a rule without sentence would end the table and lose the rules below it"},
        {Header + good + "Y;RS232;GGA;;Latitude, Minutes [floating point];None;N;N;2000;\r\n",
         "Line 3: Error row 2!! Position Must be Between 0 and 1999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Import_Rules_Csv(ws, c.csv, texts), c.error) << c.csv;
        EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before);
    }
    // The compile report: the first rule that would not reach the device.
    const std::string off =
        Header + good + "Y;RS485 / RS422;GGA;;Latitude, Minutes [floating point];None;N;N;4;\r\n";
    EXPECT_EQ(Import_Rules_Csv(ws, off, texts),
              "Line 3: row 2: serial channel RS485 / RS422 is not enabled in Set Communication; "
              "the rule will not reach the device");
    EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before);
    EXPECT_EQ(Import_Rules_Csv(ws, off, texts, true), ""); // asked for, as the window asks
    EXPECT_EQ(Read_Access_File(ws.File_NMEA_Access).size(), 2u);

    std::string many = Header;
    for (int i = 0; i < 101; ++i)
        many += good;
    EXPECT_EQ(Import_Rules_Csv(ws, many, texts), "Error line 102: the table has only 100 rows");
    EXPECT_EQ(Import_Rules_Csv(ws, Header, texts), ""); // no rules at all is a table too
}

TEST(Csv, QuotesSeparatorsLineBreaksAndFormulas) {
    const std::vector<std::string> cells = {"a;b", "say \"hi\"", "two\r\nlines", "=1+1", "-", ""};
    const std::string record = Csv_Record(cells);
    EXPECT_EQ(record, "\"a;b\";\"say \"\"hi\"\"\";\"two\r\nlines\";'=1+1;'-;\r\n");
    EXPECT_EQ(Parse_Csv(std::string(Utf8_Bom) + record + record),
              (std::vector<std::vector<std::string>>{cells, cells}));
}

} // namespace
} // namespace vantorel
