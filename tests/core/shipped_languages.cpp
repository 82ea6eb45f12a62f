// The language files and flags shipped in resources/LANGUAGE.
#include "text/default_texts.h"
#include "text/ui_texts.h"
#include "util/codepage.h"
#include "util/file_io.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Built from VANTOREL_SOURCE_DIR, so every test here reads the files in the source tree.
const fs::path Language_Folder = fs::path(VANTOREL_SOURCE_DIR) / "resources" / "LANGUAGE";

// A text no language file would hold; it tells which slots a file leaves alone.
const std::string Marker = "(left by the file)";

// Returns a table that holds only the built-in texts. The tests read a language file over it as
// the English baseline.
UI_Texts_Table Defaults() {
    UI_Texts_Table table;
    table.Load_Default_Texts();
    return table;
}

// Every slot holds Marker, then the file is read over it.
UI_Texts_Table Read_Over_Markers(const fs::path& file) {
    // Builds one line per slot, from "STR0 = (left by the file)" up to STR(Slot_Count-1), as the
    // text of a language file.
    std::string markers;
    for (int i = 0; i < UI_Texts_Table::Slot_Count; ++i)
        markers += "STR" + std::to_string(i) + " = " + Marker + "\n";
    UI_Texts_Table table;
    table.Load_Default_Texts();
    // The marker lines go in before the file is read. Any slot still equal to Marker afterwards
    // was not named by the file. Reading the markers after the file would hide what the file set.
    table.Read_Lang_Bytes(markers);
    table.Read_Lang_File(file);
    return table;
}

// Counts the spaces before the first other character. An empty or all-blank string gives its whole
// length: "  a" gives 2 and "   " gives 3.
std::size_t Leading_Blanks(const std::string& s) {
    const std::size_t n = s.find_first_not_of(' ');
    return n == std::string::npos ? s.size() : n;
}

// For "a  ", find_last_not_of gives 0, so 3 - 1 - 0 = 2. An all-blank string gives its full
// length, as Leading_Blanks does.
std::size_t Trailing_Blanks(const std::string& s) {
    const std::size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? s.size() : s.size() - 1 - n;
}

