/*
 * Checks how Compile_Bank turns a configuration folder's settings file (ParGen.xml) and
 * access-table file (NMEA_0183_Set_Access.xml) into a bank image. The image is a general record of
 * serial, network and port values with a checksum, followed by a table of 12-byte rule slots. The
 * Bank_Test fixture points a Workspace at a temporary folder, writes either file through its
 * helpers, compiles, and reads values back with bank::Get or as byte lists. Rules are attribute
 * maps built from one accepted GSV rule on RS232, then written out as row elements. Save_Bank and
 * Serial_To_Code are tested at the end.
 */
#include "image/bank.h"
#include "nmea/catalogue.h"
#include "temp_dir.h"
#include "util/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace vantorel {
namespace {

using test::Read_All;
using test::Temp_Dir;

// DataField text of the baseline rule; it must match a GSV field in the catalogue, and the slot
// test shows the match ignores case and surrounding spaces.
const std::string GSV_Satellite_Id = "Satellite ID number [decimal]";

// The attributes of one access-table row, in file order.
const char* const Row_Attributes[] = {"Enable",  "Serial_Channel", "Sentence",
                                      "Index",   "DataField",      "PortOperation",
                                      "SwapAll", "Swap16",         "Position"};

// A rule: attribute name to text.
using Rule = std::map<std::string, std::string>;

// An accepted GSV rule on RS232, with some attributes changed.
Rule Make_Rule(const Rule& changes = {}) {
    // The baseline rule needs RS232 enabled in the settings file; without that file every rule
    // built from it is skipped.
    Rule r = {{"Enable", "Y"},
              {"Serial_Channel", "RS232"},
              {"Sentence", "GSV"},
              {"Index", ""},
              {"DataField", GSV_Satellite_Id},
              {"PortOperation", "None"},
              {"SwapAll", "N"},
              {"Swap16", "N"},
              {"Position", "0"}};
    // Each change replaces or adds a key; a key not in Row_Attributes stays in the map but Row_Xml
    // never writes it.
    for (const auto& [k, v] : changes)
        r[k] = v;
    return r;
}

// Writes one self-closing row with the attributes in Row_Attributes order. r.at throws
// std::out_of_range when a rule lacks one of them, so rules must start from Make_Rule. Values are
// pasted in as they are, so test values avoid quotes and ampersands.
std::string Row_Xml(const Rule& r) {
    std::string xml = "<row";
    for (const char* name : Row_Attributes)
        xml += std::string(" ") + name + "=\"" + r.at(name) + "\"";
    return xml + " Mnemonic=\"\"/>";
}

// A configuration folder with its two files written by the test.
class Bank_Test : public testing::Test {
protected:
    // Set_Files follows the change of Conf_Dir; the malformed-file test repeats the same pair so
    // that compiling reads from its own folder.
    Bank_Test() {
        ws.Conf_Dir = dir.path();
        Set_Files(ws);
    }

    // Each call overwrites the whole file, so a test can compile, rewrite the settings and compile
    // again. The comment sits after the root element, and compiling still succeeds with it there.
    void Write_ParGen(const std::string& children) {
        dir.Write("ParGen.xml", "<Par_Gen>" + children + "</Par_Gen><!--SW_VERSION = 1.117-->");
    }
    // Rows must sit under NMEA_0183/NMEA_Listener; the in-place test shows that a row anywhere
    // else is not read.
    void Write_Rows(const std::string& rows) {
        dir.Write("NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener>" + rows +
                                                  "</NMEA_Listener></NMEA_0183>"
                                                  "<!--SW_VERSION = 1.117-->");
    }
    // Rows are written in vector order, and accepted rows take slots in that same order.
    void Write_Rules(const std::vector<Rule>& rules) {
        std::string rows;
        for (const Rule& r : rules)
            rows += Row_Xml(r);
        Write_Rows(rows);
    }

