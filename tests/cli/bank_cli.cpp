/*
 * Runs the tool's compile and dump-bank commands on a configuration written by hand into a
 * temporary workspace, and compares the results byte by byte. The Bank_Cli fixture writes the
 * general settings and the access rows. Expected_Image builds the 3584-byte image that compile
 * must write for them. The tests reuse that image to check compile output, failed compiles that
 * must keep the old image, the 128-rule limit, and dump-bank's text, JSON and refusals.
 */
#include "cli_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Read_All;
using test::Run_Cli;
using testing::HasSubstr;

// One enabled GSV rule with every attribute set. The tests repeat it to fill the rule table, and
// check its decoded fields in the dump.
const std::string Gsv_Row = R"(<row Enable="Y" Serial_Channel="RS485 / RS422" Sentence="GSV" )"
                            R"(Index="12" DataField="Satellite ID number [decimal]" )"
                            R"(PortOperation=": 100" SwapAll="Y" Swap16="N" Position="20" )"
                            R"(Mnemonic="Satellites"/>)";

// Wraps the rows in the two enclosing elements the access file needs, followed by the version
// comment the saved files carry.
std::string Access_Xml(const std::string& rows) {
    return "<NMEA_0183><NMEA_Listener>" + rows +
           "</NMEA_Listener></NMEA_0183><!--SW_VERSION = 1.117-->";
}

// A configuration written by hand, as the windows would have saved it.
class Bank_Cli : public testing::Test {
protected:
    // Writes the settings file, the bin folder and two rows: the enabled GSV rule and a disabled
    // GGA row. That is why compile reports one rule accepted and one skipped.
    Bank_Cli() {
        conf = home.path() / "PROJECTS" / "Ship1";
        home.Write("PROJECTS/Ship1/ParGen.xml",
                   "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE><RS232_BAUDRATE>19200</RS232_BAUDRATE>"
                   "<RS232_PARITY>EVEN</RS232_PARITY><RS232_STOP_BITS>2 bits</RS232_STOP_BITS>"
                   "<RS485_1_ENABLE>1</RS485_1_ENABLE><RS485_1_BAUDRATE>9600</RS485_1_BAUDRATE>"
                   "<RS485_1_PARITY>NONE</RS485_1_PARITY><RS485_1_STOP_BITS>1 bit"
                   "</RS485_1_STOP_BITS><RS485_2_ENABLE>0</RS485_2_ENABLE>"
                   "<Modbus_TCP_Slave_IP1>10</Modbus_TCP_Slave_IP1><Modbus_TCP_Slave_IP2>0"
                   "</Modbus_TCP_Slave_IP2><Modbus_TCP_Slave_IP3>0</Modbus_TCP_Slave_IP3>"
                   "<Modbus_TCP_Slave_IP4>7</Modbus_TCP_Slave_IP4>"
                   "<Modbus_TCP_Slave_GAT1>10</Modbus_TCP_Slave_GAT1><Modbus_TCP_Slave_GAT2>0"
                   "</Modbus_TCP_Slave_GAT2><Modbus_TCP_Slave_GAT3>0</Modbus_TCP_Slave_GAT3>"
                   "<Modbus_TCP_Slave_GAT4>1</Modbus_TCP_Slave_GAT4>"
                   "<Modbus_TCP_Slave_EN_GAT>1</Modbus_TCP_Slave_EN_GAT>"
                   "<Modbus_TCP_Slave_Port>503</Modbus_TCP_Slave_Port></Par_Gen>"
                   "<!--SW_VERSION = 1.117-->");
        // An empty file below bin gives the configuration its bin folder, where compile puts
        // bank.bin when no -o is given.
        home.Write("PROJECTS/Ship1/bin/.keep", "");
        Write_Rows(Gsv_Row + R"(<row Enable="N" Serial_Channel="RS232" Sentence="GGA"/>)");
    }
    // Replaces the whole access file, so a test can swap in broken or longer row lists after the
    // fixture has run.
    void Write_Rows(const std::string& rows) const {
        home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml", Access_Xml(rows));
    }

