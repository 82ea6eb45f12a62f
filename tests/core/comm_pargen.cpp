/*
 * Tests the reading and writing of the ParGen.xml settings file. They cover the text-to-index
 * conversions for the serial-line choices, loading with defaults for keys that are absent,
 * unreadable or duplicated, and saving in a fixed key order. Load_ParGen marks in Kept each
 * sibling group that had a key in the file. Save_ParGen writes this build's 38 keys followed by
 * the kept groups only, so a load followed by a save gives the same bytes. Each expected settings
 * value starts from Load_ParGen of a missing file, which returns the defaults without creating the
 * file.
 */
#include "comm/pargen.h"
#include "pargen_sample.h"
#include "temp_dir.h"
#include "util/error.h"
#include "util/xml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::Read_All;
using test::Temp_Dir;

// A ParGen.xml whose settings element holds the given children.
std::string Settings_Xml(const std::string& children, const char* root = "Par_Gen") {
    // The trailing version comment matches what Save_ParGen writes after the root, so hand-made
    // files have the same shape as saved ones.
    return "<" + std::string(root) + ">" + children + "</" + root + "><!--SW_VERSION = 1.117-->";
}

TEST(ParGen_Conversions, Texts_To_Indexes) {
    struct Case {
        const char* text;
        int baud, parity, stop;
    };
    // Unknown text falls back to baud index 2 and to index 0 for parity and stop bits. "300" is
    // not in the baud list, so it gives 2, yet " 19200" with a leading blank still gives 4. Parity
    // ignores case ("Even" gives 2) but not a leading blank (" ODD" gives 0). Stop bits accept "2
    // bits" in any case, but not with a trailing blank and not as a bare "2".
    const Case cases[] = {
        {"1200", 0, 0, 0},   {"115200", 7, 0, 0}, {"9600", 3, 0, 0},   {"300", 2, 0, 0},
        {"96OO", 2, 0, 0},   {"", 2, 0, 0},       {" 19200", 4, 0, 0}, {"odd", 2, 1, 0},
        {"Even", 2, 2, 0},   {" ODD", 2, 0, 0},   {"NONE", 2, 0, 0},   {"2 bits", 2, 0, 1},
        {"2 BITS", 2, 0, 1}, {"2", 2, 0, 0},      {"1 BIT", 2, 0, 0},  {"2 bits ", 2, 0, 0},
    };
    // Every text goes through all three converters, so "odd" also checks that the baud and
    // stop-bit converters fall back on it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Baud_to_Index(c.text), c.baud);
        EXPECT_EQ(Parity_to_Index(c.text), c.parity);
        EXPECT_EQ(StopBits_to_Index(c.text), c.stop);
    }
}

TEST(ParGen_File, Missing_File_Gives_The_Defaults) {
    Temp_Dir dir;
    // A missing file is not an error: the load returns the defaults.
    const TParGen_Settings s = Load_ParGen(dir / "ParGen.xml");
    EXPECT_EQ(s.Eth_Conn_Device_Name, "");
    EXPECT_FALSE(s.Eth_Conn_DHCP_Cable || s.Eth_Conn_DHCP_WiFi || s.Eth_Conn_Enable_DNS);
    EXPECT_EQ(s.Eth_Conn_Primary_DNS, (TOctets{"8", "8", "8", "8"}));
    EXPECT_EQ(s.Eth_Conn_Secondary_DNS, (TOctets{"8", "8", "4", "4"}));
    // All three serial lines share one default: enabled, the baud index that names 4800, and
    // parity and stop bits at index 0.
    for (const TSerial_Line* line : {&s.RS232, &s.RS485_1, &s.RS485_2}) {
        EXPECT_TRUE(line->Enable);
        EXPECT_EQ(Baud_Rate_Texts[line->Baud], "4800");
        EXPECT_EQ(line->Parity, 0);
        EXPECT_EQ(line->Stop_Bits, 0);
    }
    EXPECT_EQ(s.Modbus_TCP_Slave_IP, (TOctets{"192", "168", "0", "5"}));
    EXPECT_EQ(s.Modbus_TCP_Slave_SM, (TOctets{"255", "255", "255", "0"}));
    EXPECT_EQ(s.Modbus_TCP_Slave_GAT, (TOctets{"192", "168", "0", "1"}));
    EXPECT_FALSE(s.Modbus_TCP_Slave_EN_GAT);
    EXPECT_EQ(s.Modbus_TCP_Slave_Port, "502");
    EXPECT_EQ(s.EtherCAT_Slave.Slave_Name, "EtherCAT Slave");
    EXPECT_EQ(s.EtherCAT_Slave.Node_Address, "1");
    EXPECT_EQ(s.EtherCAT_Slave.Revision_Number, "0");
    // Loading does not create the file it could not find.
    EXPECT_FALSE(std::filesystem::exists(dir / "ParGen.xml"));
}

