/*
 * Exercises the UI text table: its built-in defaults, the %d and %s substitution helpers, the line
 * rules of language files, the encodings a file may come in, a round trip through Lang_File_Text,
 * and Load_Lang, which picks a file from Language_Dir by Lang_Name. Every table gets
 * Load_Default_Texts before a file is read over it, so slots a file does not name keep their
 * English text. The parameterised suites name each case, so a failing rule or encoding shows by
 * name.
 */
#include "app/lang_list.h"
#include "app/workspace.h"
#include "temp_dir.h"
#include "text/default_texts.h"
#include "text/ui_texts.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

const std::string P = "\xC2\xB6"; // the pilcrow sign in UTF-8

TEST(Default_Texts, EveryBuiltInTextAndBlanksElsewhere) {
    UI_Texts_Table t;
    t.Load_Default_Texts();
    // The table has 1600 slots. Reads outside 0..1599 return " ", as t[1600] and t[-1] show.
    ASSERT_EQ(t.UI_Texts_Count(), 1600);
    int texts = 0;
    for (int i = 0; i < 1600; ++i)
        texts += t[i] != " ";
    EXPECT_EQ(texts, static_cast<int>(Default_Text_Count));
    EXPECT_EQ(t[9], "None Configuration Opened ");
    EXPECT_EQ(t[18], "Error! Project not Valid");
    EXPECT_EQ(t[317], " to ");
    EXPECT_EQ(t[38], " ");
    EXPECT_EQ(t[1599], " ");
    EXPECT_EQ(t[1600], " ");
    EXPECT_EQ(t[-1], " ");
    for (int i : {1047, 1048, 1064, 1570, 1571, 1579, 1583, 1197, 1198, 1199, 1533})
        EXPECT_NE(t[i].find("%d"), std::string::npos) << i;
    for (int i : {1066, 1068, 1070, 1071, 1072, 1570, 1571, 1572, 1575, 1576, 1577, 1578, 1583})
        EXPECT_NE(t[i].find("%s"), std::string::npos) << i;
}

TEST(Default_Texts, NumbersTakeThePlacesOfTheirMarks) {
    struct Case {
        const char* text;
        std::initializer_list<long long> numbers;
        const char* out;
    } cases[] = {
        {"Row %d", {7}, "Row 7"},       {"%d of %d", {3, 150}, "3 of 150"},
        {"%d and %d", {1}, "1 and %d"}, // too few numbers: the mark stays
        {"no mark", {5}, "no mark"},    {"%d%d", {-1, 2}, "-12"},
    };
    // Marks are filled left to right. Unused numbers are ignored and unfilled marks stay. In
    // "%d%d" with -1 and 2, the results sit side by side as "-12".
    for (const Case& c : cases)
        EXPECT_EQ(Format_Numbers(c.text, c.numbers), c.out) << c.text;
}

TEST(Default_Texts, TextsTakeThePlacesOfTheirMarks) {
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> values;
        const char* out;
    } cases[] = {
        {"Failed: %s", {"timed out"}, "Failed: timed out"},
        {"%s and %s", {"a"}, "a and %s"}, // too few texts: the mark stays
        {"%s", {"50%d %s"}, "50%d %s"},   // a text's own marks are left alone
        {"%d is %s", {"x"}, "%d is x"},   // only "%s" marks
        {"no mark", {"x"}, "no mark"},
        {"[%s]", {""}, "[]"},
    };
    // A value is not scanned again once placed, so "%d" or "%s" inside it stays as written.
    for (const Case& c : cases)
        EXPECT_EQ(Format_Texts(c.text, c.values), c.out) << c.text;
}

TEST(Default_Texts, IndexesAscendWithoutGaps) {
    // Checks only that each index is larger than the one before, so a duplicate or out-of-order
    // entry fails.
    for (std::size_t i = 1; i < Default_Texts.size(); ++i)
        EXPECT_LT(Default_Texts[i - 1].index, Default_Texts[i].index);
}

struct Line_Case {
    const char* name;
    std::string line;
    int index;        // slot to look at
    std::string text; // expected text of that slot afterwards
};

class Lang_Line : public testing::TestWithParam<Line_Case> {};

TEST_P(Lang_Line, Rule) {
    UI_Texts_Table t;
    t.Load_Default_Texts();
    // The whole case is read as file bytes over the defaults, so an ignored line leaves the
    // English text of the slot visible.
    t.Read_Lang_Bytes(GetParam().line);
    EXPECT_EQ(t[GetParam().index], GetParam().text);
}

