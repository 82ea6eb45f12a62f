/*
 * Exercises the simple NMEA access table: loading an access XML file into its grid, saving it
 * back, building its XML document, checking rows with Controllo_dati, and the free helpers for
 * serial channel names and channel masks. The fixture gives each test a fresh table and a
 * temporary directory holding the access file and ParGen.xml paths. Put fills one grid row the way
 * a user would. The check cases first load ParGen.xml, because the mask it yields decides which
 * channels a row may use.
 */
#include "english_texts.h"
#include "nmea/access_file.h"
#include "nmea/access_table.h"
#include "nmea/simple_table.h"
#include "temp_dir.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::English_Texts;
using test::Read_All;
using test::Temp_Dir;

// One row of input for Put. The defaults give an enabled RS232 row with an empty sentence and
// index, so each designated initializer names only what a case changes.
struct Simple_Rule {
    std::string enable = "Y";
    std::string sentence{};
    std::string index{};
    std::string channel = "RS232";
};

// Writes the rule's four texts into row r of the grid and leaves every other column, such as
// Mnemonic, as it was.
void Put(Simple_Access_Table& t, int r, const Simple_Rule& rule) {
    Grid_Table& g = t.Grid();
    g.Set_Text(r, Sim_Col_Enable, rule.enable);
    g.Set_Text(r, Sim_Col_Sentence, rule.sentence);
    g.Set_Text(r, Sim_Col_Index, rule.index);
    g.Set_Text(r, Sim_Col_Serial_Channel, rule.channel);
}

class SimpleTableFile : public ::testing::Test {
protected:
    Temp_Dir dir;
    // These paths are built from dir, so dir must be declared above them, because members are
    // initialised in declaration order.
    std::filesystem::path access = dir / "NMEA_0183_Set_Access.xml";
    std::filesystem::path pargen = dir / "ParGen.xml";
    Simple_Access_Table table;

    // Reads a cell's text straight from the grid. Row 0 holds the headers, so data rows start at
    // 1.
    const std::string& Cell(int r, int c) const { return table.Grid().Text(r, c); }
};

TEST_F(SimpleTableFile, LoadingTrimsMapsTheOldChannelNameAndKeepsCase) {
    dir.Write("NMEA_0183_Set_Access.xml", R"(<NMEA_0183><NMEA_Listener>
        <row/>
        <row Enable="n" Sentence=" gga " Index="4" Serial_Channel=" rs485 1 " Mnemonic=" m "/>
        <row Enable="Y" Sentence="xdr" Index=" 3 " Serial_Channel="RS485 / RS422"/>
        <row Sentence="$PJELA" Index="12" Serial_Channel="RS485 2" DataField="Alarm [character]"/>
        <row Sentence="XDR" Serial_Channel="COM1"/>
        </NMEA_Listener></NMEA_0183><!--SW_VERSION = 1.117-->)");
    table.Load(access, pargen);
    struct Expect {
        int row, col;
        const char* text;
    };
    // Traced: the empty row 1 gets Enable "Y". On row 2, Sentence is trimmed, " rs485 1 " becomes
    // "RS485 / RS422", Index "4" is cleared because GGA takes no index, Enable "n" keeps its case
    // and Mnemonic keeps its spaces. The lower-case xdr on row 3 still keeps its trimmed "3". Row
    // 5 has no Index attribute, so its index stays "". Row 6, which is not in the file, still
    // shows Enable "Y".
    const Expect cells[] = {
        {1, Sim_Col_Enable, "Y"},        {1, Sim_Col_Sentence, ""},
        {1, Sim_Col_Serial_Channel, ""}, {1, Sim_Col_Mnemonic, ""},
        {2, Sim_Col_Enable, "n"},        {2, Sim_Col_Sentence, "gga"},
        {2, Sim_Col_Index, ""},          {2, Sim_Col_Serial_Channel, "RS485 / RS422"},
        {2, Sim_Col_Mnemonic, " m "},    {3, Sim_Col_Sentence, "xdr"},
        {3, Sim_Col_Index, "3"},         {3, Sim_Col_Serial_Channel, "RS485 / RS422"},
        {4, Sim_Col_Index, "12"},        {4, Sim_Col_Serial_Channel, "RS485 2"},
        {5, Sim_Col_Index, ""},          {5, Sim_Col_Serial_Channel, "COM1"},
        {6, Sim_Col_Enable, "Y"},
    };
    for (const Expect& e : cells)
        EXPECT_EQ(Cell(e.row, e.col), e.text) << "row " << e.row << " col " << e.col;
    // The Index cell is editable on exact XDR and $PJELA rows only.
    EXPECT_TRUE(table.Grid().Cell(3, Sim_Col_Index).Read_Only);
    EXPECT_FALSE(table.Grid().Cell(4, Sim_Col_Index).Read_Only);
    EXPECT_FALSE(table.Grid().Cell(5, Sim_Col_Index).Read_Only);
    EXPECT_TRUE(table.Grid().Cell(6, Sim_Col_Index).Read_Only);
}