    // Reads a little-endian value of width bytes at offset: Common_Constants stores 10000 = 0x2710
    // as 0x10 then 0x27.
    std::uint32_t At(std::size_t offset, std::size_t width) const {
        return bank::Get(result.image.data(), offset, width);
    }
    // Copies image bytes into ints so a failing EXPECT_EQ prints numbers rather than characters;
    // offset + count must stay within the image.
    std::vector<int> Bytes(std::size_t offset, std::size_t count) const {
        return {result.image.begin() + static_cast<std::ptrdiff_t>(offset),
                result.image.begin() + static_cast<std::ptrdiff_t>(offset + count)};
    }
    // The k-th rule slot, 12 bytes from bank::Item_Offset(k); a slot that no rule filled reads as
    // twelve zeros.
    std::vector<int> Slot(std::size_t k) const { return Bytes(bank::Item_Offset(k), 12); }
    // Each call replaces result, so expectations always read the latest compile.
    void Compile() { result = Compile_Bank(ws); }

    // Members are built before the constructor body runs, so dir.path() is ready when ws is set.
    Temp_Dir dir;
    Workspace ws;
    Bank_Result result;
};

// Every byte of the general record that the image sets; the rest is zero.
void Expect_General(const bank::Image& image, std::map<std::size_t, int> nonzero) {
    // Compares every byte before the checksum with the map, expecting zero where the map has no
    // entry, then checks the stored checksum against Compute_Checksum.
    for (std::size_t i = 0; i < bank::Checksum; ++i) {
        const auto it = nonzero.find(i);
        EXPECT_EQ(image[i], it == nonzero.end() ? 0 : it->second) << "offset " << i;
    }
    EXPECT_EQ(bank::Get(image.data(), bank::Checksum, 4), bank::Compute_Checksum(image.data()));
}

// General-record bytes that every compiled image in these tests holds, both values little-endian:
// 10000 is 0x2710, and 0x68800 spreads over four bytes, low byte first.
const std::map<std::size_t, int> Common_Constants = {
    {0x34, 0x10},  {0x35, 0x27},                             // 10000
    {0x258, 0x00}, {0x259, 0x88}, {0x25A, 0x06}, {0x25B, 0}, // 0x68800
};

TEST_F(Bank_Test, Without_Files_The_Image_Holds_The_Device_Defaults) {
    Compile();
    auto expected = Common_Constants;
    // Map insert skips keys that are already present, so these entries must not repeat the common
    // offsets. 9600 is 0x2580, stored as 0x80 then 0x25; addresses take one octet per byte, in
    // order.
    expected.insert({
        {0x0C, 0x80}, {0x0D, 0x25},                             // RS485 1 baud 9600
        {0x28, 192},  {0x29, 168},  {0x2A, 2},    {0x2B, 205},  // IP
        {0x2C, 255},  {0x2D, 255},  {0x2E, 255},                // mask
        {0x30, 255},  {0x31, 255},  {0x32, 255},  {0x33, 255},  // gateway
        {0x36, 0x11}, {0x37, 0x27}, {0x38, 0x11}, {0x39, 0x27}, // 10001 twice
        {0x3C, 0x80}, {0x3D, 0x25},                             // RS232 baud 9600
    });
    Expect_General(result.image, expected);
    EXPECT_EQ(result.image.size(), 3584u);
    EXPECT_EQ(result.accepted, 0);
    // The checksum of this default image is a fixed number, so any change to a default byte
    // changes it.
    EXPECT_EQ(At(bank::Checksum, 4), 2991u);
    // With no access file, the rule count and every slot after the general record stay zero.
    EXPECT_EQ(Bytes(bank::General_Size, bank::Image_Size - bank::General_Size),
              std::vector<int>(bank::Image_Size - bank::General_Size, 0));
}

TEST_F(Bank_Test, Enabled_Serial_Lines_Carry_Their_Settings) {
    Write_ParGen("<RS232_ENABLE>1</RS232_ENABLE><RS232_BAUDRATE>19200</RS232_BAUDRATE>"
                 "<RS232_PARITY>even</RS232_PARITY><RS232_STOP_BITS>2 bits</RS232_STOP_BITS>"
                 "<RS485_1_ENABLE>0</RS485_1_ENABLE><RS485_1_BAUDRATE>38400</RS485_1_BAUDRATE>"
                 "<RS485_2_ENABLE>0</RS485_2_ENABLE><RS485_2_PARITY>ODD</RS485_2_PARITY>");
    Compile();
    EXPECT_EQ(At(bank::RS232_Baud, 4), 19200u);
    EXPECT_EQ(At(bank::RS232_Parity, 2), 2u);
    EXPECT_EQ(At(bank::RS232_Stop_Bits, 4), 2u);
    // Channel_Mask has bit 1 for RS232, 2 for RS485 1 and 4 for RS485 2, the same bits that
    // Serial_To_Code checks.
    EXPECT_EQ(At(bank::Channel_Mask, 1), 1u);
    // A disabled line ignores its keys: RS485 1 keeps 9600 and stop bits 0 although 38400 was
    // given, and RS485 2 stays all zero.
    EXPECT_EQ(At(bank::RS485_1_Baud, 4), 9600u);
    EXPECT_EQ(At(bank::RS485_1_Stop_Bits, 4), 0u);
    EXPECT_EQ(Bytes(bank::RS485_2_Baud, 6), std::vector<int>(6, 0));

    // The second write replaces the file, so the RS232 baud and parity from the first write are
    // gone.
    Write_ParGen("<RS485_1_ENABLE>1</RS485_1_ENABLE><RS485_2_ENABLE>1</RS485_2_ENABLE>"
                 "<RS485_2_BAUDRATE>300</RS485_2_BAUDRATE><RS485_2_PARITY>Odd</RS485_2_PARITY>"
                 "<RS485_2_STOP_BITS>2 BITS</RS485_2_STOP_BITS><RS232_ENABLE>true</RS232_ENABLE>");
    Compile();
    // 6 = 2 + 4, both RS485 lines; RS232 'true' is not taken as enabled, and its baud reads 9600
    // again.
    EXPECT_EQ(At(bank::Channel_Mask, 1), 6u);
    // An enabled line with no baud key gets 4800, while the no-file image holds 9600 for RS485 1.
    EXPECT_EQ(At(bank::RS485_1_Baud, 4), 4800u); // enabled, key missing
    EXPECT_EQ(At(bank::RS485_1_Parity, 2), 0u);
    EXPECT_EQ(At(bank::RS485_1_Stop_Bits, 4), 1u);
    EXPECT_EQ(At(bank::RS485_2_Baud, 4), 300u); // the plain number, not a list entry
    // Parity and stop bits match regardless of case: 'Odd' gives 1 and '2 BITS' gives 2, each read
    // here as one byte.
    EXPECT_EQ(At(bank::RS485_2_Parity, 1), 1u);
    EXPECT_EQ(At(bank::RS485_2_Stop_Bits, 1), 2u);
    EXPECT_EQ(At(bank::RS232_Baud, 4), 9600u);
}

TEST_F(Bank_Test, Network_Keys_With_Their_Defaults_And_Truncation) {
    struct Case {
        const char* what;
        std::string keys;
        std::vector<int> ip, mask, gateway;
        std::uint32_t port;
    };
    const Case cases[] = {
        {"settings file without keys",
         "",
         {192, 168, 0, 5},
         {255, 255, 255, 0},
         {255, 255, 255, 255},
         502},
        {"gateway off keeps 255s",
         "<Modbus_TCP_Slave_GAT1>10</Modbus_TCP_Slave_GAT1>"
         "<Modbus_TCP_Slave_EN_GAT>true</Modbus_TCP_Slave_EN_GAT>",
         {192, 168, 0, 5},
         {255, 255, 255, 0},
         {255, 255, 255, 255},
         502},
        {"gateway on",
         "<Modbus_TCP_Slave_GAT1>10</Modbus_TCP_Slave_GAT1>"
         "<Modbus_TCP_Slave_EN_GAT>1</Modbus_TCP_Slave_EN_GAT>",
         {192, 168, 0, 5},
         {255, 255, 255, 0},
         {10, 168, 0, 1},
         502},
        {"low bytes kept",
         "<Modbus_TCP_Slave_IP1>300</Modbus_TCP_Slave_IP1><Modbus_TCP_Slave_IP2>-1"
         "</Modbus_TCP_Slave_IP2><Modbus_TCP_Slave_SM4>x</Modbus_TCP_Slave_SM4>"
         "<Modbus_TCP_Slave_Port>70000</Modbus_TCP_Slave_Port>",
         {44, 255, 0, 5},
         {255, 255, 255, 0},
         {255, 255, 255, 255},
         4464},
        {"port not a number",
         "<Modbus_TCP_Slave_Port>5o2</Modbus_TCP_Slave_Port>",
         {192, 168, 0, 5},
         {255, 255, 255, 0},
         {255, 255, 255, 255},
         502},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write_ParGen(c.keys);
        Compile();
        EXPECT_EQ(Bytes(bank::IP_Address, 4), c.ip);
        EXPECT_EQ(Bytes(bank::Subnet_Mask, 4), c.mask);
        EXPECT_EQ(Bytes(bank::Gateway, 4), c.gateway);
        EXPECT_EQ(At(bank::Modbus_Port, 2), c.port);
        // The Modbus port is written at two offsets and both must agree; the update port and the
        // rule table address stay fixed whatever the keys say.
        EXPECT_EQ(At(bank::Modbus_Port_Copy, 2), c.port);
        EXPECT_EQ(At(bank::Update_Port, 2), 10000u);
        EXPECT_EQ(At(bank::Rule_Table_Address, 4), 0x68800u);
        // No ENABLE keys are written in these cases, so no serial line is on.
        EXPECT_EQ(At(bank::Channel_Mask, 1), 0u);
        EXPECT_EQ(At(bank::Checksum, 4), bank::Compute_Checksum(result.image.data()));
    }
}

// Enables all three serial lines so that a rule on any channel resolves.
const std::string All_Channels = "<RS232_ENABLE>1</RS232_ENABLE><RS485_1_ENABLE>1</RS485_1_ENABLE>"
                                 "<RS485_2_ENABLE>1</RS485_2_ENABLE>";

TEST_F(Bank_Test, Gsv_Rule_Fills_Its_Twelve_Byte_Slot) {
    Write_ParGen("<RS485_1_ENABLE>1</RS485_1_ENABLE>");
    const Rule gsv = Make_Rule({{"Serial_Channel", "RS485 / RS422"},
                                {"Index", "12"},
                                {"PortOperation", ": 100"},
                                {"SwapAll", "Y"},
                                {"Position", "20"}});
    // Traced from the rule: 0x14 0x00 is Position 20, the first 0x01 is the code Serial_To_Code
    // gives 'RS485 / RS422', and 0x0C is Index 12. The 0x01 before the index comes from SwapAll Y
    // with Swap16 N; the next test gives 2 for Swap16 alone and 3 for both.
    const std::vector<int> expected = {0x0A, 0x00, 0x14, 0x00, 0x01, 0x03,
                                       0x02, 0x01, 0x0C, 0x00, 0x00, 0x00};
    // 'RS485 1' names the same line and must give the same slot.
    Rule old_name = gsv;
    old_name["Serial_Channel"] = "RS485 1";
    // Lowercase and padded values compile to the same slot, whereas calling Serial_To_Code
    // directly with 'rs232' returns -1.
    Rule lower = gsv;
    lower["Serial_Channel"] = " rs485 / rs422 ";
    lower["Sentence"] = "gsv";
    lower["DataField"] = " satellite id NUMBER [Decimal] ";
    lower["SwapAll"] = "y";
    lower["Index"] = " 12 ";
    lower["Position"] = " 20";
    for (const Rule& r : {gsv, old_name, lower}) {
        SCOPED_TRACE(Row_Xml(r));
        Write_Rules({r});
        Compile();
        EXPECT_EQ(result.accepted, 1);
        EXPECT_EQ(At(bank::Rule_Count, 4), 1u);
        EXPECT_EQ(Slot(0), expected);
        // One row fills slot 0 only, so slot 1 stays zero.
        EXPECT_EQ(Slot(1), std::vector<int>(12, 0));
    }
}

// The instance byte keeps Index only for some sentence and field pairs: VDM fields 4 and 5, GSV
// fields 1 and 6, XDR field 3, and the $-prefixed sentences other than $VTHC0. Elsewhere it is 0.
// Index '300' keeps its low byte, 44, and 'x' gives 0.
TEST_F(Bank_Test, Instance_Index_Only_Where_The_Sentence_Has_Instances) {
    Write_ParGen(All_Channels);
    struct Case {
        const char* sentence;
        int field;
        const char* index;
        int stored;
    };
    const Case cases[] = {
        {"GGA", 0, "5", 0},    {"VDM", 0, "3", 0},    {"VDM", 4, "3", 3},    {"VDM", 5, "3", 3},
        {"GSV", 1, "7", 7},    {"GSV", 2, "7", 0},    {"GSV", 6, "7", 7},    {"GSV", 7, "7", 0},
        {"XDR", 3, "2", 2},    {"$PJELA", 0, "9", 9}, {"$VTHA3", 0, "4", 4}, {"$VTHS0", 0, "4", 4},
        {"$VTHC0", 0, "4", 0}, {"XDR", 0, "300", 44}, {"XDR", 0, "x", 0},
    };
    std::vector<Rule> rules;
    for (const Case& c : cases) {
        // DataField is taken from the catalogue entry, so each row names a field that the sentence
        // has; ASSERT_NE stops the test if the catalogue lacks it.
        const int number = Find_Sentence(c.sentence);
        const TFieldSentence* field = Sentence_Field(number, c.field);
        ASSERT_NE(field, nullptr) << c.sentence << " " << c.field;
        rules.push_back(
            Make_Rule({{"Sentence", c.sentence}, {"Index", c.index}, {"DataField", field->Field}}));
    }
    Write_Rules(rules);
    Compile();
    // Every row is accepted, so slot k holds case k.
    ASSERT_EQ(result.accepted, static_cast<int>(std::size(cases)));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].sentence + std::string(" field ") + std::to_string(cases[k].field));
        EXPECT_EQ(Slot(k)[bank::Item_Instance], cases[k].stored);
        EXPECT_EQ(Slot(k)[bank::Item_Field], cases[k].field);
        EXPECT_EQ(Slot(k)[bank::Item_Sentence], Find_Sentence(cases[k].sentence));
    }
}