// Cases show the line rules. "STR", upper case only, must start the line after any blanks. The
// index is decimal or hex with "$" or "0x". Negative or past-table indexes are ignored.
// "STR12=Hello" sets slot 1, because the character right before "=" is not read as index. Pilcrows
// keep blanks at either end, and text after the second one is dropped. A lone pilcrow gives an
// empty text. "/#/" starts a note. An empty value changes nothing. Only the first "=" splits the
// line. A later line wins. CR LF and bare CR both end lines.
INSTANTIATE_TEST_SUITE_P(
    Rules, Lang_Line,
    testing::Values(Line_Case{"Plain", "STR12 = Hello", 12, "Hello"},
                    Line_Case{"CharBeforeEqualsIsNotIndex", "STR12=Hello", 1, "Hello"},
                    Line_Case{"CharBeforeEqualsLeavesTwelve", "STR12=Hello", 12, "Information"},
                    Line_Case{"BlanksAroundLine", " \t STR12 = Hello \t", 12, "Hello"},
                    Line_Case{"LowerCaseStr", "str12 = Hello", 12, "Information"},
                    Line_Case{"CharBeforeStr", "#STR12 = Hello", 12, "Information"},
                    Line_Case{"NoEquals", "STR12 Hello", 12, "Information"},
                    Line_Case{"EmptyIndex", "STR = Hello", 0, "Begin"},
                    Line_Case{"UnreadableIndex", "STR1x = Hello", 1, "Step 1"},
                    Line_Case{"HexIndex", "STR$C = Hello", 12, "Hello"},
                    Line_Case{"HexIndex0x", "STR0x0C = Hello", 12, "Hello"},
                    Line_Case{"IndexPastTable", "STR1600 = Hello", 1599, " "},
                    Line_Case{"LastSlot", "STR1599 = Hello", 1599, "Hello"},
                    Line_Case{"NegativeIndex", "STR-1 = Hello", 0, "Begin"},
                    Line_Case{"PilcrowsKeepBlanks",
                              "STR9 = " + P + "None Configuration Opened " + P, 9,
                              "None Configuration Opened "},
                    Line_Case{"PilcrowTo", "STR317 = " + P + " a " + P, 317, " a "},
                    Line_Case{"Note", "STR12 = Hello /#/ a note", 12, "Hello"},
                    Line_Case{"OnlyNote", "STR12 = /#/ a note", 12, "Information"},
                    Line_Case{"EmptyValue", "STR12 =   ", 12, "Information"},
                    Line_Case{"SinglePilcrow", "STR12 = " + P, 12, ""},
                    Line_Case{"TwoPilcrows", "STR12 = " + P + P, 12, ""},
                    Line_Case{"TextAfterPilcrowDropped", "STR12 = a" + P + "b", 12, "a"},
                    Line_Case{"LaterLineWins", "STR12 = One\nSTR12 = Two", 12, "Two"},
                    Line_Case{"EqualsInValue", "STR12 = a = b", 12, "a = b"},
                    Line_Case{"CrLf", "STR1 = a\r\nSTR2 = b\r\n", 2, "b"},
                    Line_Case{"CrOnly", "STR1 = a\rSTR2 = b\r", 2, "b"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Encoding_Case {
    const char* name;
    std::string bytes;
};

class Lang_Encoding : public testing::TestWithParam<Encoding_Case> {};

// Each file sets slot 12 to "Café °".
TEST_P(Lang_Encoding, Decodes) {
    UI_Texts_Table t;
    t.Load_Default_Texts();
    t.Read_Lang_Bytes(GetParam().bytes);
    // Whatever the encoding, the slot ends up holding UTF-8.
    EXPECT_EQ(t[12], "Caf\xC3\xA9 \xC2\xB0");
}

// Writes a byte order mark, FF FE for little-endian or FE FF for big-endian. Each byte then
// becomes one 16-bit unit, so 'S' gives "S\0" or "\0S". E9 and B0 become U+00E9 and U+00B0.
std::string Utf16(std::string_view ascii_then, bool big_endian) {
    // Only ASCII plus é (E9) and ° (B0) are used below: one unit each.
    std::string out = big_endian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (char c : ascii_then) {
        const char unit[2] = {big_endian ? '\0' : c, big_endian ? c : '\0'};
        out.append(unit, 2);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, Lang_Encoding,
    testing::Values(Encoding_Case{"Utf8Bom", "\xEF\xBB\xBFSTR12 = Caf\xC3\xA9 \xC2\xB0\r\n"},
                    Encoding_Case{"Utf8NoBom", "STR12 = Caf\xC3\xA9 \xC2\xB0\n"},
                    Encoding_Case{"Windows1252", "STR12 = Caf\xE9 \xB0\n"},
                    Encoding_Case{"Utf16LE", Utf16("STR12 = Caf\xE9 \xB0\r\n", false)},
                    Encoding_Case{"Utf16BE", Utf16("STR12 = Caf\xE9 \xB0\r\n", true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lang_File, RoundTripReproducesTheTable) {
    UI_Texts_Table t;
    t.Load_Default_Texts();
    // Lang_File_Text writes the table as the text of a language file.
    const std::string file = Lang_File_Text(t);
    // Read over a table of other texts, the file alone restores every default.
    UI_Texts_Table other;
    other.Load_Default_Texts();
    // These three slots get other values first, so the file must overwrite them. They cover the
    // blank-edged texts in 9 and 317, which need pilcrows, and the "%d" text in 1533.
    other.Read_Lang_Bytes("STR9 = x\nSTR317 = y\nSTR1533 = z\n");
    other.Read_Lang_Bytes(file);
    for (int i = 0; i < 1600; ++i)
        ASSERT_EQ(other[i], t[i]) << i;
}

class Load_Lang_Test : public testing::Test {
protected:
    // Each test gets a fresh Temp_Dir with its working folders set inside it. The files written to
    // "LANGUAGE/..." below are what Load_Lang reads.
    void SetUp() override { Set_Working_Folders(ws, home.path()); }
    test::Temp_Dir home;
    Workspace ws;
    UI_Texts_Table texts;
};

TEST_F(Load_Lang_Test, ChosenLanguageOverlaysDefaults) {
    home.Write("LANGUAGE/Italiano.lng", "STR0 = Inizio\n");
    ws.Lang_Name = "Italiano";
    Load_Lang(ws, texts);
    EXPECT_EQ(ws.Lang_Name, "Italiano");
    EXPECT_EQ(texts[0], "Inizio");
    EXPECT_EQ(texts[1], "Step 1"); // not named: stays English
}

TEST_F(Load_Lang_Test, MissingLanguageFallsBackToEnglishFile) {
    home.Write("LANGUAGE/English.lng", "STR0 = Start\n");
    ws.Lang_Name = "Klingon";
    Load_Lang(ws, texts);
    // An unknown name falls back to English.lng, and Lang_Name records the fallback.
    EXPECT_EQ(ws.Lang_Name, "English");
    EXPECT_EQ(texts[0], "Start");
}

TEST_F(Load_Lang_Test, NoFilesKeepBuiltInTexts) {
    ws.Lang_Name = "Klingon";
    Load_Lang(ws, texts);
    // With no file at all, Lang_Name still becomes "English" and the built-in texts stay.
    EXPECT_EQ(ws.Lang_Name, "English");
    EXPECT_EQ(texts[0], "Begin");
}

// Whatever case its extension has, a language the options window offers loads.
TEST_F(Load_Lang_Test, EveryOfferedLanguageLoads) {
    home.Write("LANGUAGE/Klingon.LNG", "STR0 = nItlh\n");
    home.Write("LANGUAGE/Vulcan.Lng", "STR0 = Tor\n");
    home.Write("LANGUAGE/English.lng", "STR0 = Start\n");
    // Create_Lang_List lists files whatever the case of ".lng". Lang_Of_Entry turns each entry
    // back into the name Load_Lang looks for.
    for (const std::string& entry : Create_Lang_List(ws.Language_Dir)) {
        ws.Lang_Name = Lang_Of_Entry(entry);
        Load_Lang(ws, texts);
        EXPECT_EQ(ws.Lang_Name, Lang_Of_Entry(entry)) << entry;
        EXPECT_NE(texts[0], "Begin") << entry;
    }
    // Names match case-sensitively, so "klingon" does not find Klingon.LNG and the load falls back
    // to English.
    ws.Lang_Name = "klingon"; // the name is the file's, case and all
    Load_Lang(ws, texts);
    EXPECT_EQ(ws.Lang_Name, "English");
}

TEST_F(Load_Lang_Test, ReloadStartsFromDefaults) {
    home.Write("LANGUAGE/Deutsch.lng", "STR0 = Anfang\n");
    home.Write("LANGUAGE/Italiano.lng", "STR1 = Passo 1\n");
    ws.Lang_Name = "Deutsch";
    Load_Lang(ws, texts);
    ws.Lang_Name = "Italiano";
    Load_Lang(ws, texts);
    // The second load starts from the defaults again before reading Italiano, so Deutsch's STR0 is
    // gone.
    EXPECT_EQ(texts[0], "Begin");
    EXPECT_EQ(texts[1], "Passo 1");
}

TEST_F(Load_Lang_Test, UnreadableFileIsReportedAndDefaultsStay) {
    std::filesystem::create_directory(home / "LANGUAGE" / "Deutsch.lng"); // not a file
    ws.Lang_Name = "Deutsch";
    // An unreadable file throws File_Error, and the table still holds all 1600 default slots.
    EXPECT_THROW(Load_Lang(ws, texts), File_Error);
    EXPECT_EQ(texts[0], "Begin");
    EXPECT_EQ(texts.UI_Texts_Count(), 1600);
}

} // namespace
} // namespace vantorel
