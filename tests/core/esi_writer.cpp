/*
 * Tests the ESI writer by building its two source files in a temporary configuration folder,
 * running Create_ESI_File and reading the result back as CR LF separated lines. The Esi fixture
 * owns the folder and the Workspace that points at it. Settings and Variables write the sources.
 * Generate, Pdo_Lines, Pdo_Values and Line_With each regenerate the file before searching it, so
 * they see whatever sources were written last. Other tests call ESI_Escape, ESI_Data_Type,
 * Three_Digits and ESI_Lines directly, and the last ones cover parse failures and saving with an
 * overwrite prompt.
 */
#include "ethercat/esi_writer.h"

#include "english_texts.h"
#include "ethercat/esi_identity.h"
#include "temp_dir.h"
#include "util/codepage.h"
#include "util/error.h"
#include "util/xml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::Read_All;
using test::Temp_Dir;
using Lines = std::vector<std::string>;

// One row of the variables table: only the type is required and the enable flag defaults to "Y".
// An empty enable or length leaves that attribute out of the row.
struct Var {
    Var(std::string t, std::string e = "Y", std::string l = "", std::string n = "")
        : type(std::move(t)), enable(std::move(e)), length(std::move(l)), name(std::move(n)) {}
    std::string type;
    std::string enable; // empty: no Enable attribute
    std::string length; // empty: no Length attribute
    std::string name;
};

// Builds row elements with attributes in the order Enable, Type, Length, Name. Name is always
// written, even when empty, so a row can carry an empty name.
std::string Rows_Xml(const std::vector<Var>& vars) {
    std::string xml;
    for (const Var& v : vars) {
        xml += "<row";
        if (!v.enable.empty())
            xml += " Enable=\"" + v.enable + "\"";
        xml += " Type=\"" + v.type + "\"";
        if (!v.length.empty())
            xml += " Length=\"" + v.length + "\"";
        xml += " Name=\"" + v.name + "\"/>";
    }
    return xml;
}

// n copies of one row, for cases where only the count and the type matter.
std::vector<Var> Repeat(int n, const Var& v) {
    return std::vector<Var>(static_cast<std::size_t>(n), v);
}

// n enabled rows of one type named v0, v1 and so on, so that entries can be told apart by name in
// the output.
std::vector<Var> Numbered(int n, const std::string& type) {
    std::vector<Var> vars;
    for (int i = 0; i < n; ++i)
        vars.push_back({type, "Y", "", "v" + std::to_string(i)});
    return vars;
}