TEST_F(Bank_Test, Rule_Fields_Post_Operation_Swaps_And_Position) {
    Write_ParGen(All_Channels);
    // PortOperation becomes one byte: 'x 10000' gives 8, 'x 100 ' gives 6 and 'X 10' gives 0, as
    // the slots below show. ' y' for Swap16 counts as Y.
    Write_Rules({
        Make_Rule({{"Serial_Channel", "RS485 2"},
                   {"PortOperation", "x 10000"},
                   {"Swap16", "Y"},
                   {"Position", "70000"}}),
        Make_Rule({{"PortOperation", "x 100 "},
                   {"SwapAll", "Y"},
                   {"Swap16", " y"},
                   {"Position", "1999"}}),
        Make_Rule({{"PortOperation", "X 10"}, {"Position", "-1"}}),
    });
    Compile();
    ASSERT_EQ(result.accepted, 3);
    // Position is stored as 16 bits, low byte first: 70000 gives 70000 - 65536 = 4464 = 0x1170,
    // 1999 = 0x07CF and -1 = 0xFFFF. The channel byte is 2 for 'RS485 2' and 0 for RS232.
    EXPECT_EQ(Slot(0), (std::vector<int>{10, 0, 0x70, 0x11, 2, 3, 8, 2, 0, 0, 0, 0}));
    EXPECT_EQ(Slot(1), (std::vector<int>{10, 0, 0xCF, 0x07, 0, 3, 6, 3, 0, 0, 0, 0}));
    EXPECT_EQ(Slot(2), (std::vector<int>{10, 0, 0xFF, 0xFF, 0, 3, 0, 0, 0, 0, 0, 0}));
}

