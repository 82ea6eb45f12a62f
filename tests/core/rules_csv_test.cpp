/*
 * Checks the CSV export and import of the NMEA access rules against the bytes of the access file.
 * Export_Rules_Csv writes a UTF-8 mark, a fixed header and one semicolon-separated record per
 * rule. Import_Rules_Csv reads UTF-8 or UTF-16 text back and writes the access file only when it
 * returns an empty string. Messages from unreadable text, starting "Error line", refuse the file
 * even when the fourth argument is true; the compiler's reason for a rule left out refuses it only
 * without that argument. Each fixture test starts from the same ParGen.xml and two-row access
 * file, and compares that file's bytes before and after.
 */
#include "nmea/access_file.h"
#include "nmea/rules_csv.h"
#include "temp_dir.h"
#include "util/codepage.h"
#include "util/csv.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// The three leading bytes are the UTF-8 byte order mark. The ten names follow in the order of the
// record's cells, and CRLF ends the line as it ends every exported record.
const std::string Header = "\xEF\xBB\xBF"
                           "Enable;Serial Channel;Sentence;Index;Data Field;Post Ope;Swap All;"
                           "Swap 16;Position;Mnemonic\r\n";

struct Rules_Csv : ::testing::Test {
    test::Temp_Dir dir;
    Workspace ws;
    UI_Texts_Table texts;
    // SetUp runs before each test, so every test sees fresh copies of both files. The default
    // texts give the English wording the expected messages use.
    void SetUp() override {
        ws.Conf_Dir = dir.path();
        Set_Files(ws);
        texts.Load_Default_Texts();
        // RS485 1 offered by the window, yet not enabled for the device.
        dir.Write(
            "ParGen.xml",
            "<ParGen><RS232_ENABLE>1</RS232_ENABLE><RS485_2_ENABLE>0</RS485_2_ENABLE></ParGen>");
        // The first row's Mnemonic starts with "=" and holds a separator and quotes; the second
        // row has Enable N, an Index and Swap16 Y. The comment after the root is part of the bytes
        // a round trip must give back.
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
    // "=Lat; "N"" gets an apostrophe before the "="; because it also holds ";" and quotes, it is
    // written inside quotes with each quote doubled. The second row's empty Mnemonic leaves its
    // line ending in ";".
    EXPECT_EQ(csv, Header +
                       "Y;RS232;GGA;;Latitude, Minutes [floating point];x 10;Y;N;0;\"'=Lat; "
                       "\"\"N\"\"\"\r\n"
                       "N;RS485 / RS422;XDR;3;Measurement data [floating point];None;N;Y;4;\r\n");
    EXPECT_EQ(Import_Rules_Csv(ws, csv, texts), "");
    // Importing the unchanged export gives back the very same bytes, layout and trailing comment
    // included.
    EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before);
    // Line ends and a blank line at the end as other programs write them.
    std::string unix_csv = csv;
    // Every CRLF becomes LF. Below, substr(3) also drops the 3-byte mark and a blank line is added
    // at the end, and the import still accepts the text.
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
        {"", "Error line 1: the first line must hold the table's 10 column headers"},
        {Header + good + "Y;RS232;GGA\r\n", "Error line 3: the line must have 10 columns"},
        {Header + "y;RS232;GGA;;Latitude, Minutes [floating point];None;N;N;0;\r\n",
         "Line 2: row 1: the Enable mark is \"y\", not \"Y\"; the rule will not reach the device"},
        {Header + "Y;RS232;GGA;;Latitude, Minutes [floating point];None;y;N;0;\r\n",
         "Line 2: row 1: the SwapAll mark \"y\" is read as \"Y\""},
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
    // Each refusal must leave the access file byte for byte as SetUp wrote it.
    for (const Case& c : cases) {
        EXPECT_EQ(Import_Rules_Csv(ws, c.csv, texts), c.error) << c.csv;
        EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before);
    }
    // The compile report: the first rule that would not reach the device.
    const std::string off =
        Header + good + "Y;RS485 / RS422;GGA;;Latitude, Minutes [floating point];None;N;N;4;\r\n";
    // Without the fourth argument the compiler's reason refuses the file; with true, the same text
    // is written and both rules are kept.
    EXPECT_EQ(Import_Rules_Csv(ws, off, texts),
              "Line 3: row 2: serial channel RS485 / RS422 was never saved in Set Communication, "
              "which shows it ticked: the device gets this line off until you press OK there; the "
              "rule will not reach the device");
    EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before);
    EXPECT_EQ(Import_Rules_Csv(ws, off, texts, true), ""); // asked for, as the window asks
    EXPECT_EQ(Read_Access_File(ws.File_NMEA_Access).size(), 2u);

    // As many rules as the image has slots, not only the window's rows.
    std::string many = Header;
    for (int i = 0; i < 128; ++i)
        many += "Y;RS232;GGA;;Latitude, Minutes [floating point];None;N;N;" +
                std::to_string(4 * (i % 100)) + ";\r\n";
    EXPECT_EQ(Import_Rules_Csv(ws, many, texts, true), "");
    EXPECT_EQ(Read_Access_File(ws.File_NMEA_Access).size(), 128u);
    EXPECT_EQ(Import_Rules_Csv(ws, many + good, texts, true),
              "Error line 130: the image holds no more than 128 rules");
    // A header with no rule below it is accepted.
    EXPECT_EQ(Import_Rules_Csv(ws, Header, texts), ""); // no rules at all is a table too
}