TEST_F(SimpleTableFile, NewerFileBecomesTheOlderVersionWhenSaved) {
    dir.Write("NMEA_0183_Set_Access.xml", R"(<NMEA_0183><NMEA_Listener>
        <row Enable="Y" Serial_Channel="RS232" Sentence="XDR" Index="3" DataField="Units of measure [character]"
             PortOperation="x 10" SwapAll="Y" Swap16="N" Position="4" Mnemonic="a"/>
        <row Enable="N" Serial_Channel="RS485 1" Sentence="GGA" Index="9" Mnemonic="b"/>
        <row Sentence=""/>
        <row Sentence="MTW"/>
        </NMEA_Listener></NMEA_0183><!--SW_VERSION = 1.117-->)");
    // Load then Save writes only Enable, Sentence, Index, Serial_Channel and Mnemonic. DataField,
    // PortOperation, the swaps and Position are dropped. Writing stops at the empty sentence, so
    // the MTW row is lost. GGA's index 9 is emptied, RS485 1 is written under its new name, and
    // the trailing version comment is replaced with the one expected below.
    table.Load(access, pargen);
    table.Save(access);
    EXPECT_EQ(Read_All(access),
              "<NMEA_0183>\n"
              "  <NMEA_Listener>\n"
              "    <row Enable=\"Y\" Sentence=\"XDR\" Index=\"3\" Serial_Channel=\"RS232\" "
              "Mnemonic=\"a\" />\n"
              "    <row Enable=\"N\" Sentence=\"GGA\" Index=\"\" Serial_Channel=\"RS485 / RS422\" "
              "Mnemonic=\"b\" />\n"
              "  </NMEA_Listener>\n"
              "</NMEA_0183>\n"
              "<!--SW_VERSION = 1.007-->\n");
}

TEST_F(SimpleTableFile, IndexIsSavedForExactXdrAndPjelaOnly) {
    // No Load is called here, so Build_Document works only from what Put wrote into the grid.
    Put(table, 1, {.sentence = "xdr", .index = "3"});
    Put(table, 2, {.sentence = "$PJELA", .index = "7"});
    Put(table, 3, {.sentence = "GGA", .index = "11"});
    pugi::xml_document doc;
    table.Build_Document(doc);
    // Only the exact "$PJELA" keeps its index. Lower-case "xdr" loses "3" and GGA loses "11".
    const char* expected[] = {"", "7", ""};
    int i = 0;
    for (pugi::xml_node row : doc.first_child().child("NMEA_Listener").children("row"))
        EXPECT_STREQ(row.attribute("Index").value(), expected[i++]);
    // Exactly three row nodes: row 4 has an empty sentence, which ends the document.
    EXPECT_EQ(i, 3);
}

// The truncated XML must raise File_Error, and the test requires the grid to keep what it held
// before the failed Load.
TEST_F(SimpleTableFile, BrokenFileIsReported) {
    dir.Write("NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener>");
    Put(table, 1, {.sentence = "GGA"});
    EXPECT_THROW(table.Load(access, pargen), File_Error);
    EXPECT_EQ(Cell(1, Sim_Col_Sentence), "GGA");
}