// With RS485 2 disabled, only the unchanged rule and the one at Position 2 resolve.
TEST_F(Bank_Test, Unresolvable_Rows_Are_Skipped_And_The_Rest_Move_Up) {
    Write_ParGen("<RS232_ENABLE>1</RS232_ENABLE><RS485_2_ENABLE>0</RS485_2_ENABLE>");
    const Rule ok = Make_Rule({{"Position", "1"}});
    std::vector<Rule> rules;
    const auto add = [&rules](Rule r) { rules.push_back(std::move(r)); };
    const auto but = [&ok](const char* name, const char* value) {
        Rule r = ok;
        r[name] = value;
        return r;
    };
    // Enable must be exactly 'Y': 'y' is skipped here, although SwapAll and Swap16 accept
    // lowercase.
    add(but("Enable", "N"));
    add(but("Enable", "y"));
    add(but("Serial_Channel", "RS485 2")); // disabled in the settings
    add(but("Serial_Channel", "RS485"));   // no such channel
    add(ok);
    add(but("Sentence", "BWC")); // not supported
    add(but("Sentence", "GGGA"));
    add(but("DataField", "Latitude [floating point]")); // not a GSV field
    add(but("DataField", ""));
    add(but("Position", "2"));
    // A row without Enable, and an element that is no row at all.
    std::string xml = "<row Serial_Channel=\"RS232\" Sentence=\"GSV\" DataField=\"" +
                      GSV_Satellite_Id + "\"/>" + "<other Enable=\"Y\"/>";
    // Eight of the ten rules fail to resolve, and the two extra elements in front add one more
    // skip, giving 9.
    for (const Rule& each : rules)
        xml += Row_Xml(each);
    Write_Rows(xml);
    Compile();
    EXPECT_EQ(result.accepted, 2);
    EXPECT_EQ(result.skipped, 9);
    EXPECT_EQ(result.over_table, 0);
    EXPECT_EQ(At(bank::Rule_Count, 4), 2u);
    EXPECT_EQ(Slot(0)[bank::Item_Position], 1);
    EXPECT_EQ(Slot(1)[bank::Item_Position], 2);
    // Skipped rows leave no gaps: the two accepted rows take slots 0 and 1, and slot 2 stays zero.
    EXPECT_EQ(Slot(2), std::vector<int>(12, 0));
}