// Files a spreadsheet or an editor makes: each refused with its line, and the
// access file left as it was; or taken as the same rules.
TEST_F(Rules_Csv, HostileFilesAreRefusedWithTheirLine) {
    const std::string before = test::Read_All(ws.File_NMEA_Access);
    const std::string rule = "Y;RS232;GGA;;Latitude, Minutes [floating point];None;N;N;0;";
    struct Case {
        const char* what;
        std::string csv, error;
    };
    const Case cases[] = {
        {"no header: the first rule is not taken for one", rule + "A\r\n" + rule + "B\r\n",
         "Error line 1: the first line must hold the table's 10 column headers"},
        {"a header of other columns", "a;b;c;d;e;f;g;h;i;j\r\n" + rule + "\r\n",
         "Error line 1: the first line must hold the table's 10 column headers"},
        {"Windows-1252 degree sign",
         Header + rule +
             "Temp\xB0"
             "C\r\n",
         "Error line 2: byte 64 is not UTF-8 text; save the file as UTF-8 or UTF-16"},
        {"an unterminated quote", Header + rule + "\"Lat\r\n" + rule + "\r\n",
         "Error line 2: a quote is not closed"},
        {"a quote inside a cell", Header + rule + "La\"t\r\n",
         "Error line 2: a cell holds a control character or a quote out of place"},
        {"text after a closing quote", Header + rule + "\"La\"t\r\n",
         "Error line 2: a cell holds a control character or a quote out of place"},
        {"a NUL byte", Header + rule + "La" + std::string(1, '\0') + "t\r\n",
         "Error line 2: a cell holds a control character or a quote out of place"},
        {"an escape character", Header + rule + "\x1B[31m\r\n",
         "Error line 2: a cell holds a control character or a quote out of place"},
        {"odd UTF-16",
         std::string("\xFF\xFE"
                     "E\0n\0a",
                     7),
         "Error line 1: byte 7 is not UTF-8 text; save the "
         "file as UTF-8 or UTF-16"},
    };
    for (const Case& c : cases) {
        // The fourth argument is true here, so each refusal comes from reading the text and not
        // from a warning that true would pass.
        EXPECT_EQ(Import_Rules_Csv(ws, c.csv, texts, true), c.error) << c.what;
        EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before) << c.what;
    }
    // UTF-16 with its mark, either byte order, reads as its UTF-8 text.
    const std::string text = Header.substr(3) + rule +
                             "Temp \xC2\xB0"
                             "C\r\n";
    for (const bool big : {false, true}) {
        std::string utf16 = big ? "\xFE\xFF" : "\xFF\xFE";
        // Each code point becomes two bytes, high then low for big-endian, low then high
        // otherwise. This only works for code points below 0x10000, which is all this text holds.
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp = 0;
            ASSERT_TRUE(Next_Code_Point(text, i, cp));
            const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
            utf16 += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        EXPECT_EQ(Import_Rules_Csv(ws, utf16, texts), "") << big;
        // As a converter writes it: the UTF-8 mark converted too.
        const std::string mark = big ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
        // The first two bytes are the UTF-16 mark; a second mark in the same byte order is
        // inserted after them, and the rules are still read.
        EXPECT_EQ(Import_Rules_Csv(ws, utf16.substr(0, 2) + mark + utf16.substr(2), texts), "");
        // After the import, the Mnemonic holds the degree sign as its UTF-8 bytes.
        EXPECT_EQ(Text_Or(Read_Access_File(ws.File_NMEA_Access).at(0).Mnemonic, "?"),
                  "Temp \xC2\xB0"
                  "C");
    }
}