TEST(SimpleTableChecks, FirstErrorThenDuplicates) {
    struct Case {
        const char* name;
        std::vector<Simple_Rule> rules;
        int mask;
        std::string expected;
    };
    // Each case expects only the first message. Within a row, Sentence is checked before Index,
    // and Index before the channel. Duplicates are checked only after every row passes ("row
    // errors before duplicates"). Sentence and channel are compared trimmed and without regard to
    // case, and for XDR the index is compared too, so " 3" equals "3". Index must lie between 1
    // and 10 only for XDR and $PJELA, which is why GGA with 11 passes. Rows with Enable other than
    // a trimmed "Y" are skipped.
    const std::vector<Case> cases = {
        {"good", {{.sentence = "GGA"}, {.sentence = "gga", .channel = "rs485 2"}}, 7, ""},
        {"lower case accepted", {{.sentence = " gga ", .channel = " rs232 "}}, 7, ""},
        {"unknown sentence",
         {{.sentence = "GGA"}, {.sentence = "FOO"}},
         7,
         "Error row 2!! Sentence must be valid. Select from List"},
        {"XDR index 11",
         {{.sentence = "XDR", .index = "11"}},
         7,
         "Error row 1!! Index Must be Between 1 and 10"},
        {"XDR index empty",
         {{.sentence = "xdr"}},
         7,
         "Error row 1!! Index Must be Between 1 and 10"},
        {"GGA index 11", {{.sentence = "GGA", .index = "11"}}, 7, ""},
        {"index before channel",
         {{.sentence = "$PJELA", .index = "0", .channel = ""}},
         7,
         "Error row 1!! Index Must be Between 1 and 10"},
        {"disabled channel",
         {{.sentence = "GGA", .channel = "RS485 2"}},
         3,
         "Error row 1!! Serial Channel must be valid. Select from List"},
        {"old channel name",
         {{.sentence = "GGA", .channel = "RS485 1"}},
         7,
         "Error row 1!! Serial Channel must be valid. Select from List"},
        {"disabled rows skipped", {{.enable = "N", .sentence = "FOO"}}, 7, ""},
        {"enable trimmed",
         {{.enable = " Y ", .sentence = "FOO"}},
         7,
         "Error row 1!! Sentence must be valid. Select from List"},
        {"duplicate",
         {{.sentence = "MTW"},
          {.sentence = "GGA"},
          {.sentence = "MTA"},
          {.sentence = "MTS"},
          {.sentence = "gga", .channel = "rs232"}},
         7,
         "Error row 2!! Sentence and Serial Channel cannot be equal. See rows 5"},
        {"duplicate disabled", {{.sentence = "GGA"}, {.enable = "N", .sentence = "GGA"}}, 7, ""},
        {"XDR other index",
         {{.sentence = "XDR", .index = "3"}, {.sentence = "XDR", .index = "4"}},
         7,
         ""},
        {"XDR same index",
         {{.sentence = "XDR", .index = "3"}, {.sentence = "XDR", .index = " 3"}},
         7,
         "Error row 1!! Sentence and Serial Channel cannot be equal. See rows 2"},
        {"row errors before duplicates",
         {{.sentence = "GGA"}, {.sentence = "GGA"}, {.sentence = "BAD"}},
         7,
         "Error row 3!! Sentence must be valid. Select from List"},
    };
    for (const Case& c : cases) {
        Temp_Dir dir;
        // With no ParGen.xml the mask comes out 7. This file clears RS485_2_ENABLE, which removes
        // bit 4 (the "RS485 2" bit, see Check_Serial below): 7 becomes 3.
        if (c.mask != 7)
            dir.Write("ParGen.xml", "<Par_Gen><RS485_2_ENABLE>0</RS485_2_ENABLE></Par_Gen>");
        Simple_Access_Table t;
        // "none.xml" is never created, so each case relies on Load accepting a missing access file
        // and leaving an empty grid.
        t.Load(dir / "none.xml", dir / "ParGen.xml");
        // The check needs this mask. The ASSERT stops a case whose ParGen.xml did not give the
        // intended bits.
        ASSERT_EQ(t.Enable_Serial(), c.mask);
        for (std::size_t i = 0; i < c.rules.size(); ++i)
            Put(t, static_cast<int>(i) + 1, c.rules[i]);
        EXPECT_EQ(t.Controllo_dati(English_Texts()), c.expected) << c.name;
    }
}

