/*
 * Builds one settings record by value: each group's fields are assigned in turn, with the same
 * TAddress reused for PROFINET, Ethernet and EtherNetIP. The Kept bits are then set from
 * PROFINET's group index up to Par_Group_Count. Tests can compare it against a default record to
 * see that every group is carried through.
 */
#pragma once

// A communication settings record with a value other than the default in
// every field of every group, the sibling groups marked to be kept.

#include "comm/pargen.h"

namespace vantorel::test {

inline TParGen_Settings Every_Group_Changed() {
    TParGen_Settings s;
    s.Eth_Conn_Device_Name = "Bridge-1";
    s.Eth_Conn_DHCP_Cable = true;
    s.Eth_Conn_DHCP_WiFi = true;
    s.Eth_Conn_Enable_DNS = true;
    s.Eth_Conn_Primary_DNS = {"1", "1", "1", "1"};
    s.Eth_Conn_Secondary_DNS = {"9", "9", "9", "9"};
    s.RS232 = {false, 7, 1, 1};
    s.RS485_1 = {false, 0, 2, 1};
    s.RS485_2 = {false, 5, 1, 0};
    s.Modbus_TCP_Slave_IP = {"10", "0", "0", "7"};
    s.Modbus_TCP_Slave_SM = {"255", "255", "0", "0"};
    s.Modbus_TCP_Slave_EN_GAT = true;
    s.Modbus_TCP_Slave_GAT = {"10", "0", "0", "1"};
    s.Modbus_TCP_Slave_Port = "1502";
    // One address shared by three groups, so any of them that is lost or swapped shows up against
    // the same values.
    const TAddress address = {
        {"10", "1", "0", "2"}, {"255", "0", "0", "0"}, true, {"10", "1", "0", "9"}};
    s.PROFINET = {address, "station-7", "64"};
    s.Modbus_Slave = {2, 3, 2, 1, "17", true};
    s.Ethernet = {address, "8080", "8081"};
    s.MQTT = {"broker.lan", "8883",    "conv-1", "60",   true,     true, true,
              "state/lost", "offline", 2,        "user", "secret", "5"};
    s.TLS = {true,          true,
             true,          "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----",
             "client cert", "client key",
             "key pass"};
    s.NTP = {"pool.ntp.lan", "3600"};
    s.EtherCAT_Slave = {"7", "Slave 7", "12"};
    s.EtherNetIP = {address, "44818", "100", "200"};
    // Starts at PROFINET's index in Par_Group, so the Kept bits of groups ordered before it stay
    // clear.
    for (std::size_t g = static_cast<std::size_t>(Par_Group::PROFINET); g < Par_Group_Count; ++g)
        s.Kept.set(g);
    return s;
}

} // namespace vantorel::test
