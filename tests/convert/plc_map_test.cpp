/*
 * Checks the register map built from a configuration. Build_Register_Map reads a workspace's
 * general parameters and listener rules into Register_Line records, one per rule that reaches the
 * data image, ordered by position. Write_Register_Map renders the records as CSV, JSON, Markdown
 * or HTML. The shared sample configuration is compared with golden files. Edge_Map writes a tiny
 * configuration into a temporary folder to probe cut values, out-of-range positions, shared
 * registers and escaping. Set_Files is called once the folder is set; the files may be written
 * after it, as long as that happens before the map is built.
 */
#include "convert/plc_map.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vantorel::emu {
namespace {

namespace fs = std::filesystem;

// A configuration with every encoding kind, both swaps, an odd position, a
// value sharing a register, an overlap, and rows that do not reach the image
// (disabled, no channel, a channel that is off).
const fs::path Data = fs::path(VANTOREL_TEST_DATA_DIR) / "register-map";

// The sample configuration is named Ship1 and read from the shared test data folder.
std::vector<Register_Line> Sample_Map() {
    Workspace ws;
    ws.Conf_Dir = Data;
    ws.Conf_Name = "Ship1";
    Set_Files(ws);
    return Build_Register_Map(ws);
}

TEST(Register_Map, GoldenFilesInTheFourFormats) {
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    const std::vector<Register_Line> lines = Sample_Map();
    const std::pair<Map_Format, const char*> formats[] = {{Map_Format::Csv, "expected.csv"},
                                                          {Map_Format::Json, "expected.json"},
                                                          {Map_Format::Markdown, "expected.md"},
                                                          {Map_Format::Html, "expected.html"}};
    for (const auto& [format, golden] : formats)
        EXPECT_EQ(Write_Register_Map(lines, format, texts, "Ship1"), test::Read_All(Data / golden))
            << golden;
}

TEST(Register_Map, PositionOrderRowsTypesOrdersAndScales) {
    const std::vector<Register_Line> lines = Sample_Map();
    ASSERT_EQ(lines.size(), 9u); // rows 10 to 12 do not reach the image
    std::vector<int> rows;
    for (const Register_Line& l : lines)
        rows.push_back(l.row);
    // Lines follow position, not row number, so row 9's rule lies between rows 1 and 2.
    EXPECT_EQ(rows, (std::vector<int>{1, 9, 2, 3, 5, 4, 6, 7, 8}));

    struct Expect {
        int row;
        std::string order;
        double scale;
        int first, last;
        bool odd;
    };
    // Byte_Order names the stored bytes in order. Swapping bytes turns AB into BA, swapping words
    // turns ABCD into CDAB, and doing both gives DCBA. Scale is the inverse of the multiplier. A
    // register holds two bytes, so row 8's twenty characters fill registers 10 to 19. Row 4
    // starting at an odd byte in register 5 means byte 11.
    const Expect cases[] = {
        {1, "ABCD", 1, 0, 1, false},     // float, no swaps
        {2, "DCBA", 0.1, 2, 3, false},   // both swaps, x 10
        {3, "BA", 1, 4, 4, false},       // 16 bits, bytes swapped
        {4, "A", 1, 5, 5, true},         // signed byte at an odd position
        {6, "CDAB", 100, 6, 7, false},   // 32 bits, words swapped, : 100
        {7, "ABC", 1, 8, 9, false},      // three characters
        {8, "BADC...", 1, 10, 19, false} // twenty characters, bytes swapped
    };
    for (const Expect& e : cases) {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const Register_Line& l) { return l.row == e.row; });
        ASSERT_NE(it, lines.end()) << e.row;
        EXPECT_EQ(it->Byte_Order(), e.order) << e.row;
        EXPECT_DOUBLE_EQ(it->Scale(), e.scale) << e.row;
        EXPECT_EQ(it->First_Register(), e.first) << e.row;
        EXPECT_EQ(it->Last_Register(), e.last) << e.row;
        EXPECT_EQ(it->Odd_Start(), e.odd) << e.row;
    }
    // lines[6] is row 6 in position order. Its semicolon and quotes make every format escape it in
    // the golden files.
    EXPECT_EQ(lines[6].mnemonic, "Power; kW \"main\"");
}