// Splits on CR LF, the line end the generator writes. A final piece without CR LF gets a marker
// appended, so a missing last line end shows up in any comparison. A trailing CR LF adds no empty
// line, and empty text gives no lines.
Lines Split_Lines(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<missing CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A configuration folder with the two source files the generator reads.
class Esi : public ::testing::Test {
protected:
    // Only the paths are set here and nothing is written, so a test that calls neither Settings
    // nor Variables runs the generator with both source files absent.
    Esi() {
        ws.Conf_Dir = dir.path();
        ws.File_ParGen = dir / "ParGen.xml";
        ws.File_EtherCAT = dir / "EtherCAT_Slave.xml";
    }
    // The comment after the root element checks that trailing content does not stop the settings
    // from being read.
    void Settings(const std::string& keys) {
        dir.Write("ParGen.xml", "<Par_Gen>" + keys + "</Par_Gen><!--SW_VERSION = 1.117-->");
    }
    // Slave-to-master rows become inputs and master-to-slave rows outputs. mts defaults to empty
    // because most tests only need inputs.
    void Variables(const std::vector<Var>& stm, const std::vector<Var>& mts = {}) {
        dir.Write("EtherCAT_Slave.xml",
                  "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" +
                      Rows_Xml(stm) + "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>" +
                      Rows_Xml(mts) + "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables>" +
                      "</EtherCAT_Slave><!--SW_VERSION = 1.000-->");
    }
    // Regenerates out.xml on every call, so helpers used one after another in a test all see the
    // current sources.
    Lines Generate() {
        const auto target = dir / "out.xml";
        Create_ESI_File(ws, target);
        return Split_Lines(Read_All(target));
    }
    // The lines between the inputs sync manager and the mailbox.
    Lines Pdo_Lines() {
        const Lines all = Generate();
        auto first = std::find_if(all.begin(), all.end(), [](const std::string& l) {
            return l.find(">Inputs</Sm>") != std::string::npos;
        });
        // The mailbox line is matched exactly, with its eight-space indent. Both bounds are
        // exclusive, so the result starts with the first PDO line after the inputs sync manager.
        auto last = std::find(all.begin(), all.end(), "        <Mailbox DataLinkLayer=\"true\">");
        // A one-line marker instead of an empty list makes a missing section fail visibly rather
        // than compare equal to an expected empty result.
        if (first == all.end() || last == all.end())
            return {"<sections not found>"};
        return Lines(first + 1, last);
    }
    // The values of one element kind in the PDO lines, padding entries included.
    Lines Pdo_Values(const std::string& element) {
        Lines values;
        const std::string open = "<" + element + ">";
        for (const std::string& l : Pdo_Lines()) {
            const std::size_t at = l.find(open);
            if (at != std::string::npos)
                values.push_back(l.substr(at + open.size(), l.find("</") - at - open.size()));
        }
        return values;
    }
    // Returns the first matching line of a fresh generation, or a placeholder naming the part, so
    // a failed HasSubstr shows what was looked for.
    std::string Line_With(const std::string& part) {
        for (const std::string& l : Generate())
            if (l.find(part) != std::string::npos)
                return l;
        return "<no line with " + part + ">";
    }

    Temp_Dir dir;
    Workspace ws;
};

// Copy of the embedded image digits, used both in the check below and in the expected vendor,
// group and device lines.
const std::string Image(esi::Image_Hex);

// Two hex digits stand for one byte, so 690 digits are the 345 bytes named in the size field,
// digit offset 4 is byte 2 and digit offset 36 is byte 18. The size field is stored little-endian.
TEST(Esi_Identity, Image_Is_A_16_By_14_Bitmap_In_690_Lower_Case_Digits) {
    EXPECT_EQ(Image.size(), 690u);
    EXPECT_EQ(Image.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Image.substr(0, 4), "424d");               // "BM"
    EXPECT_EQ(Image.substr(4, 8), "59010000");           // 345 bytes
    EXPECT_EQ(Image.substr(36, 16), "100000000e000000"); // 16 x 14
    EXPECT_EQ(esi::Vendor_Id.size(), 8u);
    EXPECT_EQ(esi::Product_Code, "00009DA0");
}

// With no settings and no variables the whole file is fixed: the default name, revision #x00, and
// nothing between the inputs sync manager and the mailbox. Since Split_Lines would mark a last
// line without CR LF, this comparison also proves that every line ends in CR LF.
TEST_F(Esi, Without_Sources_Writes_The_Fixed_Description_Line_For_Line) {
    const Lines expected{
        R"(<?xml version="1.0"?>)",
        R"(<EtherCATInfo xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="EtherCATInfo.xsd" Version="1.6">)",
        R"(  <Vendor>)",
        R"(    <Id>#x00000E4D</Id>)",
        R"(    <Name>Tarvex</Name>)",
        "    <ImageData16x14>" + Image + "</ImageData16x14>",
        R"(  </Vendor>)",
        R"(  <Descriptions>)",
        R"(    <Groups>)",
        R"(      <Group SortOrder="0">)",
        R"(        <Type>Tarvex Slaves</Type>)",
        R"(        <Name LcId="1031">Tarvex Slaves</Name>)",
        R"(        <Name LcId="1033">Tarvex Slaves</Name>)",
        "        <ImageData16x14>" + Image + "</ImageData16x14>",
        R"(      </Group>)",
        R"(    </Groups>)",
        R"(    <Devices>)",
        R"(      <Device Physics="YY">)",
        R"(        <Type ProductCode="#x00009DA0" RevisionNo="#x00">EtherCAT Slave</Type>)",
        R"(        <Name LcId="1033">EtherCAT Slave</Name>)",
        R"(        <Name LcId="1031">EtherCAT Slave</Name>)",
        R"(        <Info>)",
        R"(          <StateMachine>)",
        R"(            <Timeout>)",
        R"(              <PreopTimeout>2000</PreopTimeout>)",
        R"(              <SafeopOpTimeout>9000</SafeopOpTimeout>)",
        R"(              <BackToInitTimeout>5000</BackToInitTimeout>)",
        R"(              <BackToSafeopTimeout>200</BackToSafeopTimeout>)",
        R"(            </Timeout>)",
        R"(          </StateMachine>)",
        R"(          <Mailbox>)",
        R"(            <Timeout>)",
        R"(              <RequestTimeout>100</RequestTimeout>)",
        R"(              <ResponseTimeout>2000</ResponseTimeout>)",
        R"(            </Timeout>)",
        R"(          </Mailbox>)",
        R"(          <IdentificationReg134>true</IdentificationReg134>)",
        R"(        </Info>)",
        R"(        <GroupType>Tarvex Slaves</GroupType>)",
        R"(        <Fmmu>Outputs</Fmmu>)",
        R"(        <Fmmu>Inputs</Fmmu>)",
        R"(        <Sm MinSize="0" MaxSize="0" DefaultSize="0" StartAddress="#x1FFF" ControlByte="#x26" Enable="0">MBoxOut</Sm>)",
        R"(        <Sm MinSize="0" MaxSize="0" DefaultSize="0" StartAddress="#x1FFF" ControlByte="#x22" Enable="0">MBoxIn</Sm>)",
        R"(        <Sm StartAddress="#x1000" ControlByte="#x64" DefaultSize="1" Enable="1">Outputs</Sm>)",
        R"(        <Sm StartAddress="#x1000" ControlByte="#x20" DefaultSize="1" Enable="1">Inputs</Sm>)",
        R"(        <Mailbox DataLinkLayer="true">)",
        R"(          <EoE />)",
        R"(          <CoE SdoInfo="true" SegmentedSdo="true" CompleteAccess="true" />)",
        R"(          <FoE />)",
        R"(        </Mailbox>)",
        R"(        <Dc>)",
        R"(          <OpMode>)",
        R"(            <Name>Synchron</Name>)",
        R"(            <Desc>SM-Synchron</Desc>)",
        R"(            <AssignActivate>#x0</AssignActivate>)",
        R"(            <CycleTimeSync0 Factor="1">0</CycleTimeSync0>)",
        R"(            <ShiftTimeSync0>0</ShiftTimeSync0>)",
        R"(            <CycleTimeSync1 Factor="1">0</CycleTimeSync1>)",
        R"(          </OpMode>)",
        R"(          <OpMode>)",
        R"(            <Name>DC</Name>)",
        R"(            <Desc>DC-Synchron</Desc>)",
        R"(            <AssignActivate>#x300</AssignActivate>)",
        R"(            <CycleTimeSync0 Factor="1">0</CycleTimeSync0>)",
        R"(            <ShiftTimeSync0>0</ShiftTimeSync0>)",
        R"(            <CycleTimeSync1 Factor="1">0</CycleTimeSync1>)",
        R"(          </OpMode>)",
        R"(        </Dc>)",
        R"(        <Eeprom>)",
        R"(          <ByteSize>2048</ByteSize>)",
        R"(          <ConfigData>800F00CC8813ff00010000800000</ConfigData>)",
        R"(        </Eeprom>)",
        "        <ImageData16x14>" + Image + "</ImageData16x14>",
        R"(      </Device>)",
        R"(    </Devices>)",
        R"(  </Descriptions>)",
        R"(</EtherCATInfo>)",
    };
    EXPECT_EQ(Generate(), expected);
}

TEST_F(Esi, Three_Bools_Give_One_Block_Padded_To_The_Byte) {
    // Three 1-bit entries use 3 bits, and the run is closed by a 5-bit padding entry with index
    // #x0, no name and no data type, written with tabs unlike the real entries. Entry indexes
    // count up from #x6000, and an empty line comes before each entry and before the closing tag.
    Variables({{"Bool", "Y", "1", "a"}, {"Bool", "Y", "1", "b"}, {"Bool", "Y", "1", "c"}});
    const Lines expected{
        R"(        <TxPdo Mandatory="true" Fixed="true" Sm="3">)",
        R"(          <Index>#x1A00</Index>)",
        R"(          <Name>Inputs_000</Name>)",
        "",
        "          <Entry>",
        "            <Index>#x6000</Index>",
        "            <SubIndex>0</SubIndex>",
        "            <BitLen>1</BitLen>",
        "            <Name>a</Name>",
        "            <DataType>BIT</DataType>",
        "          </Entry>",
        "",
        "          <Entry>",
        "            <Index>#x6001</Index>",
        "            <SubIndex>0</SubIndex>",
        "            <BitLen>1</BitLen>",
        "            <Name>b</Name>",
        "            <DataType>BIT</DataType>",
        "          </Entry>",
        "",
        "          <Entry>",
        "            <Index>#x6002</Index>",
        "            <SubIndex>0</SubIndex>",
        "            <BitLen>1</BitLen>",
        "            <Name>c</Name>",
        "            <DataType>BIT</DataType>",
        "          </Entry>",
        "",
        "\t\t\t\t\t<Entry>",
        "\t\t\t\t\t\t<Index>#x0</Index>",
        "\t\t\t\t\t\t<SubIndex>0</SubIndex>",
        "\t\t\t\t\t\t<BitLen>5</BitLen>",
        "\t\t\t\t\t</Entry>",
        "",
        "        </TxPdo>",
    };
    EXPECT_EQ(Pdo_Lines(), expected);
    // Even one input byte moves the outputs sync manager from #x1000 to #x1004.
    EXPECT_THAT(Line_With(">Outputs</Sm>"), ::testing::HasSubstr("StartAddress=\"#x1004\""));
}

// One table of rows with the expected BitLen values in output order and the expected outputs start
// as the hex digits after #x.
struct Padding_Case {
    const char* label;
    std::vector<Var> rows;
    Lines bit_lengths; // padding entries included
    const char* outputs_start;
};

// Gives gtest a readable parameter description in test output.
void PrintTo(const Padding_Case& c, std::ostream* os) {
    *os << c.label;
}

class Esi_Padding : public Esi, public ::testing::WithParamInterface<Padding_Case> {};

TEST_P(Esi_Padding, Pads_Bit_Runs_And_Places_The_Outputs_After_Three_Input_Buffers) {
    Variables(GetParam().rows);
    EXPECT_EQ(Pdo_Values("BitLen"), GetParam().bit_lengths);
    EXPECT_THAT(Line_With(">Outputs</Sm>"),
                ::testing::HasSubstr(std::string("StartAddress=\"#x") + GetParam().outputs_start));
}

// Padding closes each run of bit entries at a byte boundary, either before a non-bit entry or at
// the end. A bool then an Int16 gives 1, 7, 16, and Bool, Int8, Bool is padded twice. Rows of
// unknown type count as 1-bit entries. Each expected outputs start is three times the input bytes
// rounded up to four: nine bools are 2 bytes, 6 rounds up to 8, giving #x1008; a 10-byte string
// gives 30, which rounds up to 32, giving #x1020.
INSTANTIATE_TEST_SUITE_P(
    Esi, Esi_Padding,
    ::testing::Values(
        Padding_Case{"eight_bools", Repeat(8, {"Bool"}), Lines(8, "1"), "1004"},
        Padding_Case{"nine_bools", Repeat(9, {"Bool"}),
                     [] {
                         Lines l(9, "1");
                         // Eight bools fill one byte exactly, so the ninth opens a second byte and
                         // its remaining 7 bits are padded.
                         l.push_back("7");
                         return l;
                     }(),
                     "1008"},
        Padding_Case{"bool_then_int16", {{"Bool"}, {"Int16", "Y", "2"}}, {"1", "7", "16"}, "100C"},
        Padding_Case{"string_length_10", {{"String", "Y", "10"}}, {"80"}, "1020"},
        Padding_Case{"bool_int8_bool",
                     {{"Bool"}, {"Int8", "Y", "1"}, {"Bool"}},
                     {"1", "7", "8", "1", "7"},
                     "100C"},
        // The variables window shows a row enabled unless it is "N".
        Padding_Case{"disabled_rows_left_out_unset_ones_kept",
                     {{"Bool"}, {"Int32", "N", "4"}, {"Bool", ""}, {"Bool"}},
                     {"1", "1", "1", "5"},
                     "1004"},
        Padding_Case{"four_byte_input", {{"Float32", "Y", "4"}}, {"32"}, "100C"},
        Padding_Case{
            "five_byte_input", {{"Int32", "Y", "4"}, {"UInt8", "Y", "1"}}, {"32", "8"}, "1010"},
        Padding_Case{"unknown_types_are_bits",
                     {{"ByteString", "Y", "10"}, {"word"}},
                     {"1", "1", "6"},
                     "1004"}),
    [](const auto& info) { return std::string(info.param.label); });

// A block holds at most 16 entries. The 17th opens a second block, #x1A01 named Inputs_001, while
// entry indexes keep counting to #x6010. The 19 indexes are 2 block indexes plus 17 entries, and
// names[18] is v16 because names[17] is the second block's name.
TEST_F(Esi, Seventeen_Entries_Give_Two_Closed_Blocks) {
    Variables(Numbered(17, "Int8"));
    const Lines indexes = Pdo_Values("Index");
    ASSERT_EQ(indexes.size(), 19u);
    EXPECT_EQ(indexes[0], "#x1A00");
    EXPECT_EQ(indexes[1], "#x6000");
    EXPECT_EQ(indexes[16], "#x600F");
    EXPECT_EQ(indexes[17], "#x1A01");
    EXPECT_EQ(indexes[18], "#x6010");
    const Lines names = Pdo_Values("Name");
    EXPECT_EQ(names[0], "Inputs_000");
    EXPECT_EQ(names[17], "Inputs_001");
    EXPECT_EQ(names[18], "v16");
    const Lines pdo = Pdo_Lines();
    // Each block is closed exactly once, and the last one is closed at the end of the section.
    EXPECT_EQ(std::count(pdo.begin(), pdo.end(), "        </TxPdo>"), 2);
    EXPECT_EQ(pdo.back(), "        </TxPdo>");
}

// Exactly 16 entries must not open an empty second block.
TEST_F(Esi, Sixteen_Entries_Give_One_Block_Closed_Once) {
    Variables(Numbered(16, "UInt16"));
    const Lines pdo = Pdo_Lines();
    EXPECT_EQ(std::count(pdo.begin(), pdo.end(), "        </TxPdo>"), 1);
    EXPECT_EQ(pdo.back(), "        </TxPdo>");
    EXPECT_EQ(Pdo_Values("Index").back(), "#x600F");
}

// Fifteen Int8 rows and a bool make 16 entries. The bool's 7-bit padding still goes into the first
// block before it closes, and the next Int8 opens the second block. The empty separator line sits
// just before the closing tag, hence the offsets 2 and 3.
TEST_F(Esi, Padding_Of_The_Sixteenth_Entry_Stays_In_Its_Block) {
    std::vector<Var> rows = Numbered(15, "Int8");
    rows.push_back({"Bool", "Y", "1", "flag"});
    rows.push_back({"Int8", "Y", "1", "next"});
    Variables(rows);
    const Lines pdo = Pdo_Lines();
    const auto close = std::find(pdo.begin(), pdo.end(), "        </TxPdo>");
    ASSERT_NE(close, pdo.end());
    EXPECT_EQ(*(close - 2), "\t\t\t\t\t</Entry>");
    EXPECT_EQ(*(close - 3), "\t\t\t\t\t\t<BitLen>7</BitLen>");
    EXPECT_EQ(*(close + 1), R"(        <TxPdo Mandatory="true" Fixed="true" Sm="3">)");
}

// Master-to-slave rows become an RxPdo on sync manager 2, with block index #x1600 and entries from
// #x7000, written before the inputs. A padding entry takes #x0 without using up an entry index, so
// the Int16 gets #x7001, and the padding entry has no name.
TEST_F(Esi, Master_To_Slave_Rules_Come_First_As_Outputs) {
    Variables({{"UInt8", "Y", "1", "in"}}, {{"Bool", "Y", "1", "out"}, {"Int16", "Y", "2", "o2"}});
    EXPECT_EQ(Pdo_Values("Index"),
              (Lines{"#x1600", "#x7000", "#x0", "#x7001", "#x1A00", "#x6000"}));
    EXPECT_EQ(Pdo_Values("Name"), (Lines{"Outputs_000", "out", "o2", "Inputs_000", "in"}));
    const Lines pdo = Pdo_Lines();
    EXPECT_EQ(pdo.front(), R"(        <RxPdo Mandatory="true" Fixed="true" Sm="2">)");
    EXPECT_EQ(std::count(pdo.begin(), pdo.end(), "        </RxPdo>"), 1);
    // Only the inputs size the outputs' start.
    EXPECT_THAT(Line_With(">Outputs</Sm>"), ::testing::HasSubstr("StartAddress=\"#x1004\""));
}

// An XML declaration comes before the root element, the outputs table is missing and the row has
// no Length, yet one input entry is still found.
TEST_F(Esi, Variables_Root_Is_The_First_Element) {
    dir.Write("EtherCAT_Slave.xml",
              "<?xml version=\"1.0\"?><EtherCAT_Slave><EtherCAT_Slave_Variables>"
              "<EtherCAT_Slave_To_Master><row Enable=\"Y\" Type=\"Int8\" Name=\"n\"/>"
              "</EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables></EtherCAT_Slave>");
    EXPECT_EQ(Pdo_Values("Name"), (Lines{"Inputs_000", "n"}));
}

// Type names match regardless of case and surrounding spaces. A length that is not a number gives
// 0 bits rather than an error.
TEST_F(Esi, String_Entry_Has_Its_Type_Name_And_Bit_Length) {
    Variables({{"String", "Y", "10", "text"}, {" string ", "Y", "x", "bad length"}});
    EXPECT_EQ(Pdo_Values("DataType"), (Lines{"STRING(n)", "STRING(n)"}));
    EXPECT_EQ(Pdo_Values("BitLen"), (Lines{"80", "0"}));
}

// Each case rewrites the settings and regenerates. Node address 258 is 0x0102 and shows as bytes
// 02 01 in the config data. 65537 does not fit 16 bits and, like non-numeric text, leaves the same
// bytes as no settings, while 65535 gives FFFF. The revision is upper-case hex with at least two
// digits: 300 is #x12C and -1 is #xFFFFFFFF. The name is escaped, and an empty name gives empty
// Type text.
TEST_F(Esi, Identity_Comes_From_The_Settings) {
    const struct {
        std::string keys;
        std::string type_line;
        std::string config_data;
    } cases[] = {
        {"", R"(RevisionNo="#x00">EtherCAT Slave</Type>)", "ff00010000800000"},
        {"<EtherCAT_Slave_Node_Address>258</EtherCAT_Slave_Node_Address>"
         "<EtherCAT_Slave_Revision_Number>1</EtherCAT_Slave_Revision_Number>",
         R"(RevisionNo="#x01">)", "ff00020100800000"},
        {"<EtherCAT_Slave_Node_Address>65537</EtherCAT_Slave_Node_Address>"
         "<EtherCAT_Slave_Revision_Number>300</EtherCAT_Slave_Revision_Number>",
         R"(RevisionNo="#x12C">)", "ff00010000800000"},
        {"<EtherCAT_Slave_Node_Address>node</EtherCAT_Slave_Node_Address>"
         "<EtherCAT_Slave_Revision_Number>rev</EtherCAT_Slave_Revision_Number>",
         R"(RevisionNo="#x00">)", "ff00010000800000"},
        {"<EtherCAT_Slave_Node_Address>65535</EtherCAT_Slave_Node_Address>"
         "<EtherCAT_Slave_Revision_Number>-1</EtherCAT_Slave_Revision_Number>",
         R"(RevisionNo="#xFFFFFFFF">)", "ff00FFFF00800000"},
        {"<EtherCAT_Slave_Name>Pump &amp; Valve &lt;1&gt; \xC2\xB0"
         "C</EtherCAT_Slave_Name>",
         "\">Pump &amp; Valve &lt;1&gt; &#xB0;C</Type>", "ff00010000800000"},
        {"<EtherCAT_Slave_Name></EtherCAT_Slave_Name>", R"(RevisionNo="#x00"></Type>)",
         "ff00010000800000"},
    };
    for (const auto& c : cases) {
        Settings(c.keys);
        const std::string type_line = Line_With("<Type ProductCode=");
        EXPECT_THAT(type_line, ::testing::HasSubstr(c.type_line)) << c.keys;
        EXPECT_THAT(Line_With("<ConfigData>"), ::testing::HasSubstr(c.config_data)) << c.keys;
    }
}

// The output is ASCII only. &, < and > become entities while quotes are kept, and other non-ASCII
// characters and tab become hex character references. Bytes that are not valid UTF-8 are read as
// Windows-1252, so 0x80 becomes U+20AC, and control characters become U+FFFD.
TEST(Esi_Escape, Writes_Plain_Ascii_Character_Data) {
    const std::pair<std::string, std::string> cases[] = {
        {"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'"},
        {"\xC2\xB0"
         "C",
         "&#xB0;C"},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", "&#x20AC; &#x1F600;"},
        {"\xB0"
         "C",
         "&#xB0;C"}, // not UTF-8: read as Windows-1252
        {"\x80", "&#x20AC;"},
        {"a\x01z", "a&#xFFFD;z"},
        {"tab\there", "tab&#x9;here"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ESI_Escape(in), out) << in;
}

// Builds the document directly with ESI_Lines and parses it back, checking that escaped text
// returns as the original UTF-8. Only entries with a Name element are collected, so entries
// without a name, such as padding, are left out.
TEST(Esi_Escape, Any_Name_Gives_A_Well_Formed_File_That_Reads_Back) {
    std::string every_byte; // not UTF-8: read as Windows-1252
    for (int b = 1; b < 256; ++b)
        every_byte += static_cast<char>(b);
    const std::string utf8 = "Temp \xC2\xB0"
                             "C \xE2\x82\xAC <&> \xF0\x9F\x98\x80 \t\r\n end";
    TESI_Data data;
    data.Slave_Name = utf8;
    data.Tx_Rules = {{"BIT", 1, every_byte}, {"SINT", 8, utf8}};

    const Xml_File file = Parse_Xml(ESI_Lines(data));
    ASSERT_TRUE(file.Parsed()) << file.error;
    const pugi::xml_node device =
        file.doc.child("EtherCATInfo").child("Descriptions").child("Devices").child("Device");
    EXPECT_EQ(std::string(device.child_value("Type")), utf8);
    const pugi::xml_node pdo = device.child("TxPdo");
    std::vector<std::string> names;
    for (pugi::xml_node entry : pdo.children("Entry"))
        if (entry.child("Name"))
            names.push_back(entry.child_value("Name"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], utf8);
    // Control characters other than tab, CR and LF are no XML characters.
    std::string expected = Cp1252_To_Utf8(every_byte);
    std::string cleaned;
    // Works byte by byte on the UTF-8 text. Every byte of a multi-byte sequence is 0x80 or above,
    // so only single-byte controls are replaced.
    for (char c : expected) {
        const auto b = static_cast<unsigned char>(c);
        cleaned += b < 0x20 && b != '\t' && b != '\n' && b != '\r' ? std::string("\xEF\xBF\xBD")
                                                                   : std::string(1, c);
    }
    EXPECT_EQ(names[0], cleaned);
}

// Unknown or empty types map to a 1-bit BIT. A string takes 8 bits per byte of length, and a
// negative length gives 0. The largest int32 length gives 0x7FFFFFF8, the biggest multiple of
// eight an int32 holds, instead of overflowing.
TEST(Esi_Types, Map_Table_Types_To_Esi_Types) {
    const struct {
        const char* type;
        std::int32_t length;
        const char* esi;
        std::int32_t bits;
    } cases[] = {
        {"Bool", 1, "BIT", 1},
        {"int8", 1, "SINT", 8},
        {" INT16 ", 2, "INT", 16},
        {"Int32", 4, "DINT", 32},
        {"UInt8", 1, "USINT", 8},
        {"UInt16", 2, "UINT", 16},
        {"UInt32", 4, "UDINT", 32},
        {"Float32", 4, "REAL", 32},
        {"String", 10, "STRING(n)", 80},
        {"String", -3, "STRING(n)", 0},
        {"ByteString", 10, "BIT", 1},
        {"", 0, "BIT", 1},
        {"String", 0x7FFFFFFF, "STRING(n)", 0x7FFFFFF8},
    };
    for (const auto& c : cases) {
        // Starting at -99 makes a call that leaves bits unset fail the check.
        std::int32_t bits = -99;
        EXPECT_EQ(ESI_Data_Type(c.type, c.length, bits), c.esi) << c.type;
        EXPECT_EQ(bits, c.bits) << c.type;
    }
}

// Numbers are zero-padded to three digits, and wider numbers are kept whole.
TEST(Esi_Types, Three_Digits_Pads_To_Three) {
    EXPECT_EQ(Three_Digits(0), "000");
    EXPECT_EQ(Three_Digits(9), "009");
    EXPECT_EQ(Three_Digits(10), "010");
    EXPECT_EQ(Three_Digits(99), "099");
    EXPECT_EQ(Three_Digits(100), "100");
    EXPECT_EQ(Three_Digits(1234), "1234");
}

// out.xml is filled in advance so the test can see that a File_Error naming the broken source is
// thrown before the target is touched. Both sources are rewritten valid at the start of each pass,
// so only one is broken at a time.
TEST_F(Esi, A_Source_That_Does_Not_Parse_Stops_Before_Writing) {
    const auto target = dir / "out.xml";
    dir.Write("out.xml", "previous");
    for (const char* broken : {"ParGen.xml", "EtherCAT_Slave.xml"}) {
        Settings("");
        Variables({{"Bool"}});
        dir.Write(broken, "<unclosed>");
        try {
            Create_ESI_File(ws, target);
            ADD_FAILURE() << "no error for " << broken;
        } catch (const File_Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(broken));
        }
        EXPECT_EQ(Read_All(target), "previous");
    }
}

// Prompt for tests: records every message in order, with a prefix on errors, and answers each
// confirmation with the fixed value.
class Scripted_Prompt : public Prompt {
public:
    explicit Scripted_Prompt(bool answer) : answer_(answer) {}
    void Error(const std::string& text) override { asked.push_back("error: " + text); }
    bool Confirm(const std::string& text) override {
        asked.push_back(text);
        return answer_;
    }
    Lines asked;

private:
    bool answer_;
};

// A path without an extension gets .xml, and a missing target is written without asking. When the
// target exists the user is asked once: no leaves the file as it was and returns false, yes
// overwrites it. The third call passes the name without extension and is still asked, so the
// extension is added before the existence check.
TEST_F(Esi, Save_Adds_The_Extension_And_Asks_Before_Replacing) {
    const UI_Texts_Table& texts = test::English_Texts();
    Scripted_Prompt no(false);
    EXPECT_TRUE(Save_ESI_File(ws, dir / "device", texts, no));
    EXPECT_TRUE(std::filesystem::exists(dir / "device.xml"));
    EXPECT_TRUE(no.asked.empty());

    dir.Write("device.xml", "mine");
    EXPECT_FALSE(Save_ESI_File(ws, dir / "device.xml", texts, no));
    EXPECT_EQ(no.asked, Lines{"File already exists! Do you want to overwrite the file?"});
    EXPECT_EQ(Read_All(dir / "device.xml"), "mine");

    Scripted_Prompt yes(true);
    EXPECT_TRUE(Save_ESI_File(ws, dir / "device", texts, yes));
    EXPECT_EQ(yes.asked.size(), 1u);
    EXPECT_THAT(Read_All(dir / "device.xml"), ::testing::StartsWith("<?xml"));
}

} // namespace
} // namespace vantorel