TEST(ParGen_File, Each_Key_Is_Read_By_Itself) {
    Temp_Dir dir;
    const auto file = dir.Write("ParGen.xml", Settings_Xml(R"(
        <RS232_BAUDRATE>9600</RS232_BAUDRATE>
        <RS232_BAUDRATE>19200</RS232_BAUDRATE>
        <RS232_PARITY>ODD<!--note--></RS232_PARITY>
        <RS485_1_BAUDRATE><![CDATA[38400]]></RS485_1_BAUDRATE>
        <RS485_1_PARITY>oDd</RS485_1_PARITY>
        <RS485_2_STOP_BITS>2 Bits</RS485_2_STOP_BITS>
        <RS485_2_ENABLE>0</RS485_2_ENABLE>
        <Eth_Conn_DHCP_Cable>true</Eth_Conn_DHCP_Cable>
        <Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>
        <Modbus_TCP_Slave_EN_GAT>1</Modbus_TCP_Slave_EN_GAT>
        <Modbus_TCP_Slave_IP2></Modbus_TCP_Slave_IP2>
        <Modbus_TCP_Slave_IP3> 7 </Modbus_TCP_Slave_IP3>
        <Modbus_TCP_Slave_IP4>1<b/></Modbus_TCP_Slave_IP4>
        <Modbus_TCP_Slave_Port>99999</Modbus_TCP_Slave_Port>
        <Eth_Conn_Device_Name>Bridge</Eth_Conn_Device_Name>
        <EtherCAT_Slave_Name>Aft</EtherCAT_Slave_Name>)"));
    // Each key is looked up on its own. Of two RS232_BAUDRATE elements the first wins (9600, index
    // 3). A text mixed with a comment (RS232_PARITY) or with a child element (IP4) keeps its
    // default. "true" leaves DHCP_Cable false, while "1" sets DHCP_WiFi.
    TParGen_Settings expected = Load_ParGen(dir / "missing.xml");
    expected.RS232.Baud = 3;   // the first of two elements
    expected.RS485_1.Baud = 5; // CDATA is text
    expected.RS485_1.Parity = 1;
    expected.RS485_2.Stop_Bits = 1;
    expected.RS485_2.Enable = false;
    expected.Eth_Conn_DHCP_WiFi = true;
    expected.Modbus_TCP_Slave_EN_GAT = true;
    // Texts are kept as written: the empty IP2 stays empty and " 7 " keeps its blanks.
    expected.Modbus_TCP_Slave_IP = {"192", "", " 7 ", "5"}; // unreadable IP4 keeps its default
    // The port text is not range-checked, so 99999 is stored as is.
    expected.Modbus_TCP_Slave_Port = "99999";
    expected.Eth_Conn_Device_Name = "Bridge";
    expected.EtherCAT_Slave = {"0", "Aft", "1"};
    expected.Kept.set(static_cast<std::size_t>(Par_Group::EtherCAT_Slave)); // saved again
    EXPECT_EQ(Load_ParGen(file), expected);
}

// The settings element is the document's first node, whatever its name. Under the root "Other",
// 19200 still reads as index 4. A leading comment or XML declaration becomes the first node
// instead, so no key is found and every default comes back.
TEST(ParGen_File, Root_Is_The_First_Node_Whatever_Its_Name) {
    Temp_Dir dir;
    const TParGen_Settings defaults = Load_ParGen(dir / "missing.xml");
    const std::string body = "<RS232_BAUDRATE>19200</RS232_BAUDRATE>";
    EXPECT_EQ(Load_ParGen(dir.Write("a.xml", Settings_Xml(body, "Other"))).RS232.Baud, 4);
    EXPECT_EQ(Load_ParGen(dir.Write("b.xml", "<!--x-->" + Settings_Xml(body))), defaults);
    EXPECT_EQ(Load_ParGen(dir.Write("c.xml", "<?xml version=\"1.0\"?>" + Settings_Xml(body))),
              defaults);
}

// A file that does not parse throws File_Error, whose message holds both the path and the parser's
// reason.
TEST(ParGen_File, Unparsable_File_Is_An_Error_And_Stays_As_It_Is) {
    Temp_Dir dir;
    const std::string bad = "<Par_Gen><RS232_BAUDRATE>9600</Par_Gen>";
    const auto file = dir.Write("ParGen.xml", bad);
    try {
        Load_ParGen(file);
        FAIL() << "no error";
    } catch (const File_Error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr(file.string()));
        EXPECT_THAT(e.what(), testing::HasSubstr("mismatch"));
    }
    // The broken bytes are left untouched, so this failed load does not replace the file with
    // defaults.
    EXPECT_EQ(Read_All(file), bad);
}

