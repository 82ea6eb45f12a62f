/*
 * Exercises small helpers: Str_To_Int and its decimal-only mode, the ASCII-only case and trim
 * helpers, Windows-1252, UTF-8 and UTF-16 conversion, atomic file writing, and the XML helpers
 * that load, parse, read children and write a document with a trailing version comment. File tests
 * each use their own Temp_Dir.
 */
#include "case_name.h"
#include "temp_dir.h"
#include "util/ascii.h"
#include "util/codepage.h"
#include "util/error.h"
#include "util/file_io.h"
#include "util/int_conv.h"
#include "util/xml.h"

#include <gtest/gtest.h>
#include <optional>

namespace vantorel {
namespace {

struct Int_Case {
    const char* text;
    std::optional<std::int32_t> value;
};

class Str_To_Int_Test : public testing::TestWithParam<Int_Case> {};

TEST_P(Str_To_Int_Test, Reads) {
    // std::nullopt stands for a refused text, so every case compares as an optional.
    EXPECT_EQ(Str_To_Int(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Leading spaces are allowed, but tabs and trailing blanks are not. "$", "0x" and "0X" mark hex,
// with or without a sign. Hex takes up to 32 bits and wraps, so "$FFFFFFFF" gives -1, while a
// decimal value past the int32 range is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Str_To_Int_Test,
    testing::Values(Int_Case{"0", 0}, Int_Case{"502", 502}, Int_Case{"  12", 12},
                    Int_Case{"-7", -7}, Int_Case{"+7", 7}, Int_Case{"$1F", 31},
                    Int_Case{"0x1f", 31}, Int_Case{"0X10", 16}, Int_Case{"-$10", -16},
                    Int_Case{"2147483647", 2147483647},
                    Int_Case{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                    Int_Case{"$FFFFFFFF", -1}, Int_Case{"2147483648", std::nullopt},
                    Int_Case{"$100000000", std::nullopt}, Int_Case{"12 ", std::nullopt},
                    Int_Case{"", std::nullopt}, Int_Case{" ", std::nullopt},
                    Int_Case{"-", std::nullopt}, Int_Case{"0x", std::nullopt},
                    Int_Case{"$", std::nullopt}, Int_Case{"1.5", std::nullopt},
                    Int_Case{"abc", std::nullopt}, Int_Case{"\t5", std::nullopt},
                    Int_Case{"99999999999999999999", std::nullopt}),
    [](const auto& info) { return test::Case_Name(info.index, info.param.text); });

TEST(Str_To_Int_Decimal, RefusesHexadecimal) {
    for (const char* hex : {"0x2", "$10", "-$10", "0X1F", " 0x0"})
        EXPECT_EQ(Str_To_Int(hex, Int_Digits::Decimal), std::nullopt) << hex;
    EXPECT_EQ(Str_To_Int(" -12", Int_Digits::Decimal), -12);
    // A leading zero is read as decimal, so "010" gives 10.
    EXPECT_EQ(Str_To_Int("010", Int_Digits::Decimal), 10);
    // Str_To_Int_Def returns the given default, here -1, when the text is refused.
    EXPECT_EQ(Str_To_Int_Def("0x2", -1, Int_Digits::Decimal), -1);
}

TEST(Ascii, UpperCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(Upper_Case("gga, rs485 1"), "GGA, RS485 1");
    // Bytes above 0x7F are left as they are, so the UTF-8 sequences survive.
    EXPECT_EQ(Upper_Case("w\xC2\xB0 \xC3\xA9"), "W\xC2\xB0 \xC3\xA9"); // degree sign, e-acute
}

TEST(Ascii, TrimRemovesBlanksAndControlCharacters) {
    // Control characters such as \x01 are stripped at the ends like blanks, and the blank inside
    // stays.
    EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(Trim("   "), "");
    // The pilcrow's two bytes are not blanks, so they stay at either end.
    EXPECT_EQ(Trim("\xC2\xB6x\xC2\xB6"), "\xC2\xB6x\xC2\xB6");
}

TEST(Ascii, SameTextNoCase) {
    EXPECT_TRUE(Same_Text_No_Case("Ship1", "SHIP1"));
    EXPECT_FALSE(Same_Text_No_Case("Ship1", "Ship12"));
    EXPECT_FALSE(Same_Text_No_Case("\xC3\xA9", "\xC3\x89")); // only ASCII folds
}

TEST(Codepage, Windows1252RoundTrip) {
    const std::string cp = "caf\xE9 \x80 \x96 \xB0";
    const std::string utf8 = Cp1252_To_Utf8(cp);
    EXPECT_EQ(utf8, "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 \xC2\xB0");
    // 0x80 and 0x96 become the euro sign and the en dash, and the conversion back restores the
    // same bytes.
    EXPECT_EQ(Utf8_To_Cp1252(utf8), cp);
}

TEST(Codepage, UnrepresentableBecomesQuestionMark) {
    EXPECT_EQ(Utf8_To_Cp1252("a\xE2\x86\x92"
                             "b\xF0\x9F\x98\x80"),
              "a?b?"); // arrow, emoji
    // An invalid UTF-8 byte on its own also becomes a single "?".
    EXPECT_EQ(Utf8_To_Cp1252("\xFF"), "?");
}

TEST(Codepage, Utf8Validity) {
    EXPECT_TRUE(Is_Valid_Utf8("plain \xC2\xB6 text"));
    EXPECT_FALSE(Is_Valid_Utf8("caf\xE9"));
    EXPECT_FALSE(Is_Valid_Utf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(Is_Valid_Utf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(Is_Valid_Utf8("\xE2\x82"));     // cut short
}

TEST(Codepage, Utf16BothByteOrders) {
    // The strings are built with explicit lengths so their zero bytes are kept.
    const std::string le("A\0\xB6\0=\0", 6);
    const std::string be("\0A\0\xB6\0=", 6);
    EXPECT_EQ(Utf16_To_Utf8(le, false), "A\xC2\xB6=");
    EXPECT_EQ(Utf16_To_Utf8(be, true), "A\xC2\xB6=");
    const std::string pair("\x3D\xD8\x00\xDE", 4); // U+1F600
    EXPECT_EQ(Utf16_To_Utf8(pair, false), "\xF0\x9F\x98\x80");
    const std::string lone("\x00\xD8", 2);
    // A lone high surrogate becomes U+FFFD.
    EXPECT_EQ(Utf16_To_Utf8(lone, false), "\xEF\xBF\xBD");
}

TEST(FileIo, AtomicWriteReplacesAndLeavesNoTemporary) {
    test::Temp_Dir dir;
    const auto file = dir / "a.xml";
    Write_File_Atomic(file, "one");
    Write_File_Atomic(file, "two");
    EXPECT_EQ(Read_File_Bytes(file), "two");
    // Exactly one entry in the folder shows no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileIo, WriteIntoMissingFolderThrowsNamingTheFile) {
    test::Temp_Dir dir;
    try {
        // With the parent folder missing, the write throws File_Error, and its message names the
        // file.
        Write_File_Atomic(dir / "missing" / "a.xml", "x");
        FAIL() << "no error";
    } catch (const File_Error& e) {
        EXPECT_NE(std::string(e.what()).find("a.xml"), std::string::npos);
    }
}

TEST(Xml, FirstNodeIsTheRootOnlyWhenItIsTheElement) {
    // Root is the document's first node. With a declaration, comment or doctype before the
    // element, Root has no child "b".
    EXPECT_EQ(std::string(Parse_Xml("<a><b>1</b></a>").Root().child("b").child_value()), "1");
    EXPECT_FALSE(Parse_Xml("<?xml version=\"1.0\"?><a><b>1</b></a>").Root().child("b"));
    EXPECT_FALSE(Parse_Xml("<!-- c --><a><b>1</b></a>").Root().child("b"));
    EXPECT_FALSE(Parse_Xml("<!DOCTYPE a><a><b>1</b></a>").Root().child("b"));
}

TEST(Xml, FlatLayoutWritesOneLine) {
    pugi::xml_document doc;
    // Start_Xml_Document returns the root element; the version is written as a comment after it.
    Start_Xml_Document(doc, "R", "1.000").append_child("row").append_attribute("A").set_value("1");
    EXPECT_EQ(Xml_To_String(doc, Xml_Layout::Flat),
              "<R><row A=\"1\"/></R><!--SW_VERSION = 1.000-->");
}

TEST(Xml, WritesRootThenVersionCommentWithoutDeclaration) {
    pugi::xml_document doc;
    pugi::xml_node root = Start_Xml_Document(doc, "NMEA_0183", "1.117");
    root.append_child("NMEA_Listener");
    const std::string text = Xml_To_String(doc);
    EXPECT_EQ(text.rfind("<NMEA_0183>", 0), 0u) << text;
    // The default layout puts a line break between the closing root tag and the version comment,
    // unlike Flat.
    EXPECT_NE(text.find("</NMEA_0183>\n<!--SW_VERSION = 1.117-->"), std::string::npos) << text;
    EXPECT_EQ(Xml_To_String(doc), text); // deterministic
}

TEST(Xml, LoadTellsMissingFromBroken) {
    test::Temp_Dir dir;
    // Load_Xml tells a missing file from a broken one. The error of the broken one names it, and
    // Load_Xml_Or_Throw throws File_Error for it.
    EXPECT_EQ(Load_Xml(dir / "none.xml").status, Xml_File::Status::Missing);
    const auto bad = dir.Write("bad.xml", "<a><b></a>");
    const Xml_File file = Load_Xml(bad);
    EXPECT_EQ(file.status, Xml_File::Status::Failed);
    EXPECT_NE(file.error.find("bad.xml"), std::string::npos);
    EXPECT_THROW(Load_Xml_Or_Throw(bad), File_Error);
}

TEST(Xml, ChildTextTellsMissingFromEmpty) {
    const Xml_File file = Parse_Xml("<r><e/><t>x</t></r>");
    // found tells an absent element from an empty one, and both give "" as text.
    EXPECT_FALSE(Child_Text(file.Root(), "m").found);
    EXPECT_TRUE(Child_Text(file.Root(), "e").found);
    EXPECT_EQ(Child_Text(file.Root(), "e").text, "");
    EXPECT_EQ(Child_Text(file.Root(), "t").text, "x");
}

} // namespace
} // namespace vantorel