    // Workspace root passed to every Run_Cli call; conf is the Ship1 folder below it.
    test::Temp_Dir home;
    fs::path conf;
};

// The image of the fixture, byte by byte: general fields, checksum, one rule slot.
std::string Expected_Image() {
    // Starts all zero, so every byte not listed below, the reserved ones included, must stay zero
    // in the compiled image.
    std::string image(3584, '\0');
    const std::map<std::size_t, int> general = {
        {0x0C, 0x80},  {0x0D, 0x25},  {0x14, 1},   // RS485 1
        {0x28, 10},    {0x2B, 7},                  // IP 10.0.0.7
        {0x2C, 255},   {0x2D, 255},   {0x2E, 255}, // mask
        {0x30, 10},    {0x33, 1},                  // gateway 10.0.0.1
        {0x34, 0x10},  {0x35, 0x27},  {0x36, 0xF7}, {0x37, 1},  {0x38, 0xF7},
        {0x39, 1},     {0x3C, 0x00},  {0x3D, 0x4B}, {0x42, 2},  {0x44, 2}, // RS232
        {0x259, 0x88}, {0x25A, 0x06}, {0x25C, 1},   {0x267, 3},
    };
    // The expected checksum is the plain sum of the listed values, stored little-endian at 0x7FC
    // to 0x7FF. Here they add up to 1735 (0x6C7), so the four bytes are 0xC7, 0x06, 0, 0. The slot
    // at 2048 lies past that word and is not added.
    std::uint32_t sum = 0;
    for (const auto& [offset, value] : general) {
        image[offset] = static_cast<char>(value);
        sum += static_cast<std::uint32_t>(value);
    }
    for (int i = 0; i < 4; ++i)
        image[0x7FC + static_cast<std::size_t>(i)] = static_cast<char>(sum >> (8 * i));
    const char slot[] = {0x0A, 0x00, 0x14, 0x00, 0x01, 0x03, 0x02, 0x01, 0x0C, 0x00, 0x00, 0x00};
    // The one accepted rule fills the first 12-byte slot at offset 2048; the disabled GGA row
    // takes no slot.
    image.replace(2048, 12, slot, 12);
    return image;
}