// Without ParGen.xml no line is enabled, so both RS232 rules fail to resolve and count as skipped.
TEST_F(Bank_Test, Without_Settings_File_Every_Rule_Is_Skipped) {
    Write_Rules({Make_Rule(), Make_Rule()});
    Compile();
    EXPECT_EQ(result.accepted, 0);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(At(bank::Channel_Mask, 1), 0u);
}

// Rows 0 to 127 fill the table, row 129 is disabled, and rows 128 and 130 find no slot. Over-table
// rows also count in skipped: 1 + 2 = 3, with over_table at 2.
TEST_F(Bank_Test, Table_Holds_At_Most_128_Rules) {
    Write_ParGen(All_Channels);
    std::vector<Rule> rules;
    for (int i = 0; i < 131; ++i)
        rules.push_back(Make_Rule({{"Position", std::to_string(i)}}));
    rules[129]["Enable"] = "N";
    Write_Rules(rules);
    Compile();
    EXPECT_EQ(result.accepted, 128);
    EXPECT_EQ(result.skipped, 3);
    EXPECT_EQ(result.over_table, 2);
    EXPECT_EQ(At(bank::Rule_Count, 4), 128u);
    EXPECT_EQ(Slot(127)[bank::Item_Position], 127);
    EXPECT_EQ(At(bank::Checksum, 4), bank::Compute_Checksum(result.image.data()));
}