TEST(ParGen_File, Save_Writes_The_38_Keys_In_Order) {
    Temp_Dir dir;
    // A default-constructed object has no Kept groups, so PROFINET's station name is not written
    // and the output holds exactly the 38 own keys.
    TParGen_Settings s;
    s.Eth_Conn_Device_Name = "Ship & <1>";
    s.Eth_Conn_DHCP_WiFi = true;
    s.RS232 = {false, 7, 2, 1};
    s.Modbus_TCP_Slave_GAT[3] = "";
    s.PROFINET.Station_Name = "not stored";
    const auto file = dir / "ParGen.xml";
    Save_ParGen(s, file);

    // Reading the file back through Load_Xml also checks that the ampersand and angle brackets of
    // the device name were escaped.
    const Xml_File saved = Load_Xml(file);
    ASSERT_TRUE(saved.Parsed());
    const pugi::xml_node root = saved.Root();
    EXPECT_STREQ(root.name(), "Par_Gen");
    EXPECT_EQ(root.next_sibling().type(), pugi::node_comment);
    EXPECT_STREQ(root.next_sibling().value(), "SW_VERSION = 1.117");
    std::vector<std::string> keys;
    std::vector<std::string> values;
    for (pugi::xml_node n : root.children()) {
        keys.push_back(n.name());
        values.push_back(n.child_value());
    }
    const std::vector<std::string> expected_keys = {"Eth_Conn_Device_Name",
                                                    "Eth_Conn_DHCP_Cable",
                                                    "Eth_Conn_DHCP_WiFi",
                                                    "Eth_Conn_Enable_DNS",
                                                    "Eth_Conn_Primary_DNS1",
                                                    "Eth_Conn_Primary_DNS2",
                                                    "Eth_Conn_Primary_DNS3",
                                                    "Eth_Conn_Primary_DNS4",
                                                    "Eth_Conn_Secondary_DNS1",
                                                    "Eth_Conn_Secondary_DNS2",
                                                    "Eth_Conn_Secondary_DNS3",
                                                    "Eth_Conn_Secondary_DNS4",
                                                    "RS232_ENABLE",
                                                    "RS232_BAUDRATE",
                                                    "RS232_PARITY",
                                                    "RS232_STOP_BITS",
                                                    "RS485_1_ENABLE",
                                                    "RS485_1_BAUDRATE",
                                                    "RS485_1_PARITY",
                                                    "RS485_1_STOP_BITS",
                                                    "RS485_2_ENABLE",
                                                    "RS485_2_BAUDRATE",
                                                    "RS485_2_PARITY",
                                                    "RS485_2_STOP_BITS",
                                                    "Modbus_TCP_Slave_IP1",
                                                    "Modbus_TCP_Slave_IP2",
                                                    "Modbus_TCP_Slave_IP3",
                                                    "Modbus_TCP_Slave_IP4",
                                                    "Modbus_TCP_Slave_SM1",
                                                    "Modbus_TCP_Slave_SM2",
                                                    "Modbus_TCP_Slave_SM3",
                                                    "Modbus_TCP_Slave_SM4",
                                                    "Modbus_TCP_Slave_GAT1",
                                                    "Modbus_TCP_Slave_GAT2",
                                                    "Modbus_TCP_Slave_GAT3",
                                                    "Modbus_TCP_Slave_GAT4",
                                                    "Modbus_TCP_Slave_EN_GAT",
                                                    "Modbus_TCP_Slave_Port"};
    EXPECT_EQ(keys, expected_keys);
    // Indexes are written as their texts. RS232 {false, 7, 2, 1} becomes "0", "115200", "EVEN" and
    // "2 bits". The untouched lines write "1", "4800", "NONE" and "1 bit", and the emptied GAT4
    // becomes an empty element.
    const std::vector<std::string> expected_values = {
        "Ship & <1>", "0",    "1",    "0",      "8",    "8",      "8", "8",    "8",    "8",
        "4",          "4",    "0",    "115200", "EVEN", "2 bits", "1", "4800", "NONE", "1 bit",
        "1",          "4800", "NONE", "1 bit",  "192",  "168",    "0", "5",    "255",  "255",
        "255",        "0",    "192",  "168",    "0",    "",       "0", "502"};
    EXPECT_EQ(values, expected_values);
}