// Rules at the end of the data array and over each other, and mnemonics that
// every format must escape.
std::vector<Register_Line> Edge_Map(const std::vector<std::string>& rows) {
    test::Temp_Dir dir;
    Workspace ws;
    ws.Conf_Dir = dir.path();
    Set_Files(ws);
    // Only RS232 is enabled, the channel every Rule row uses, so each row reaches the image.
    dir.Write("ParGen.xml", "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
    std::string xml = "<NMEA_0183><NMEA_Listener>";
    for (const std::string& row : rows)
        xml += row;
    dir.Write("NMEA_0183_Set_Access.xml", xml + "</NMEA_Listener></NMEA_0183>");
    return Build_Register_Map(ws);
}

// Defaults to a four-byte floating-point MTW field on RS232, with no swaps.
std::string Rule(const std::string& position, const std::string& mnemonic = "",
                 const std::string& sentence = "MTW",
                 const std::string& field = "Water temperature, Number [floating point]") {
    return "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"" + sentence +
           "\" Index=\"1\" DataField=\"" + field +
           "\" PortOperation=\"None\" SwapAll=\"N\" Swap16=\"N\" Position=\"" + position +
           "\" Mnemonic=\"" + mnemonic + "\"/>";
}

TEST(Register_Map, ValuesCutAtTheEndOfTheArrayShowTheirRealRegisters) {
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    const std::vector<Register_Line> lines = Edge_Map(
        {Rule("1998"), Rule("1960", "", "VDM", "Encapsulated ITU-R M.1371 radio message [char]"),
         Rule("2500"), Rule("-1")});
    ASSERT_EQ(lines.size(), 4u);
    struct Expect {
        int row, position, length;
        const char* registers; // "" for none
        const char* note;
    };
    // The image has 2000 bytes, which are registers 0 to 999. A 62-byte VDM value at 1960 keeps 40
    // bytes, 1960 to 1999, which are registers 980 to 999. A float at 1998 keeps 2 bytes, which is
    // register 999. Position -1 is taken as 65535. The doubled quotes in the notes are CSV
    // escaping.
    const Expect cases[] = {
        {2, 1960, 40, "980-999",
         "the value at byte 1960 is cut at byte 1999: the device fills 40 of its 62 bytes"},
        {1, 1998, 2, "999",
         "the value at byte 1998 is cut at byte 1999: the device fills 2 of its 4 bytes"},
        {3, 2500, 0, "", "position \"\"2500\"\" is outside 0 to 1999; the image takes 2500"},
        {4, 65535, 0, "", "position \"\"-1\"\" is outside 0 to 1999; the image takes 65535"},
    };
    const std::string csv = Write_Register_Map(lines, Map_Format::Csv, texts, "x");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Expect& e = cases[i];
        SCOPED_TRACE(e.row);
        EXPECT_EQ(lines[i].row, e.row);
        EXPECT_EQ(lines[i].position, e.position);
        EXPECT_EQ(lines[i].length, e.length);
        // No rule's registers reach the diagnostic registers from 1000 on.
        if (lines[i].Has_Registers()) {
            EXPECT_LT(lines[i].Last_Register(), 1000);
        }
        EXPECT_NE(csv.find(";" + std::to_string(e.length) + ";" + e.registers + ";"),
                  std::string::npos);
        EXPECT_NE(csv.find(e.note), std::string::npos) << csv;
    }
    // A rule outside the array has no register, shown as null in JSON rather than 0.
    EXPECT_NE(Write_Register_Map(lines, Map_Format::Json, texts, "x")
                  .find("\"length\":0,\"register\":null,\"registers\":0,\"reference\":null"),
              std::string::npos);
}

TEST(Register_Map, EverySharedRegisterIsNamed) {
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    // The rule at byte 10 fills bytes 10 to 13, which are registers 5 and 6. The rule at 13 starts
    // inside register 6. Each line lists its shares by row, then by register.
    const std::vector<Register_Line> lines = Edge_Map({Rule("10"), Rule("10"), Rule("13")});
    ASSERT_EQ(lines.size(), 3u);
    const auto shared = [](const Register_Line& l) {
        std::vector<std::pair<int, int>> s;
        for (const Register_Line::Shared& x : l.shares_with)
            s.emplace_back(x.row, x.reg);
        return s;
    };
    using Pairs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(shared(lines[0]), (Pairs{{2, 5}, {2, 6}, {3, 6}}));
    EXPECT_EQ(shared(lines[1]), (Pairs{{1, 5}, {1, 6}, {3, 6}}));
    EXPECT_EQ(shared(lines[2]), (Pairs{{1, 6}, {2, 6}}));
    EXPECT_NE(Write_Register_Map(lines, Map_Format::Markdown, texts, "x")
                  .find("shares register 5 with row 2; shares register 6 with row 2; shares "
                        "register 6 with row 3"),
              std::string::npos);
}

TEST(Register_Map, EveryFormatEscapesWhatItsSyntaxNeeds) {
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    // The mnemonic is XML attribute text, so the entities decode to a newline, angle brackets, an
    // ampersand and quotes.
    const std::vector<Register_Line> lines =
        Edge_Map({Rule("0", "a|b&#10;c &lt;script&gt; &amp; &quot;q&quot;; *x*")});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mnemonic, "a|b\nc <script> & \"q\"; *x*");
    const std::string md = Write_Register_Map(lines, Map_Format::Markdown, texts, "x");
    // Markdown escapes the pipe, angle brackets and asterisks, and turns the newline into <br>.
    EXPECT_NE(md.find("| a\\|b<br>c \\<script\\> & \"q\"; \\*x\\* |"), std::string::npos) << md;
    // The table's rows: the header, its rule and the one line.
    EXPECT_EQ(std::count(md.begin(), md.end(), '\n'), 7);
    const std::string html = Write_Register_Map(lines, Map_Format::Html, texts, "x");
    EXPECT_NE(html.find("<td>a|b\nc &lt;script&gt; &amp; &quot;q&quot;; *x*</td>"),
              std::string::npos);
    const std::string csv = Write_Register_Map(lines, Map_Format::Csv, texts, "x");
    // CSV wraps the field in quotes and doubles the inner quotes, keeping the newline inside.
    EXPECT_NE(csv.find(";\"a|b\nc <script> & \"\"q\"\"; *x*\";"), std::string::npos);
    const std::string json = Write_Register_Map(lines, Map_Format::Json, texts, "x");
    EXPECT_NE(json.find("\"mnemonic\":\"a|b\\nc <script> & \\\"q\\\"; *x*\""), std::string::npos)
        << json;
}

TEST(Register_Map, NoFilesNoLines) {
    test::Temp_Dir dir;
    Workspace ws;
    ws.Conf_Dir = dir.path();
    Set_Files(ws);
    EXPECT_TRUE(Build_Register_Map(ws).empty());
}

} // namespace
} // namespace vantorel::emu