// Each pass uses a fresh folder holding only the named file, with an unclosed row element, so the
// error can only come from that file; the other file is absent.
TEST_F(Bank_Test, Malformed_Files_Are_Errors_Naming_The_File) {
    for (const char* name : {"ParGen.xml", "NMEA_0183_Set_Access.xml"}) {
        SCOPED_TRACE(name);
        Temp_Dir other;
        ws.Conf_Dir = other.path();
        Set_Files(ws);
        const auto file = other.Write(name, "<root><row></root>");
        try {
            Compile();
            ADD_FAILURE() << "no error";
        } catch (const File_Error& e) {
            // The message must begin with the file's full path followed by ': '.
            EXPECT_THAT(e.what(), testing::StartsWith(file.string() + ": "));
        }
    }
}

// A self-closing root and rows under a different element both give no rows at all, neither
// accepted nor skipped.
TEST_F(Bank_Test, Access_File_Without_Rows_In_Place_Has_No_Rules) {
    Write_ParGen(All_Channels);
    const std::string row = Row_Xml(Make_Rule());
    for (const std::string& doc : std::vector<std::string>{
             "<NMEA_0183/>", "<NMEA_0183><Other>" + row + "</Other></NMEA_0183>"}) {
        SCOPED_TRACE(doc);
        dir.Write("NMEA_0183_Set_Access.xml", doc);
        Compile();
        EXPECT_EQ(result.accepted + result.skipped, 0);
    }
}