// Compiling by name writes bin/bank.bin inside the configuration and reports the accepted and
// skipped counts on stdout.
TEST_F(Bank_Cli, Compile_Writes_The_Expected_Image) {
    const test::Cli_Result r = Run_Cli(home.path(), {"compile", "Ship1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("1 rules accepted, 1 skipped"));
    EXPECT_EQ(Read_All(conf / "bin" / "bank.bin"), Expected_Image());
}

// With a folder path and -o, the image goes only to the given file and stdout names it. The
// default bin/bank.bin is not created.
TEST_F(Bank_Cli, Compile_By_Path_Into_Another_File) {
    const fs::path out = home / "out.bin";
    const test::Cli_Result r = Run_Cli(home.path(), {"compile", conf.string(), "-o", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(out.string()));
    EXPECT_EQ(Read_All(out), Expected_Image());
    EXPECT_FALSE(fs::exists(conf / "bin" / "bank.bin"));
}

// A failed compile must keep the earlier image. A truncated row makes the access file unparsable,
// stderr gets exactly one line naming that file, and bank.bin still equals the first result.
TEST_F(Bank_Cli, Compile_Failures_Leave_The_Previous_Image) {
    ASSERT_EQ(Run_Cli(home.path(), {"compile", "Ship1"}).status, 0);
    Write_Rows(Gsv_Row + "<row");
    test::Cli_Result r = Run_Cli(home.path(), {"compile", "Ship1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr((conf / "NMEA_0183_Set_Access.xml").string()));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(Read_All(conf / "bin" / "bank.bin"), Expected_Image());

    // An unknown configuration also exits 1 and is named on stderr. A missing argument is a usage
    // error with exit 2.
    r = Run_Cli(home.path(), {"compile", "Ship2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("Ship2"));
    EXPECT_EQ(Run_Cli(home.path(), {"compile"}).status, 2);
}

// 130 identical rules exceed the table. The image keeps its fixed size of 3584 bytes and holds 128
// rules, so the dump's last slot is 127.
TEST_F(Bank_Cli, Compile_Reports_Rules_Beyond_The_Table) {
    std::string rows;
    for (int i = 0; i < 130; ++i)
        rows += Gsv_Row;
    Write_Rows(rows);
    const test::Cli_Result r = Run_Cli(home.path(), {"compile", "Ship1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("128 rules accepted, 2 skipped"));
    EXPECT_THAT(r.out, HasSubstr("2 valid rules left out"));
    EXPECT_EQ(fs::file_size(conf / "bin" / "bank.bin"), 3584u);
    const test::Cli_Result dump =
        Run_Cli(home.path(), {"dump-bank", (conf / "bin" / "bank.bin").string()});
    EXPECT_THAT(dump.out, HasSubstr("rule_count: 128\n"));
    EXPECT_THAT(dump.out, HasSubstr("\nslot 127: GSV"));
}

// The text dump shows one line per general field and per filled slot. "slot 1" is absent because
// only one rule was accepted. --json gives the same values together with the checksum and
// reserved-byte verdicts.
TEST_F(Bank_Cli, Dump_Decodes_Fields_And_Rules) {
    ASSERT_EQ(Run_Cli(home.path(), {"compile", "Ship1"}).status, 0);
    const std::string bank = (conf / "bin" / "bank.bin").string();
    test::Cli_Result r = Run_Cli(home.path(), {"dump-bank", bank});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"rs232_baud: 19200\n", "rs232_parity: 2\n", "rs485_1_stop_bits: 1\n",
          "ip_address: 10.0.0.7\n", "gateway: 10.0.0.1\n", "modbus_tcp_port: 503\n",
          "update_port: 10000\n", "rule_table_address: 428032\n", "channel_mask: 3\n", "(ok)\n",
          "slot 0: GSV (10), field 3 \"Satellite ID number [decimal]\", channel RS485 / RS422, "
          "post operation \": 100\", swap bytes yes, swap words no, index 12, position 20\n"})
        EXPECT_THAT(r.out, HasSubstr(line));
    EXPECT_THAT(r.out, testing::Not(HasSubstr("slot 1")));

    r = Run_Cli(home.path(), {"dump-bank", "--json", bank});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* part :
         {"\"ip_address\": \"10.0.0.7\"", "\"checksum_ok\": true", "\"reserved_zero\": true",
          "{\"slot\": 0, \"sentence\": 10, \"id\": \"GSV\", \"field_index\": 3, \"field\": "
          "\"Satellite ID number [decimal]\", \"channel\": 1, \"channel_name\": \"RS485 / "
          "RS422\", \"post_operation\": 2, \"post_operation_text\": \": 100\", \"swap_bytes\": "
          "true, \"swap_words\": false, \"index\": 12, \"position\": 20}"})
        EXPECT_THAT(r.out, HasSubstr(part));
}

// Damage that breaks the checksum still prints the dump, with the computed sum and the first
// non-zero reserved byte. The command then exits 1 and names the checksum on stderr.
TEST_F(Bank_Cli, Dump_Refuses_Damaged_Images) {
    std::string image = Expected_Image();
    image[0x100] = 1; // a reserved byte: the checksum no longer matches
    const fs::path damaged = home.Write("damaged.bin", image);
    test::Cli_Result r = Run_Cli(home.path(), {"dump-bank", damaged.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, HasSubstr("(wrong, computed"));
    EXPECT_THAT(r.out, HasSubstr("reserved bytes not zero: 1, first at 0x100"));
    EXPECT_THAT(r.err, HasSubstr("checksum"));

    // A 3-byte file is refused by its size, and a file that does not exist also exits 1.
    r = Run_Cli(home.path(), {"dump-bank", home.Write("short.bin", "abc").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("3 bytes"));
    EXPECT_EQ(Run_Cli(home.path(), {"dump-bank", (home / "none.bin").string()}).status, 1);
}

} // namespace
} // namespace vantorel
