/*
 * Tests the NMEA 0183 access rules. Access_Table loads its 100-row grid from the access XML file
 * and a channel mask from the ParGen settings file; it then lets the user pick sentences and data
 * fields, proposes byte positions, checks the rows with Controllo_dati and saves them back. Load
 * matches each cell against the offered channels, the sentence list and the catalogue's fields, so
 * unknown values arrive as empty cells, and a parse failure throws File_Error before the table
 * changes. Save and the rule counts stop at the first empty sentence, while the check also reads
 * rows after a gap. Further tests make the other readers of the same file agree.
 */
#include "english_texts.h"
#include "image/bank.h"
#include "nmea/access_file.h"
#include "nmea/access_table.h"
#include "nmea/catalogue.h"
#include "nmea/objects_map.h"
#include "nmea/simple_table.h"
#include "temp_dir.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::English_Texts;
using test::Read_All;
using test::Temp_Dir;

// Wraps rule rows in the access file's root and listener elements and appends the version comment
// that Save writes after the root.
std::string Access_Xml(std::string_view rows) {
    return "<NMEA_0183><NMEA_Listener>" + std::string(rows) +
           "</NMEA_Listener></NMEA_0183><!--SW_VERSION = 1.117-->";
}

// Wraps setting elements such as RS232_ENABLE in the ParGen root element.
std::string ParGen_Xml(std::string_view keys) {
    return "<Par_Gen>" + std::string(keys) + "</Par_Gen><!--SW_VERSION = 1.117-->";
}

// One rule of the grid, by cell.
struct Rule {
    // The defaults match what a bare <row/> loads: enabled, RS232, and post operation None.
    bool enable = true;
    std::string channel = "RS232";
    std::string sentence{};
    std::string index{};
    std::string field{};
    std::string post = "None";
    std::string position{};
};

// Writes the seven rule cells straight into the grid, so no position is proposed and Index stays
// as given; the swap and mnemonic cells are left untouched.
void Put(Access_Table& t, int r, const Rule& rule) {
    Grid_Table& g = t.Grid();
    g.Set_Checked(r, Col_Enable, rule.enable);
    g.Set_Text(r, Col_Serial_Channel, rule.channel);
    g.Set_Text(r, Col_Sentence, rule.sentence);
    g.Set_Text(r, Col_Index, rule.index);
    g.Set_Text(r, Col_DataField, rule.field);
    g.Set_Text(r, Col_PortOperation, rule.post);
    g.Set_Text(r, Col_Position, rule.position);
}

// Each test gets its own directory; the ParGen file is absent unless a test writes it, which gives
// the full channel mask.
class AccessTableFile : public ::testing::Test {
protected:
    Temp_Dir dir;
    std::filesystem::path access = dir / "NMEA_0183_Set_Access.xml";
    std::filesystem::path pargen = dir / "ParGen.xml";
    Access_Table table;

    // Rewrites the access file and reloads, so each call replaces the whole table.
    void Load_Rows(std::string_view rows) {
        dir.Write("NMEA_0183_Set_Access.xml", Access_Xml(rows));
        table.Load(access, pargen);
    }
    const std::string& Cell(int r, int c) const { return table.Grid().Text(r, c); }
    bool Checked(int r, int c) const { return table.Grid().Checked(r, c); }
};

// Without either file, Load still resets every row: the number column is set, Enable is ticked,
// the swaps are cleared, Index is read-only and every text cell is empty. The channel cell stays
// empty here, unlike a bare <row/>, which loads RS232.
TEST_F(AccessTableFile, MissingFilesGiveAnEmptyTableWithAllChannels) {
    table.Grid().Set_Text(5, Col_Sentence, "GGA");
    table.Load(access, pargen);
    for (int r = 1; r <= Access_Row_Count; ++r) {
        EXPECT_EQ(Cell(r, Col_N), std::to_string(r));
        EXPECT_TRUE(Checked(r, Col_Enable));
        EXPECT_FALSE(Checked(r, Col_SwapAll));
        EXPECT_FALSE(Checked(r, Col_Swap16));
        EXPECT_TRUE(table.Grid().Cell(r, Col_Index).Read_Only);
        for (int c : {Col_Serial_Channel, Col_Sentence, Col_Index, Col_DataField, Col_PortOperation,
                      Col_Position, Col_Mnemonic})
            EXPECT_EQ(Cell(r, c), "") << r << "," << c;
    }
    // With no ParGen file, all three channel bits are set (7) and all three channels are offered.
    EXPECT_EQ(table.Enable_Serial(), 7);
    EXPECT_EQ(table.SerialChannel_SL(),
              (std::vector<std::string>{"RS232", "RS485 / RS422", "RS485 2"}));
    EXPECT_FALSE(std::filesystem::exists(access)); // loading never writes
}