// Save_Bank writes the image to bin/bank.bin under Conf_Dir, and Bank_File returns that same path.
TEST_F(Bank_Test, Save_Writes_The_Image_Into_The_Bin_Folder) {
    Write_ParGen(All_Channels);
    Write_Rules({Make_Rule()});
    Compile();
    Save_Bank(ws, result.image);
    const std::string saved = Read_All(dir / "bin/bank.bin");
    ASSERT_EQ(saved.size(), 3584u);
    // Bytes read back as char may be signed, so each is cast to uint8_t before it is compared with
    // the image.
    EXPECT_TRUE(
        std::equal(saved.begin(), saved.end(), result.image.begin(),
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    EXPECT_EQ(Bank_File(ws), dir / "bin" / "bank.bin");

    // Conf_Dir now names a folder that does not exist, and saving must throw File_Error.
    ws.Conf_Dir = dir / "no" / "such";
    EXPECT_THROW(Save_Bank(ws, result.image), File_Error);
}

TEST(Bank_Serial_To_Code, Name_And_Mask) {
    struct Case {
        const char* name;
        std::uint8_t mask;
        int code;
    };
    // A name gives its code 0, 1 or 2 only when the mask has that line's bit (1, 2 or 4); 'RS485
    // 1' and 'RS485 / RS422' share code 1. Names must match exactly: 'rs232' and the empty name
    // give -1 even with all bits set.
    const Case cases[] = {
        {"RS232", 1, 0},         {"RS232", 6, -1},         {"RS485 1", 2, 1},
        {"RS485 / RS422", 2, 1}, {"RS485 / RS422", 5, -1}, {"RS485 2", 4, 2},
        {"RS485 2", 3, -1},      {"rs232", 7, -1},         {"", 7, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Serial_To_Code(c.name, c.mask), c.code) << c.name << " " << int(c.mask);
}

} // namespace
} // namespace vantorel