// Export then import --anyway writes the very file back: hand-edited marks, a
// channel that is off, rules beyond the window's rows.
TEST_F(Rules_Csv, ExportThenImportAnywayKeepsTheFile) {
    // 110 rows. The marks cycle through seven values, so Enable and SwapAll hold hand-edited forms
    // such as "y", "" or " Y". Every fifth row uses RS485 2, which ParGen.xml sets to 0. Positions
    // run from 0 to 436 in steps of 4, and each Mnemonic starts with an apostrophe.
    std::string rows;
    const char* marks[] = {"y", "", "1", " Y", "YES", "N", "Y"};
    for (int i = 0; i < 110; ++i) {
        const std::string mark = marks[i % 7];
        rows += "<row Enable=\"" + mark + "\" Serial_Channel=\"" +
                (i % 5 == 0 ? "RS485 2" : "RS232") +
                "\" Sentence=\"GGA\" Index=\"\" DataField=\"Latitude, Minutes [floating point]\" "
                "PortOperation=\"None\" SwapAll=\"" +
                mark + "\" Swap16=\"N\" Position=\"" + std::to_string(4 * i) + "\" Mnemonic=\"'=x" +
                std::to_string(i) + "\"/>";
    }
    dir.Write("NMEA_0183_Set_Access.xml",
              "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>");
    // As the window writes files: every attribute, in its order.
    Save_Access_File(ws.File_NMEA_Access, Read_Access_File(ws.File_NMEA_Access));
    const std::string before = test::Read_All(ws.File_NMEA_Access);
    const std::string csv = Export_Rules_Csv(ws, texts);
    EXPECT_EQ(Import_Rules_Csv(ws, csv, texts, true), "");
    EXPECT_EQ(test::Read_All(ws.File_NMEA_Access), before);
    // A second export of the imported file matches the first, so marks and apostrophes survive the
    // trip in both directions.
    EXPECT_EQ(Export_Rules_Csv(ws, texts), csv);
}

TEST(Csv, QuotesSeparatorsLineBreaksAndFormulas) {
    const std::vector<std::string> cells = {"a;b", "say \"hi\"", "two\r\nlines", "=1+1", "-", ""};
    const std::string record = Csv_Record(cells);
    // "a;b" is quoted for its separator, the quotes in "say "hi"" are doubled inside quotes, and
    // the CRLF cell is quoted for its line break. "=1+1" and "-" get a leading apostrophe and no
    // quotes, and the empty last cell leaves a trailing ";".
    EXPECT_EQ(record, "\"a;b\";\"say \"\"hi\"\"\";\"two\r\nlines\";'=1+1;'-;\r\n");
    // Two records back to back after the UTF-8 mark parse into the same two cell lists, so reading
    // removes the added apostrophes.
    EXPECT_EQ(Parse_Csv(std::string(Utf8_Bom) + record + record).records,
              (std::vector<std::vector<std::string>>{cells, cells}));
    // What a spreadsheet would take for a formula, and an apostrophe the cell
    // already had, read back as they were.
    const std::vector<std::string> guarded = {"\tx", "\rx", "'=x", "'a", "@x", "+1", "'", "a'"};
    const std::string line = Csv_Record(guarded);
    // A leading tab, CR, "=", "@", "+" or apostrophe gets one more apostrophe in front. The CR
    // cell is also quoted but the tab cell is not, and "a'" stays as it is because its apostrophe
    // is not at the start.
    EXPECT_EQ(line, "'\tx;\"'\rx\";''=x;''a;'@x;'+1;'';a'\r\n");
    EXPECT_EQ(Parse_Csv(line).records, (std::vector<std::vector<std::string>>{guarded}));
}

} // namespace
} // namespace vantorel