// A missing attribute takes its default. A given value must exactly match, case included, an
// offered channel, a listed sentence or one of that sentence's catalogue fields, or the cell loads
// empty; Index and Position are kept as written.
TEST_F(AccessTableFile, EveryAttributeTakesItsDefaultOrItsValue) {
    Load_Rows(R"(<row/>
        <row Enable="N" Serial_Channel="RS485 2" Sentence="GGA" Index="7"
             DataField="Latitude, Direction [character]" PortOperation="x 100"
             SwapAll="Y" Swap16="Y" Position="12" Mnemonic="Lat dir"/>
        <row Enable="n" Serial_Channel="RS485 1" Sentence="gga" DataField="Status [character]"
             PortOperation="x100" SwapAll="y" Swap16="1"/>
        <row Sentence="GLL" DataField="UTC of position, Minutes  [decimal]"/>
        <row Sentence="BWC" Index=" 3 " PortOperation=""/>
        <row Sentence="XDR" Serial_Channel="" Position="abc"/>)");

    struct Expect {
        int row, col;
        const char* text;
    };
    const Expect cells[] = {
        // a row without attributes
        {1, Col_Serial_Channel, "RS232"},
        {1, Col_Sentence, ""},
        {1, Col_PortOperation, "None"},
        {1, Col_DataField, ""},
        {1, Col_Position, ""},
        // every attribute given
        {2, Col_Serial_Channel, "RS485 2"},
        {2, Col_Sentence, "GGA"},
        {2, Col_Index, "7"},
        {2, Col_DataField, "Latitude, Direction [character]"},
        {2, Col_PortOperation, "x 100"},
        {2, Col_Position, "12"},
        {2, Col_Mnemonic, "Lat dir"},
        // values outside the lists and catalogue load as empty cells
        {3, Col_Serial_Channel, ""},
        {3, Col_Sentence, ""},
        {3, Col_DataField, ""},
        {3, Col_PortOperation, ""},
        // GGA's field with two blanks is not GLL's
        {4, Col_Sentence, "GLL"},
        {4, Col_DataField, ""},
        {5, Col_Sentence, ""},
        {5, Col_Index, " 3 "},
        {5, Col_PortOperation, ""},
        {6, Col_Serial_Channel, ""},
        {6, Col_Sentence, "XDR"},
        {6, Col_Position, "abc"},
        {7, Col_PortOperation, ""}, // rows below the file stay empty
    };
    for (const Expect& e : cells)
        EXPECT_EQ(Cell(e.row, e.col), e.text) << "row " << e.row << " col " << e.col;

    EXPECT_TRUE(Checked(1, Col_Enable));
    EXPECT_FALSE(Checked(2, Col_Enable));
    EXPECT_TRUE(Checked(3, Col_Enable)); // only "N" disables
    EXPECT_TRUE(Checked(2, Col_SwapAll));
    EXPECT_TRUE(Checked(2, Col_Swap16));
    EXPECT_TRUE(Checked(3, Col_SwapAll)); // "y" swaps in the image, so it shows ticked
    EXPECT_FALSE(Checked(3, Col_Swap16)); // "1" does not
    // Index is read-only for the GGA row and editable for the XDR row; load sets this per row from
    // the loaded sentence.
    EXPECT_TRUE(table.Grid().Cell(2, Col_Index).Read_Only);
    EXPECT_FALSE(table.Grid().Cell(6, Col_Index).Read_Only);
}

// The older file has no DataField, so the cell loads empty and the check reports it as the first
// missing field of row 1.
TEST_F(AccessTableFile, OldVersionFileAsksForTheMissingRuleFields) {
    dir.Write("NMEA_0183_Set_Access.xml",
              R"(<NMEA_0183><NMEA_Listener>
                 <row Enable="Y" Sentence="XDR" Index="3" Serial_Channel="RS485 1" Mnemonic="m"/>
                 </NMEA_Listener></NMEA_0183><!--SW_VERSION = 1.007-->)");
    table.Load(access, pargen);
    EXPECT_EQ(Cell(1, Col_Sentence), "XDR");
    EXPECT_EQ(Cell(1, Col_Index), "3");
    EXPECT_EQ(Cell(1, Col_Serial_Channel), ""); // the old name is not offered here
    EXPECT_EQ(Cell(1, Col_PortOperation), "None");
    EXPECT_EQ(table.Controllo_dati(English_Texts()), "Error row 1!! Data Field Must be Selected");
}

// Bit 1 is RS232, bit 2 is RS485 1 (offered as "RS485 / RS422") and bit 4 is RS485 2, all set when
// no key is given. " 0", "false" and an empty element do not clear a bit, so that case stays at 7.
TEST_F(AccessTableFile, ChannelMaskFromTheEnableKeys) {
    struct Case {
        const char* keys;
        int mask;
        const char* channel_of_bare_row;
    };
    // For example, RS232_ENABLE 0 gives 7 − 1 = 6, so the bare row's default RS232 is not offered
    // and its cell loads empty.
    const Case cases[] = {
        {"", 7, "RS232"},
        {"<RS232_ENABLE>0</RS232_ENABLE>", 6, ""},
        {"<RS232_ENABLE>1</RS232_ENABLE><RS485_1_ENABLE>0</RS485_1_ENABLE>", 5, "RS232"},
        {"<RS485_2_ENABLE>0</RS485_2_ENABLE>", 3, "RS232"},
        {"<RS232_ENABLE> 0</RS232_ENABLE><RS485_1_ENABLE>false</RS485_1_ENABLE>"
         "<RS485_2_ENABLE/>",
         7, "RS232"},
        {"<RS232_ENABLE>0</RS232_ENABLE><RS485_1_ENABLE>0</RS485_1_ENABLE>"
         "<RS485_2_ENABLE>0</RS485_2_ENABLE>",
         0, ""},
    };
    for (const Case& c : cases) {
        dir.Write("ParGen.xml", ParGen_Xml(c.keys));
        Load_Rows("<row/><row Serial_Channel=\"RS485 / RS422\"/>");
        EXPECT_EQ(table.Enable_Serial(), c.mask) << c.keys;
        EXPECT_EQ(Cell(1, Col_Serial_Channel), c.channel_of_bare_row) << c.keys;
        // A saved channel survives the load only while its bit is set in the mask.
        EXPECT_EQ(Cell(2, Col_Serial_Channel), (c.mask & 2) ? "RS485 / RS422" : "") << c.keys;
        EXPECT_EQ(table.SerialChannel_SL(), Offered_Channels(c.mask));
    }
    // A comment in front of the settings element hides every key.
    dir.Write("ParGen.xml", "<!--x--><Par_Gen><RS232_ENABLE>0</RS232_ENABLE></Par_Gen>");
    // Unlike the access file readers, which look past a leading comment, the settings reader then
    // finds no keys and returns the full mask.
    EXPECT_EQ(Read_Channel_Mask(pargen), 7);
}

