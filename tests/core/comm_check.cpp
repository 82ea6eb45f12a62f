/*
 * Tests Controllo_Dati, which checks a TParGen_Settings and returns the empty string when every
 * check passes, otherwise the UI text of the first check that fails. The fixture loads the default
 * texts, so expectations compare with texts[id] rather than fixed wording. The last test loads a
 * language line and shows that the message follows it.
 */
#include "comm/pargen_check.h"

#include <functional>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

class ParGen_Check : public testing::Test {
protected:
    // Default texts load in the constructor, before any test body reads them.
    ParGen_Check() { texts.Load_Default_Texts(); }
    UI_Texts_Table texts;
};

TEST_F(ParGen_Check, Defaults_Pass) {
    EXPECT_EQ(Controllo_Dati(TParGen_Settings{}, texts), "");
}

TEST_F(ParGen_Check, First_Failing_Check_Gives_Its_Message) {
    struct Case {
        const char* what;
        std::function<void(TParGen_Settings&)> edit;
        int text; // 0: every check passes
    };
    // DNS octets are checked only with DNS enabled, and gateway octets only with the gateway
    // enabled; DHCP does not skip the address checks. Octets above 255, below 0, empty or
    // containing letters fail, while '$FF' passes. Ports 0 and 65535 pass, but 10000, 65536 and
    // the empty text fail.
    const Case cases[] = {
        {"DNS off: octets unchecked", [](auto& s) { s.Eth_Conn_Primary_DNS[0] = "300"; }, 0},
        {"DNS on: primary 1",
         [](auto& s) {
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Primary_DNS[0] = "256";
         },
         1147},
        {"DNS on: secondary 4",
         [](auto& s) {
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Secondary_DNS[3] = "-1";
         },
         1154},
        {"IP octet with letters", [](auto& s) { s.Modbus_TCP_Slave_IP[1] = "16a"; }, 490},
        {"empty mask octet", [](auto& s) { s.Modbus_TCP_Slave_SM[3] = ""; }, 496},
        {"hex octet reads as a number", [](auto& s) { s.Modbus_TCP_Slave_SM[0] = "$FF"; }, 0},
        {"gateway off: unchecked", [](auto& s) { s.Modbus_TCP_Slave_GAT[3] = ""; }, 0},
        {"gateway on: empty 4th octet",
         [](auto& s) {
             s.Modbus_TCP_Slave_EN_GAT = true;
             s.Modbus_TCP_Slave_GAT[3] = "";
         },
         500},
        {"port 10000", [](auto& s) { s.Modbus_TCP_Slave_Port = "10000"; }, 501},
        {"port 65535", [](auto& s) { s.Modbus_TCP_Slave_Port = "65535"; }, 0},
        {"port 0", [](auto& s) { s.Modbus_TCP_Slave_Port = "0"; }, 0},
        {"port 65536", [](auto& s) { s.Modbus_TCP_Slave_Port = "65536"; }, 501},
        {"empty port", [](auto& s) { s.Modbus_TCP_Slave_Port = ""; }, 501},
        {"DHCP on: addresses still checked",
         [](auto& s) {
             s.Eth_Conn_DHCP_Cable = true;
             s.Modbus_TCP_Slave_IP[0] = "x";
         },
         489},
        {"name and serial lines unchecked",
         [](auto& s) {
             s.Eth_Conn_Device_Name = std::string(80, 'n');
             s.RS232.Baud = 99;
         },
         0},
        {"several faults: the first in order",
         [](auto& s) {
             // With port, gateway, mask and secondary DNS all wrong, only text 1153 is expected,
             // so this case pins the order in which the checks run.
             s.Modbus_TCP_Slave_Port = "10000";
             s.Modbus_TCP_Slave_EN_GAT = true;
             s.Modbus_TCP_Slave_GAT[1] = "999";
             s.Modbus_TCP_Slave_SM[2] = "999";
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Secondary_DNS[2] = "999";
         },
         1153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TParGen_Settings s;
        c.edit(s);
        // Text 0 stands for no failure and is expected as the empty string.
        EXPECT_EQ(Controllo_Dati(s, texts), c.text == 0 ? "" : texts[c.text]);
    }
}

TEST_F(ParGen_Check, Message_Follows_The_Current_Language) {
    // Loads a replacement for text 501; the port fault then returns it without the marks that
    // surround it in the line.
    texts.Read_Lang_Bytes("STR501 = \xC2\xB6Porta errata\xC2\xB6\n");
    TParGen_Settings s;
    s.Modbus_TCP_Slave_Port = "10000";
    EXPECT_EQ(Controllo_Dati(s, texts), "Porta errata");
}

} // namespace
} // namespace vantorel