// Each search restarts one byte past the last hit, so overlapping matches count: "%%d" holds two
// "%" and one "%d".
std::size_t Count(const std::string& s, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// Reads a little-endian 32-bit value at byte offset at. Each byte goes through unsigned char
// first, so bytes 0x80-0xFF do not sign-extend into the upper bits. The caller keeps at+3 inside
// b.
std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Reads a little-endian 16-bit value at byte offset at, with the same unsigned char step as Le32.
std::uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// A 48 x 48 picture that the options window can show: 24-bit, uncompressed,
// bottom-up (positive height), pixel data inside the file.
void Expect_Flag_Picture(const fs::path& file) {
    // The 54 bytes asserted below are the 14-byte file header plus the 40-byte info header. Every
    // offset this function reads, up to byte 33, lies inside them.
    SCOPED_TRACE(file.string());
    ASSERT_TRUE(fs::exists(file));
    const std::string b = Read_File_Bytes(file);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    // Offset 2 holds the size of the whole file as the header records it. It must match the real
    // length.
    EXPECT_EQ(Le32(b, 2), b.size()) << "file size field";
    EXPECT_EQ(Le32(b, 14), 40u) << "info header size";
    EXPECT_EQ(static_cast<std::int32_t>(Le32(b, 18)), 48) << "width";
    EXPECT_EQ(static_cast<std::int32_t>(Le32(b, 22)), 48) << "height";
    EXPECT_EQ(Le16(b, 26), 1u) << "planes";
    EXPECT_EQ(Le16(b, 28), 24u) << "bits per pixel";
    EXPECT_EQ(Le32(b, 30), 0u) << "compression";
    // Offset 10 is where the pixels start. From there, 48 * 48 * 3 = 6912 bytes must fit before
    // the end of the file. Each 144-byte row is already a multiple of 4, so the rows need no
    // padding.
    EXPECT_LE(Le32(b, 10) + 48u * 48u * 3u, b.size()) << "pixel data";
}

class Shipped_Language : public ::testing::TestWithParam<const char*> {
protected:
    // The parameter is used unchanged as the file's stem: "Français" gives "Français.lng".
    std::string Name() const { return GetParam(); }
    fs::path File() const { return Language_Folder / (Name() + ".lng"); }
};

TEST_P(Shipped_Language, IsUtf8WithByteOrderMark) {
    const std::string bytes = Read_File_Bytes(File());
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_TRUE(Is_Valid_Utf8(bytes));
}

// Each built-in index must have been changed from Marker and must not be empty. Every other slot
// must still hold Marker, so a file that sets extra slots fails.
TEST_P(Shipped_Language, SetsEveryBuiltInTextAndNoOtherSlot) {
    const UI_Texts_Table table = Read_Over_Markers(File());
    std::set<int> built_in;
    for (const Default_Text& t : Default_Texts) {
        built_in.insert(t.index);
        EXPECT_NE(table[t.index], Marker) << "STR" << t.index << " missing";
        EXPECT_FALSE(table[t.index].empty()) << "STR" << t.index << " empty";
    }
    for (int i = 0; i < UI_Texts_Table::Slot_Count; ++i) {
        if (!built_in.contains(i)) {
            EXPECT_EQ(table[i], Marker) << "STR" << i << " is not a built-in text";
        }
    }
}

// Texts are joined with numbers and names at run time ("Error row " + n +
// "!! ..."), and a few are formatted with integers ("%d") or texts ("%s").
TEST_P(Shipped_Language, KeepsBlanksAtEitherEndAndFormatMarks) {
    UI_Texts_Table table = Defaults();
    table.Read_Lang_File(File());
    for (const Default_Text& t : Default_Texts) {
        const std::string english(t.text);
        const std::string& text = table[t.index];
        SCOPED_TRACE("STR" + std::to_string(t.index) + " = \"" + text + "\"");
        EXPECT_EQ(Leading_Blanks(text), Leading_Blanks(english));
        EXPECT_EQ(Trailing_Blanks(text), Trailing_Blanks(english));
        // Counting every "%", not only "%d" and "%s", catches other conversions and stray percent
        // signs that the narrower counts miss.
        EXPECT_EQ(Count(text, "%"), Count(english, "%"));
        EXPECT_EQ(Count(text, "%d"), Count(english, "%d"));
        EXPECT_EQ(Count(text, "%s"), Count(english, "%s"));
        // No text may hold a tab, carriage return or line feed.
        EXPECT_EQ(text.find_first_of("\t\r\n"), std::string::npos);
    }
    // Beyond matching the English count, these four slots must hold exactly one "%d" in every
    // language.
    for (const int i : {1197, 1198, 1199, 1533})
        EXPECT_EQ(Count(table[i], "%d"), 1u) << "STR" << i;
}

// Load_Lang finds the file by the language's name, accents included.
TEST_P(Shipped_Language, LoadsByName) {
    // Load_Lang gets only the folder and the name. Comparing every slot with a direct read over
    // the defaults shows that it found this file and started from the defaults.
    Workspace ws;
    ws.Language_Dir = Language_Folder;
    ws.Lang_Name = Name();
    UI_Texts_Table table;
    Load_Lang(ws, table);
    // An unchanged Lang_Name shows the file was found. When no file is found, Load_Lang sets
    // Lang_Name to "English".
    EXPECT_EQ(ws.Lang_Name, Name());
    UI_Texts_Table direct = Defaults();
    direct.Read_Lang_File(File());
    for (int i = 0; i < UI_Texts_Table::Slot_Count; ++i)
        ASSERT_EQ(table[i], direct[i]) << "STR" << i;
}

// Each test is named by its index and the name's first two bytes, such as "0_En" or "3_Fr".
INSTANTIATE_TEST_SUITE_P(, Shipped_Language,
                         ::testing::Values("English", "Italiano", "Deutsch", "Français", "Español"),
                         [](const auto& info) {
                             return std::to_string(info.index) + "_" +
                                    std::string(info.param).substr(0, 2);
                         });

// English.lng read over the defaults must leave every slot as the built-in table has it, slots
// without a built-in text included.
TEST(Shipped_Languages, EnglishReproducesTheBuiltInTable) {
    const UI_Texts_Table defaults = Defaults();
    UI_Texts_Table table = Defaults();
    table.Read_Lang_File(Language_Folder / "English.lng");
    for (int i = 0; i < UI_Texts_Table::Slot_Count; ++i)
        EXPECT_EQ(table[i], defaults[i]) << "STR" << i;
}

// A copy of the English file under another name would pass the checks above.
TEST(Shipped_Languages, TranslationsDifferFromEnglishInMostTexts) {
    const UI_Texts_Table english = Defaults();
    for (const char* name : {"Italiano", "Deutsch", "Français", "Español"}) {
        UI_Texts_Table table = Defaults();
        table.Read_Lang_File(Language_Folder / (std::string(name) + ".lng"));
        std::size_t same = 0;
        for (const Default_Text& t : Default_Texts)
            same += table[t.index] == english[t.index];
        // Integer division sets the limit: with 1000 built-in texts, up to 249 may equal English.
        EXPECT_LT(same, Default_Text_Count / 4) << name;
    }
}

TEST(Shipped_Languages, EveryLanguageFileHasAFlagAndThereIsADefault) {
    Expect_Flag_Picture(Language_Folder / "DefaultFlag.bmp");
    // Every .lng in the folder, shipped or added, needs a .bmp with the same stem. DefaultFlag.bmp
    // is checked on its own first.
    for (const auto& entry : fs::directory_iterator(Language_Folder)) {
        if (entry.path().extension() == ".lng") {
            fs::path flag = entry.path();
            // replace_extension changes the copy in flag and returns it, leaving entry untouched.
            Expect_Flag_Picture(flag.replace_extension(".bmp"));
        }
    }
}

} // namespace
} // namespace vantorel