// A broken access file throws File_Error naming the file; the table keeps the GGA row loaded
// before and the file is not rewritten.
TEST_F(AccessTableFile, FileThatDoesNotParseIsReportedAndKept) {
    Load_Rows(R"(<row Sentence="GGA"/>)");
    const std::string broken = "<NMEA_0183><NMEA_Listener><row Sentence=\"MTW\"></NMEA_0183>";
    dir.Write("NMEA_0183_Set_Access.xml", broken);
    try {
        table.Load(access, pargen);
        FAIL() << "no error for a broken file";
    } catch (const File_Error& e) {
        EXPECT_NE(std::string(e.what()).find("NMEA_0183_Set_Access.xml"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Cell(1, Col_Sentence), "GGA"); // the table is left as it was
    EXPECT_EQ(Read_All(access), broken);

    // A ParGen file that does not parse also makes the whole load throw.
    dir.Write("ParGen.xml", "<Par_Gen><RS232_ENABLE>0</Par_Gen>");
    EXPECT_THROW(table.Load(access, pargen), File_Error);
}

// Rows after the 100th are dropped; row 100 holds the mnemonic of the file's 100th row.
TEST_F(AccessTableFile, RowsBeyondTheTableAndOtherRootsAreTolerated) {
    std::string rows;
    for (int i = 0; i < 105; ++i)
        rows += "<row Sentence=\"MTW\" Mnemonic=\"" + std::to_string(i + 1) + "\"/>";
    Load_Rows(rows);
    EXPECT_EQ(Cell(100, Col_Mnemonic), "100");

    dir.Write("NMEA_0183_Set_Access.xml", "<Other><NMEA_Listener><row Sentence=\"MTW\"/>"
                                          "</NMEA_Listener></Other>");
    table.Load(access, pargen);
    EXPECT_EQ(Cell(1, Col_Sentence), "MTW"); // the root's name is not checked
    // Rows must sit inside a NMEA_Listener element; a row placed directly under the root is not
    // read.
    dir.Write("NMEA_0183_Set_Access.xml", "<NMEA_0183><row Sentence=\"MTW\"/></NMEA_0183>");
    table.Load(access, pargen);
    EXPECT_EQ(Cell(1, Col_Sentence), "");
}

// Save writes rows only until the first row whose sentence is blank, here row 3 with two spaces,
// so row 4 is never written.
TEST_F(AccessTableFile, SaveStopsAtTheFirstEmptySentence) {
    Put(table, 1,
        {.sentence = "GGA", .field = "Latitude, Minutes [floating point]", .position = "0"});
    Put(table, 2,
        {.enable = false,
         .channel = "RS485 2",
         .sentence = "MTW",
         .index = "4",
         .field = "",
         .post = "",
         .position = ""});
    table.Grid().Set_Checked(2, Col_SwapAll, true);
    table.Grid().Set_Text(2, Col_Mnemonic, "Sea <&> \"temp\"");
    Put(table, 3, {.sentence = "  "});
    Put(table, 4, {.sentence = "MTA", .field = "Air temperature, Unit [character]"});
    // Every attribute is written, empty or not, in a fixed order and indented two spaces per
    // level, with check boxes as Y or N. <, & and quotes are escaped, while > is kept.
    table.Save(access);
    EXPECT_EQ(Read_All(access),
              "<NMEA_0183>\n"
              "  <NMEA_Listener>\n"
              "    <row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" Index=\"\" "
              "DataField=\"Latitude, Minutes [floating point]\" PortOperation=\"None\" "
              "SwapAll=\"N\" Swap16=\"N\" Position=\"0\" Mnemonic=\"\" />\n"
              "    <row Enable=\"N\" Serial_Channel=\"RS485 2\" Sentence=\"MTW\" Index=\"4\" "
              "DataField=\"\" PortOperation=\"\" SwapAll=\"Y\" Swap16=\"N\" Position=\"\" "
              "Mnemonic=\"Sea &lt;&amp;> &quot;temp&quot;\" />\n"
              "  </NMEA_Listener>\n"
              "</NMEA_0183>\n"
              "<!--SW_VERSION = 1.117-->\n");

    // Reloading restores the escaped mnemonic and the disabled rule and shows row 3 empty.
    Access_Table reloaded;
    reloaded.Load(access, pargen);
    EXPECT_EQ(reloaded.Grid().Text(2, Col_Mnemonic), "Sea <&> \"temp\"");
    EXPECT_FALSE(reloaded.Grid().Checked(2, Col_Enable));
    EXPECT_EQ(reloaded.Grid().Text(3, Col_Sentence), "");
}

// An empty table still writes the root, a self-closed listener and the version comment.
TEST_F(AccessTableFile, SavingAnEmptyTable) {
    table.Save(access);
    EXPECT_EQ(Read_All(access),
              "<NMEA_0183>\n  <NMEA_Listener />\n</NMEA_0183>\n<!--SW_VERSION = 1.117-->\n");
}

// Each case fills rows 1..n of a fresh table. Controllo_dati returns the first message in row
// order; within a row, Index is checked before Data Field, then Post Operation, then Position.
TEST(AccessTableChecks, FirstErrorInRowOrderAndRuleOrder) {
    const std::string gsv_azimuth = "Azimuth, degrees True, 000 to 359 [decimal]";
    struct Case {
        const char* name;
        std::vector<Rule> rules; // rows 1..n
        std::string expected;
    };
    // A complete rule, used wherever only another row's error matters.
    const Rule ok{
        .sentence = "MTW", .field = "Water temperature, Unit [character]", .position = "0"};
    // Position must lie in 0..1999: 1999 passes, while 2000, −1 and an empty cell fail, and "$10"
    // passes. A field of "x" passes because only emptiness is checked. Index bounds depend on
    // sentence and field: XDR 1..10, $PJELA 1..50, $VTHS0 and $VTHA0 1..32, GSV azimuth 1..36. The
    // GSV field is compared ignoring case and outer blanks, and $VTHC0 and the sentence totals ask
    // for no index.
    const std::vector<Case> cases = {
        {"all good", {ok, ok}, ""},
        {"no field",
         {ok, {.sentence = "GGA", .position = "1"}},
         "Error row 2!! Data Field Must be Selected"},
        {"no post operation",
         {{.sentence = "GGA", .field = "Status [character]", .post = " "}},
         "Error row 1!! Post Operation Must be Selected"},
        {"field before post operation",
         {{.sentence = "GGA", .post = ""}},
         "Error row 1!! Data Field Must be Selected"},
        {"position too big",
         {{.sentence = "MTW", .field = "x", .position = "2000"}},
         "Error row 1!! Position Must be Between 0 and 1999"},
        {"position last byte", {{.sentence = "MTW", .field = "x", .position = "1999"}}, ""},
        {"position negative",
         {{.sentence = "MTW", .field = "x", .position = "-1"}},
         "Error row 1!! Position Must be Between 0 and 1999"},
        {"position empty",
         {{.sentence = "MTW", .field = "x"}},
         "Error row 1!! Position Must be Between 0 and 1999"},
        {"position hex", {{.sentence = "MTW", .field = "x", .position = "$10"}}, ""},
        {"disabled rows are not checked", {{.enable = false, .sentence = "GGA"}}, ""},
        {"empty channel passes",
         {{.channel = "", .sentence = "MTW", .field = "x", .position = "5"}},
         ""},
        {"index before field",
         {{.sentence = "XDR", .index = "11", .post = ""}},
         "Error row 1!! Index Must be Between 1 and 10"},
        {"XDR index ok", {{.sentence = "XDR", .index = "10", .field = "x", .position = "1"}}, ""},
        {"XDR index empty",
         {{.sentence = "XDR", .field = "x", .position = "1"}},
         "Error row 1!! Index Must be Between 1 and 10"},
        {"PJELA",
         {{.sentence = "$PJELA", .index = "51", .field = "x", .position = "1"}},
         "Error row 1!! Index Must be Between 1 and 50"},
        {"PJELA 50", {{.sentence = "$PJELA", .index = "50", .field = "x", .position = "1"}}, ""},
        {"VTHS0",
         {{.sentence = "$VTHS0", .index = "33", .field = "x", .position = "1"}},
         "Error row 1!! Index Must be Between 1 and 32"},
        {"VTHA0",
         {{.sentence = "$VTHA0", .index = "0", .field = "x", .position = "1"}},
         "Error row 1!! Index Must be Between 1 and 32"},
        {"VTHC0 needs none",
         {{.sentence = "$VTHC0", .index = "99", .field = "x", .position = "1"}},
         ""},
        {"GSV azimuth 37",
         {{.sentence = "GSV", .index = "37", .field = gsv_azimuth, .position = "1"}},
         "Error row 1!! Index Must be Between 1 and 36"},
        {"GSV azimuth 36",
         {{.sentence = "GSV", .index = "36", .field = gsv_azimuth, .position = "1"}},
         ""},
        {"GSV field in lower case",
         {{.sentence = "GSV",
           .index = "37",
           .field = "  azimuth, DEGREES true, 000 to 359 "
                    "[decimal] ",
           .position = "1"}},
         "Error row 1!! Index Must be Between 1 and 36"},
        {"GSV sentence number",
         {{.sentence = "GSV",
           .index = "10",
           .field = "Sentence number [decimal]",
           .position = "1"}},
         "Error row 1!! Index Must be Between 1 and 9"},
        {"GSV total",
         {{.sentence = "GSV",
           .index = "99",
           .field = "Total number of sentences [decimal]",
           .position = "1"}},
         ""},
        {"VDM fill bits",
         {{.sentence = "VDM", .field = "Number of fill-bits [decimal]", .position = "1"}},
         "Error row 1!! Index Must be Between 1 and 9"},
        {"VDM total",
         {{.sentence = "VDM", .field = "Total number of sentences [decimal]", .position = "1"}},
         ""},
    };
    // A fresh table for each case keeps one case's rows from feeding the next.
    for (const Case& c : cases) {
        Access_Table t;
        for (std::size_t i = 0; i < c.rules.size(); ++i)
            Put(t, static_cast<int>(i) + 1, c.rules[i]);
        EXPECT_EQ(t.Controllo_dati(English_Texts()), c.expected) << c.name;
    }
}

// Row 2 is left empty: the check still reaches row 3, but the save ends at row 2, so the reloaded
// table keeps only row 1.
TEST(AccessTableChecks, RowsAfterAGapAreCheckedButNotSaved) {
    Temp_Dir dir;
    Access_Table t;
    Put(t, 1, {.sentence = "MTW", .field = "x", .position = "0"});
    Put(t, 3, {.sentence = "MTW", .field = "x", .position = "5000"});
    EXPECT_EQ(t.Controllo_dati(English_Texts()),
              "Error row 3!! Position Must be Between 0 and 1999");
    t.Grid().Set_Text(3, Col_Position, "8");
    EXPECT_EQ(t.Controllo_dati(English_Texts()), "");
    t.Save(dir / "a.xml");
    Access_Table back;
    // The ParGen path does not exist, which gives the full channel mask, so row 1's RS232 loads.
    back.Load(dir / "a.xml", dir / "none.xml");
    EXPECT_EQ(back.Grid().Text(1, Col_Sentence), "MTW");
    EXPECT_EQ(back.Grid().Text(3, Col_Sentence), "");
}

// The message is STR1033, the row number and STR1036 joined, as "Error row " + "2" + "!! Data
// Field Must be Selected" shows in English. Replacing both texts gives "Riga 2: campo". Row 2 is
// reported although Put filled it first, since rows are checked in row order and row 1 is fine.
TEST(AccessTableChecks, MessagesFollowTheTextTable) {
    UI_Texts_Table texts = English_Texts();
    texts.Read_Lang_Bytes("STR1033 = \xC2\xB6Riga \xC2\xB6\nSTR1036 = \xC2\xB6: campo\xC2\xB6\n");
    Access_Table t;
    Put(t, 2, {.sentence = "GGA", .position = "1"});
    Put(t, 1, {.sentence = "MTW", .field = "x", .position = "0"});
    EXPECT_EQ(t.Controllo_dati(texts), "Riga 2: campo");
}

// Get_Last_Position gives the end of the nearest complete rule above. With nothing above, the end
// is 0: a 1-byte field goes to 1 and a 4-byte field to 0. After row 1's 4 bytes at 0 the end is 4,
// and row 2's 1-byte field goes to 5.
TEST(AccessTablePosition, ProposalFollowsTheNearestCompleteRuleAbove) {
    const std::string lat_min = "Latitude, Minutes [floating point]";
    Access_Table t;
    // A 1-byte field after nothing starts at 1, a 4-byte one at 0.
    t.Sentence_Picked(1, "GGA");
    // Sentence_Picked also picks a default field and proposes its position at once.
    EXPECT_EQ(t.Grid().Text(1, Col_DataField), "UTC of position, Hours [decimal]");
    EXPECT_EQ(t.Grid().Text(1, Col_Position), "1");
    t.Data_Field_Picked(1, lat_min);
    EXPECT_EQ(t.Grid().Text(1, Col_Position), "0");

    // A chain of rules: 4 bytes at 0, then 1, 1, 2 and 3 bytes.
    const std::pair<const char*, const char*> chain[] = {
        {"GGA", "Latitude, Direction [character]"},
        {"GGA", "Longitude, Direction [character]"},
        {"GGA", "Differential reference station ID [decimal]"},
        {"DTM", "Local datum code [string of 3 characters]"},
        {"VDM", "Encapsulated ITU-R M.1371 radio message [char]"},
        {"MTW", "Water temperature, Unit [character]"},
    };
    // Each value follows from the row above, e.g. row 4's 2-byte field lands on 8, right after row
    // 3's byte at 7.
    const char* expected[] = {"5", "7", "8", "11", "14", "77"};
    for (int i = 0; i < 6; ++i) {
        t.Sentence_Picked(i + 2, chain[i].first);
        t.Data_Field_Picked(i + 2, chain[i].second);
        EXPECT_EQ(t.Grid().Text(i + 2, Col_Position), expected[i]) << chain[i].second;
    }
}

// The grid's editor writes the pick into the cell first and hands the cell's
// own text over.
TEST(AccessTablePosition, PickedTextMayBeTheCellItself) {
    // Passing the cell's own string shows that Sentence_Picked keeps the sentence intact while it
    // rewrites the row.
    Access_Table t;
    t.Grid().Set_Text(1, Col_Sentence, "GGA");
    t.Sentence_Picked(1, t.Grid().Text(1, Col_Sentence));
    EXPECT_EQ(t.Grid().Text(1, Col_Sentence), "GGA");
    EXPECT_EQ(t.Grid().Text(1, Col_Position), "1");
    t.Grid().Set_Text(1, Col_DataField, "Latitude, Minutes [floating point]");
    t.Data_Field_Picked(1, t.Grid().Text(1, Col_DataField));
    EXPECT_EQ(t.Grid().Text(1, Col_Position), "0");
}

// Row 2 is disabled, row 3's field is not one of GLL's, and row 4 has no sentence. So the nearest
// complete rule above row 5 is row 1: 10 + 4 bytes = 14.
TEST(AccessTablePosition, SkipsDisabledAndIncompleteRows) {
    Access_Table t;
    Put(t, 1, {.sentence = "GGA", .field = "Latitude, Minutes [floating point]", .position = "10"});
    Put(t, 2,
        {.enable = false,
         .sentence = "MTW",
         .field = "Water temperature, Unit [character]",
         .position = "500"});
    Put(t, 3, {.sentence = "GLL", .field = "UTC of position, Minutes  [decimal]", .position = "9"});
    Put(t, 4, {.sentence = "", .field = "", .position = "7"});
    t.Sentence_Picked(5, "ZDA");
    t.Data_Field_Picked(5, "year [decimal]");
    EXPECT_EQ(t.Grid().Text(5, Col_Position), "14");
    // Nothing above row 1 gives 0; for row 3, row 2 is skipped as disabled and row 1 ends at 14.
    EXPECT_EQ(t.Get_Last_Position(1), 0);
    EXPECT_EQ(t.Get_Last_Position(3), 14);

    // A position that is no number counts as 0.
    t.Grid().Set_Text(1, Col_Position, "ten");
    // Row 1's position now counts as 0, so its 4 bytes end at 4.
    EXPECT_EQ(t.Get_Last_Position(2), 4);

    // A row whose field no longer matches its sentence is skipped.
    Access_Table u;
    // Row 1's field is not in GLL's list, so row 2 sees nothing above: MTW's default field is
    // proposed at 0, and the 1-byte Unit field at 1.
    Put(u, 1, {.sentence = "GLL", .field = "Latitude, Degrees [decimal] x", .position = "10"});
    u.Sentence_Picked(2, "MTW");
    EXPECT_EQ(u.Grid().Text(2, Col_Position), "0");
    u.Data_Field_Picked(2, "Water temperature, Unit [character]");
    EXPECT_EQ(u.Grid().Text(2, Col_Position), "1");
}

// A typed position at the top of the integer range must not wrap around:
// the proposal stays at the top, and the check refuses it on OK.
TEST(AccessTablePosition, HugePositionAboveDoesNotOverflow) {
    // 2147483647 + 4 would leave the int range, so the end stays at 2147483647; at the bottom,
    // −2147483648 + 4 = −2147483644 fits and is returned as is.
    Access_Table t;
    Put(t, 1,
        {.sentence = "GGA",
         .field = "Latitude, Minutes [floating point]",
         .position = "2147483647"});
    EXPECT_EQ(t.Get_Last_Position(2), 2147483647);
    t.Sentence_Picked(2, "GGA"); // a 1-byte field: one more
    EXPECT_EQ(t.Grid().Text(2, Col_Position), "2147483647");
    t.Grid().Set_Text(1, Col_Position, "-2147483648");
    EXPECT_EQ(t.Get_Last_Position(2), -2147483644);
}

// The image stores an instance index exactly for the fields the access check
// asks one for: both read the catalogue's one table.
TEST(AccessTableIndex, ImageAndCheckAgreeOnIndexedFields) {
    // For each sentence 1..Sentence_Count and each of its fields, an instance index entry must
    // come with Index_Editable, so no stored index escapes the check.
    for (int n = 1; n <= Sentence_Count; ++n) {
        const int fields = static_cast<int>(Sentence_Fields(n).size());
        for (int f = 0; f < fields; ++f) {
            if (Find_Instance_Index(n, f) != nullptr) {
                EXPECT_TRUE(Index_Editable(n)) << n << "/" << f;
            }
        }
    }
    EXPECT_EQ(Find_Instance_Index(10, 2), nullptr); // GSV: satellites in view
    // The entry's High of 36 matches the 1 to 36 range the check gives GSV's azimuth field.
    ASSERT_NE(Find_Instance_Index(10, 4), nullptr);
    EXPECT_EQ(Find_Instance_Index(10, 4)->High, 36);
    EXPECT_EQ(Find_Instance_Index(41, 0)->Error_Text, 1046);
}

TEST(AccessTableIndex, EditableOnlyForSentencesWithInstances) {
    // Within 0..64, Index is editable only for sentences 10, 25, 34, 35 and 41 to 47.
    for (int n = 0; n <= 64; ++n) {
        const bool editable = n == 10 || n == 25 || n == 34 || n == 35 || (n >= 41 && n <= 47);
        EXPECT_EQ(Index_Editable(n), editable) << n;
    }
    Access_Table t;
    t.Grid().Set_Text(1, Col_Index, "3");
    t.Sentence_Picked(1, "XDR");
    EXPECT_TRUE(t.Grid().Is_Editable(1, Col_Index));
    t.Sentence_Picked(1, "GGA");
    EXPECT_FALSE(t.Grid().Is_Editable(1, Col_Index));
    EXPECT_EQ(t.Grid().Text(1, Col_Index), "3"); // kept, and saved
    // Build_Document fills a pugi document without touching a file; the first row under the
    // listener still carries Index 3.
    pugi::xml_document doc;
    t.Build_Document(doc);
    EXPECT_STREQ(doc.first_child().first_child().first_child().attribute("Index").value(), "3");
}

TEST(AccessTableGrid, ColumnsListsAndTexts) {
    // After Set_Lang, header row 0 holds the column titles; the 101 rows are that header plus 100
    // rule rows.
    Access_Table t;
    t.Set_Lang(English_Texts());
    const Grid_Table& g = t.Grid();
    EXPECT_EQ(g.Kind(), Grid_Kind::String_Grid);
    EXPECT_EQ(g.Row_Count(), 101);
    ASSERT_EQ(g.Col_Count(), Access_Col_Count);
    const char* headers[] = {"N",       "Enable",     "Serial Channel", "Sentence",
                             "Index",   "Data Field", "Post Ope",       "Swap All",
                             "Swap 16", "Position",   "Mnemonic"};
    for (int c = 0; c < Access_Col_Count; ++c)
        EXPECT_EQ(g.Text(0, c), headers[c]);
    EXPECT_EQ(g.Column(Col_Index).Hint, "Insert the index of Position in Sentence");
    EXPECT_EQ(g.Column(Col_Sentence).Items, Supported_Sentences());
    EXPECT_EQ(g.Column(Col_PortOperation).Items.size(), 9u);
    t.Grid().Set_Text(3, Col_Sentence, "MTW");
    // Data_Field_Items lists the fields of the row's sentence, MTW's two here, and nothing for a
    // row without a sentence.
    EXPECT_EQ(t.Data_Field_Items(3),
              (std::vector<std::string>{"Water temperature, Number [floating point]",
                                        "Water temperature, Unit [character]"}));
    EXPECT_TRUE(t.Data_Field_Items(4).empty());
}

// Check_Access_File loads the workspace's saved file. With no file it reports no error, the first
// incomplete rule gives the same message as Controllo_dati, and an unparsable file throws.
TEST(AccessFileCheck, ChecksTheSavedFileOfTheWorkspace) {
    Temp_Dir dir;
    Workspace ws;
    ws.File_NMEA_Access = dir / "NMEA_0183_Set_Access.xml";
    ws.File_ParGen = dir / "ParGen.xml";
    EXPECT_EQ(Check_Access_File(ws, English_Texts()).error, "");
    dir.Write("NMEA_0183_Set_Access.xml",
              Access_Xml(R"(<row Sentence="MTW" DataField="Water temperature, Unit [character]"
                              Position="0"/><row Sentence="MTW" Position="5"/>)"));
    EXPECT_EQ(Check_Access_File(ws, English_Texts()).error,
              "Error row 2!! Data Field Must be Selected");
    dir.Write("NMEA_0183_Set_Access.xml", "<NMEA_0183>");
    EXPECT_THROW(Check_Access_File(ws, English_Texts()), File_Error);
}

// Integrators edit the file by hand or by script; what they put in front of the
// root must not make any reader lose a rule.
TEST(AccessFileReaders, WhatStandsBeforeTheRootChangesNoReader) {
    // Five readers take the same two rules: the access table, the simple table, the objects map
    // text, the file check and the bank compiler. Each must read the same whatever stands before
    // the root.
    const std::string rules = Access_Xml(R"(<row Enable="Y" Serial_Channel="RS232" Sentence="GGA"
                           DataField="Latitude, Minutes [floating point]" PortOperation="None"
                           Position="0" Mnemonic="lat"/>
                      <row Enable="Y" Serial_Channel="RS232" Sentence="MTW"
                           DataField="Water temperature, Unit [character]" PortOperation="None"
                           Position="5"/>)");
    struct Readings {
        std::string access_sentence, simple_sentence, map, error;
        int compiled;
    };
    // Each reading uses a fresh directory; Set_Files derives the workspace's file paths from
    // Conf_Dir, and the reads rely on them naming the two files written next.
    const auto read = [](std::string_view file_text) {
        Temp_Dir dir;
        Workspace ws;
        ws.Conf_Dir = dir.path();
        Set_Files(ws);
        dir.Write("ParGen.xml", ParGen_Xml("<RS232_ENABLE>1</RS232_ENABLE>"));
        dir.Write("NMEA_0183_Set_Access.xml", file_text);
        Access_Table access;
        access.Load(ws.File_NMEA_Access, ws.File_ParGen);
        Simple_Access_Table simple;
        simple.Load(ws.File_NMEA_Access, ws.File_ParGen);
        return Readings{access.Grid().Text(2, Col_Sentence),
                        simple.Grid().Text(2, Sim_Col_Sentence),
                        Objects_Map_Text(ws.File_NMEA_Access),
                        Check_Access_File(ws, English_Texts()).error, Compile_Bank(ws).accepted};
    };
    // The plain file sets the baseline: row 2 is MTW in both tables, the map lists MTW, the check
    // passes and the compiler accepts both rules.
    const Readings plain = read(rules);
    ASSERT_EQ(plain.access_sentence, "MTW");
    ASSERT_EQ(plain.simple_sentence, "MTW");
    ASSERT_NE(plain.map.find(";MTW;"), std::string::npos);
    ASSERT_EQ(plain.error, "");
    ASSERT_EQ(plain.compiled, 2);
    // A declaration, a comment, or several items together in front of the root must leave every
    // reading equal to the baseline.
    for (const char* front : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                              "<!-- exported by the yard's script -->\n",
                              "<?xml version=\"1.0\"?><!-- two in front --><?pi x?>"}) {
        const Readings r = read(front + rules);
        EXPECT_EQ(r.access_sentence, plain.access_sentence) << front;
        EXPECT_EQ(r.simple_sentence, plain.simple_sentence) << front;
        EXPECT_EQ(r.map, plain.map) << front;
        EXPECT_EQ(r.error, plain.error) << front;
        EXPECT_EQ(r.compiled, plain.compiled) << front;
    }
}

TEST_F(AccessTableFile, MoreRulesThanRowsAreCountedAndAnnounced) {
    // rules(n) writes n complete MTW rules at positions 0, 2, 4 and so on; 150 of them overflow
    // the 100 rows.
    const auto rules = [](int n) {
        std::string rows;
        for (int i = 0; i < n; ++i)
            rows += R"(<row Sentence="MTW" DataField="Water temperature, Unit [character]"
                            Position=")" +
                    std::to_string(2 * i) + "\"/>";
        return rows;
    };
    Load_Rows(rules(150));
    // File_Rule_Count keeps the count found in the file, while Rule_Count counts the rules that
    // fit in the table.
    EXPECT_EQ(table.File_Rule_Count(), 150);
    EXPECT_EQ(table.Rule_Count(), 100);
    EXPECT_EQ(table.Over_Table_Warning(English_Texts()),
              "The file holds 150 rules, more than the 100 rows of this table. Only the first 100 "
              "are shown, and OK keeps only these.");
    table.Grid().Set_Text(60, Col_Sentence, ""); // the user cut the table short
    // Rules are counted up to the first empty sentence, so emptying row 60 leaves 59, fewer than
    // the file's 150, and the question names both numbers.
    EXPECT_EQ(table.Fewer_Rules_Question(English_Texts()),
              "The file held 150 rules and OK writes 59. Write the file and lose the others?");

    // A table that fits says nothing, even when the user deletes rules.
    Load_Rows(rules(100));
    // With 100 rules the file fits, so neither text appears, even when emptying row 1 means OK
    // would write none.
    EXPECT_EQ(table.File_Rule_Count(), 100);
    table.Grid().Set_Text(1, Col_Sentence, "");
    EXPECT_EQ(table.Over_Table_Warning(English_Texts()), "");
    EXPECT_EQ(table.Fewer_Rules_Question(English_Texts()), "");
}

TEST(AccessTableChecks, RowWithDataButNoSentenceIsReportedNotDropped) {
    // Builds five complete rules, lets fill change the grid, and returns the check's message.
    const auto t = [](auto fill) {
        Access_Table table;
        for (int r = 1; r <= 5; ++r)
            Put(table, r, {.sentence = "MTW", .field = "x", .position = std::to_string(r)});
        fill(table.Grid());
        return table.Controllo_dati(English_Texts());
    };
    // Each piece of data alone keeps the row in the table.
    EXPECT_EQ(t([](Grid_Table& g) {
                  g.Set_Text(3, Col_Sentence, "");
                  g.Set_Text(3, Col_Serial_Channel, "");
                  g.Set_Text(3, Col_DataField, "");
                  g.Set_Text(3, Col_PortOperation, "");
                  g.Set_Text(3, Col_Position, "");
                  g.Set_Text(3, Col_Mnemonic, "sea temp");
              }),
              "Error row 3!! Sentence Must be Selected");
    EXPECT_EQ(t([](Grid_Table& g) {
                  g.Set_Text(3, Col_Sentence, " ");
                  g.Set_Checked(3, Col_Enable, false); // a disabled rule is still a rule
              }),
              "Error row 3!! Sentence Must be Selected");
    // A row emptied of everything ends the table, as before.
    EXPECT_EQ(t([](Grid_Table& g) {
                  // Clearing every text cell from the channel onward, with Enable left ticked,
                  // leaves the row with nothing to report, and the check passes.
                  for (int c = Col_Serial_Channel; c < Access_Col_Count; ++c)
                      g.Set_Text(3, c, "");
              }),
              "");
}

// The third row's lowercase sentence is not in the list and loads empty, but the row keeps other
// data, so the check reports row 3 instead of treating it as the end.
TEST_F(AccessTableFile, UnrecognisedSentenceInRowThreeStopsOk) {
    Load_Rows(R"(<row Sentence="MTW" DataField="Water temperature, Unit [character]" Position="0"/>
                 <row Sentence="MTW" DataField="Water temperature, Unit [character]" Position="2"/>
                 <row Sentence="mtw" DataField="Water temperature, Unit [character]" Position="4"/>
                 <row Sentence="MTW" DataField="Water temperature, Unit [character]" Position="6"/>
                 <row Sentence="MTW" DataField="Water temperature, Unit [character]" Position="8"/>)");
    EXPECT_EQ(Cell(3, Col_Sentence), "");
    EXPECT_EQ(table.Controllo_dati(English_Texts()), "Error row 3!! Sentence Must be Selected");
}

TEST(AccessTableIndex, StateFollowsTheRulesOverAllRows) {
    Access_Table t;
    Put(t, 1, {.sentence = "GGA"});
    Put(t, 2, {.sentence = "XDR"});
    // Set_Index_States sets each row's Index cell: read-only for GGA and for the empty row 3,
    // editable for XDR.
    t.Set_Index_States();
    EXPECT_TRUE(t.Grid().Cell(1, Col_Index).Read_Only);
    EXPECT_FALSE(t.Grid().Cell(2, Col_Index).Read_Only);
    EXPECT_TRUE(t.Grid().Cell(3, Col_Index).Read_Only);
}

} // namespace
} // namespace vantorel