TEST(SimpleTableChecks, RowsAfterTheFirstEmptySentenceAreIgnored) {
    Simple_Access_Table t;
    Put(t, 1, {.sentence = "GGA"});
    Put(t, 2, {.sentence = " "});
    Put(t, 3, {.sentence = "BAD"});
    Put(t, 4, {.sentence = "GGA"});
    // A sentence that is blank after trimming ends the table. BAD on row 3 is never checked, and
    // GGA on row 4 is no duplicate of row 1.
    EXPECT_EQ(t.Controllo_dati(English_Texts()), "");
    pugi::xml_document doc;
    t.Build_Document(doc);
    // The root's first child is NMEA_Listener. Only row 1 is written before the blank sentence.
    EXPECT_EQ(std::distance(doc.first_child().first_child().children().begin(),
                            doc.first_child().first_child().children().end()),
              1);
}

// Get_Serial_Channel turns any trimmed, case-folded form of "RS485 1" or "RS485 / RS422" into
// "RS485 / RS422" and returns other text unchanged, spaces included. Check_Serial accepts only an
// exact current name whose bit is set in the mask: bit 1 for RS232, 2 for RS485 / RS422, 4 for
// RS485 2. Mask 5 therefore offers RS232 and RS485 2.
TEST(SimpleTableHelpers, ChannelNamesAndMask) {
    const std::pair<const char*, const char*> names[] = {
        {"RS485 1", "RS485 / RS422"}, {" rs485 / rs422 ", "RS485 / RS422"},
        {"rs485 1", "RS485 / RS422"}, {"RS485 2", "RS485 2"},
        {" rs232", " rs232"},         {"", ""},
    };
    for (const auto& [in, out] : names)
        EXPECT_EQ(Get_Serial_Channel(in), out) << in;
    EXPECT_TRUE(Check_Serial("RS232", 1));
    EXPECT_FALSE(Check_Serial("RS232", 6));
    EXPECT_TRUE(Check_Serial("RS485 / RS422", 2));
    EXPECT_FALSE(Check_Serial("RS485 1", 7));
    EXPECT_TRUE(Check_Serial("RS485 2", 4));
    EXPECT_FALSE(Check_Serial("", 7));
    EXPECT_EQ(Offered_Channels(5), (std::vector<std::string>{"RS232", "RS485 2"}));
    EXPECT_TRUE(Offered_Channels(0).empty());
}

// Set_Lang fills the headers and the Index hint from the texts. The sentence list holds 54 names
// in byte order, so "$" names sort before letters and proprietary sentences come first. BWC is not
// offered. Row 7 of a fresh table already shows Enable "Y".
TEST(SimpleTableGrid, SentenceListSortedWithProprietaryFirst) {
    Simple_Access_Table t;
    t.Set_Lang(English_Texts());
    const Grid_Table& g = t.Grid();
    EXPECT_EQ(g.Kind(), Grid_Kind::Column_Grid);
    const char* headers[] = {"N", "Enable", "Sentence", "Index", "Serial Channel", "Mnemonic"};
    for (int c = 0; c < Simple_Col_Count; ++c)
        EXPECT_EQ(g.Text(0, c), headers[c]);
    EXPECT_EQ(g.Column(Sim_Col_Index).Hint, "Insert the Index of Sentence, between 1 and 10");
    const std::vector<std::string>& items = g.Column(Sim_Col_Sentence).Items;
    ASSERT_EQ(items.size(), 54u);
    EXPECT_EQ(items.front(), "$PAPS");
    EXPECT_EQ(items[1], "$PJELA");
    EXPECT_EQ(items.back(), "ZDA");
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    EXPECT_EQ(std::find(items.begin(), items.end(), "BWC"), items.end());
    EXPECT_EQ(g.Text(7, Sim_Col_Enable), "Y");
}

} // namespace
} // namespace vantorel