TEST(ParGen_File, Round_Trip_Keeps_The_Stored_Groups_And_Drops_Foreign_Keys) {
    Temp_Dir dir;
    const auto file =
        dir.Write("ParGen.xml", Settings_Xml("<Extra>1</Extra><RS232_ENABLE>0</RS232_ENABLE>"));
    // The foreign Extra element is not held in the settings, so the save drops it. Unchecked texts
    // such as DNS "300" and port " 502x" come back unchanged on reload.
    TParGen_Settings s = Load_ParGen(file);
    s.Eth_Conn_Enable_DNS = true;
    s.Eth_Conn_Primary_DNS[0] = "300";
    s.RS485_1 = {true, 0, 1, 1};
    s.Modbus_TCP_Slave_Port = " 502x";
    Save_ParGen(s, file);
    const std::string first = Read_All(file);
    EXPECT_EQ(first.find("Extra"), std::string::npos);

    const TParGen_Settings reloaded = Load_ParGen(file);
    EXPECT_EQ(reloaded, s);
    // Saving the reloaded settings again gives identical bytes, so load and save undo each other
    // for everything they keep.
    Save_ParGen(reloaded, file);
    EXPECT_EQ(Read_All(file), first);
}

TEST(ParGen_File, Sibling_Groups_Are_Kept_After_This_Builds_Keys) {
    Temp_Dir dir;
    const auto file = dir / "ParGen.xml";
    const TParGen_Settings every = test::Every_Group_Changed();
    Save_ParGen(every, file);
    const std::string written = Read_All(file);
    // This build's keys come first, the sibling groups after them in group order.
    const auto at = [&](const char* key) { return written.find(std::string("<") + key + ">"); };
    // Each comparison pins one group boundary: own keys, then PROFINET, the Modbus slave group,
    // MQTT, TLS, NTP and EtherCAT. The EtherNet/IP group is only checked for presence.
    EXPECT_LT(at("Modbus_TCP_Slave_Port"), at("PROFINET_IP1"));
    EXPECT_LT(at("PROFINET_Num_Byte"), at("Modbus_Slave_Serial"));
    EXPECT_LT(at("MQTT_Send_Time"), at("TLS_Enable"));
    EXPECT_LT(at("NTP_Poll_Time"), at("EtherCAT_Slave_Revision_Number"));
    EXPECT_NE(at("EtherNetIP_NByte_Out"), std::string::npos);
    // The sibling serial-port choice is saved as its text, not as an index.
    EXPECT_NE(written.find("<Modbus_Slave_Serial>RS485 2</Modbus_Slave_Serial>"),
              std::string::npos);

    const TParGen_Settings reloaded = Load_ParGen(file);
    EXPECT_EQ(reloaded, every);
    Save_ParGen(reloaded, file);
    EXPECT_EQ(Read_All(file), written);

    // A group the file does not hold is not added; one key brings its group.
    TParGen_Settings own =
        Load_ParGen(dir.Write("own.xml", Settings_Xml("<NTP_Poll_Time>9</NTP_Poll_Time>")));
    // One NTP key sets only the NTP bit. Saving then writes that whole group with its defaults, so
    // NTP_Server_URL appears and no MQTT key does.
    EXPECT_EQ(own.Kept.count(), std::size_t{1});
    EXPECT_TRUE(own.Kept[static_cast<std::size_t>(Par_Group::NTP)]);
    EXPECT_EQ(own.NTP.Poll_Time, "9");
    Save_ParGen(own, dir / "own.xml");
    const std::string saved = Read_All(dir / "own.xml");
    EXPECT_NE(saved.find("<NTP_Server_URL"), std::string::npos);
    EXPECT_EQ(saved.find("MQTT"), std::string::npos);
}

TEST(ParGen_File, A_File_With_Secrets_Is_For_Its_Owner_Only) {
    Temp_Dir dir;
    const auto file = dir / "ParGen.xml";
    Save_ParGen(test::Every_Group_Changed(), file);
    const auto perms = std::filesystem::status(file).permissions();
    // Whatever the umask, a file saved with every group gets no group or other permission bits.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST(ParGen_File, Sibling_Choice_Texts_Outside_Their_Lists_Read_As_The_First_Entry) {
    Temp_Dir dir;
    const TParGen_Settings s = Load_ParGen(dir.Write(
        "ParGen.xml", Settings_Xml("<Modbus_Slave_Serial>rs485 2</Modbus_Slave_Serial>"
                                   "<MQTT_Will_QoS>3</MQTT_Will_QoS>"
                                   "<Modbus_Slave_BAUDRATE>9600</Modbus_Slave_BAUDRATE>")));
    // Sibling choice lists match exactly: lowercase "rs485 2" and QoS "3" fall back to index 0.
    // The sibling baud list still maps "9600" to 3, like the own one.
    EXPECT_EQ(s.Modbus_Slave.Serial_Port, 0);
    EXPECT_EQ(s.MQTT.Will_QoS, 0);
    EXPECT_EQ(s.Modbus_Slave.Baud, 3);
}

} // namespace
} // namespace vantorel
