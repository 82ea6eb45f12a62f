#pragma once

#include "nmea/catalogue.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantorel {

// The fixed choice lists; a record holds the index, the file the text.
inline constexpr std::array<std::string_view, 8> Baud_Rate_Texts = {
    "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
inline constexpr std::array<std::string_view, 3> Parity_Texts = {"NONE", "ODD", "EVEN"};
inline constexpr std::array<std::string_view, 2> Stop_Bits_Texts = {"1 bit", "2 bits"};
// The Modbus serial slave's port list is the list of serial channels.
inline constexpr const auto& Modbus_Serial_Port_Texts = Serial_Channel_Names;
inline constexpr std::array<std::string_view, 3> Will_QoS_Texts = {"0", "1", "2"};

// The parameter groups of the converter family, one panel each in the
// communication window. This build stores the first five.
enum class Par_Group {
    Ethernet_Connection,
    Modbus_TCP_Slave,
    RS232,
    RS485_1,
    RS485_2,
    PROFINET,
    Modbus_Slave,
    Ethernet,
    MQTT,
    TLS,
    NTP,
    EtherCAT_Slave,
    EtherNetIP
};
inline constexpr std::size_t Par_Group_Count = 13;
// The groups of the sibling variants, which this build keeps but does not check.
inline constexpr bool Is_Sibling_Group(Par_Group g) {
    return g >= Par_Group::PROFINET;
}

// Four address octets, each as the text the user entered.
using TOctets = std::array<std::string, 4>;

// A device address with its subnet mask and optional gateway, as the sibling
// variants' network panels hold it.
struct TAddress {
    TOctets IP = {"192", "168", "0", "5"};
    TOctets SM = {"255", "255", "255", "0"};
    bool EN_GAT = false;
    TOctets GAT = {"192", "168", "0", "1"};
    bool operator==(const TAddress&) const = default;
};

struct TSerial_Line {
    bool Enable = true;
    int Baud = 2; // "4800"
    int Parity = 0;
    int Stop_Bits = 0;
    bool operator==(const TSerial_Line&) const = default;
};

// The communication parameters of one configuration, every group of the
// family. Addresses, ports and names stay texts until they are checked or
// compiled, so that a file keeps exactly what the user typed.
struct TParGen_Settings {
    // Ethernet connection
    std::string Eth_Conn_Device_Name;
    bool Eth_Conn_DHCP_Cable = false;
    bool Eth_Conn_DHCP_WiFi = false;
    bool Eth_Conn_Enable_DNS = false;
    TOctets Eth_Conn_Primary_DNS = {"8", "8", "8", "8"};
    TOctets Eth_Conn_Secondary_DNS = {"8", "8", "4", "4"};

    TSerial_Line RS232;
    TSerial_Line RS485_1;
    TSerial_Line RS485_2;

    // Modbus TCP slave
    TOctets Modbus_TCP_Slave_IP = {"192", "168", "0", "5"};
    TOctets Modbus_TCP_Slave_SM = {"255", "255", "255", "0"};
    bool Modbus_TCP_Slave_EN_GAT = false;
    TOctets Modbus_TCP_Slave_GAT = {"192", "168", "0", "1"};
    std::string Modbus_TCP_Slave_Port = "502";

    // The groups below belong to the sibling variants: this build neither
    // checks nor stores them.
    struct TModbus_Slave {
        int Serial_Port = 0;
        int Baud = 7; // "115200"
        int Parity = 0;
        int Stop_Bits = 0;
        std::string Device_Id = "1";
        bool Read_Input = false;
        bool operator==(const TModbus_Slave&) const = default;
    } Modbus_Slave;

    struct TEthernet {
        TAddress Address;
        std::string TCP_Port;
        std::string UDP_Port;
        bool operator==(const TEthernet&) const = default;
    } Ethernet;

    struct TMQTT {
        std::string Server;
        std::string Port = "1883";
        std::string Client_Id;
        std::string Keep_Alive;
        bool Clean = false;
        bool Will_Flag = false;
        bool Will_Retained = false;
        std::string Will_Topic;
        std::string Will_Message;
        int Will_QoS = 0;
        std::string User_Name;
        std::string Password;
        std::string Send_Time;
        bool operator==(const TMQTT&) const = default;
    } MQTT;

    struct TTLS {
        bool Enable = false;
        bool Server_Auth = false;
        bool Client_Auth = false;
        std::string Server_Certificate;
        std::string Client_Certificate;
        std::string Client_Key;
        std::string Client_Key_Password;
        bool operator==(const TTLS&) const = default;
    } TLS;

    struct TNTP {
        std::string Server;
        std::string Poll_Time;
        bool operator==(const TNTP&) const = default;
    } NTP;

    struct TPROFINET {
        TAddress Address;
        std::string Station_Name = "devicename1";
        std::string NByte = "1438";
        bool operator==(const TPROFINET&) const = default;
    } PROFINET;

    // Load_ParGen fills this group from the file's EtherCAT keys (see there).
    struct TEtherCAT_Slave {
        std::string Revision_Number = "0";
        std::string Slave_Name;
        std::string Node_Address = "0";
        bool operator==(const TEtherCAT_Slave&) const = default;
    } EtherCAT_Slave;

    struct TEtherNetIP {
        TAddress Address;
        std::string Tunnel_Port = "44818";
        std::string NByte_In = "496";
        std::string NByte_Out = "496";
        bool operator==(const TEtherNetIP&) const = default;
    } EtherNetIP;

    // The sibling groups that Save_ParGen writes after this build's keys:
    // those the file held when loaded, and those a sibling variant's window
    // shows. A file of a sibling build so keeps its values through this one.
    std::bitset<Par_Group_Count> Kept;

    bool operator==(const TParGen_Settings&) const = default;
};

// Texts from the file to list indexes; unknown texts give the list's default.
int Baud_to_Index(std::string_view text);
int Parity_to_Index(std::string_view text);
int StopBits_to_Index(std::string_view text);

// The keys of a settings element. Text(key) is the content of the first child
// element of that name when it is one text (or empty); nullopt when the key
// is missing or holds anything else, which every reader of the file treats
// as a missing key.
class ParGen_Keys {
public:
    explicit ParGen_Keys(pugi::xml_node settings);
    std::optional<std::string> Text(std::string_view key) const;

private:
    std::unordered_map<std::string_view, pugi::xml_node> first_; // names point into the document
};

// ParGen.xml as every reader takes it: the record, and the few facts the
// access windows and the image read from the file in their own way.
struct ParGen_File {
    bool Exists = false;
    TParGen_Settings Settings;
    // RS232_ENABLE, RS485_1_ENABLE, RS485_2_ENABLE in channel-code order;
    // nullopt when the key is missing or holds no single text.
    std::array<std::optional<std::string>, 3> Enable_Text;
    // The baud rate keys as the image stores them: the plain number, 4800
    // when the key is missing or not a number.
    std::array<std::uint32_t, 3> Baud_Number = {4800, 4800, 4800};
};

// What the readers take while a configuration has no ParGen.xml (step 2 was
// never confirmed): the record its defaults above, the access windows every
// channel, and the image the device's factory network settings and no
// channel, so that no rule is converted.
namespace no_pargen {
inline constexpr int Window_Mask = Mask_All_Channels;
inline constexpr std::uint8_t Image_Mask = 0;
inline constexpr std::array<std::uint8_t, 4> Device_IP = {192, 168, 2, 205};
inline constexpr std::array<std::uint8_t, 4> Device_Subnet_Mask = {255, 255, 255, 0};
inline constexpr std::array<std::uint8_t, 4> Device_Gateway = {255, 255, 255, 255};
inline constexpr std::uint16_t Device_Modbus_Port = 10001;
// RS232 and RS485 1; kept too for such a channel that a file disables.
inline constexpr std::uint32_t Device_Baud = 9600;
} // namespace no_pargen

// Reads ParGen.xml once for every reader. Throws File_Error naming the file
// when it exists and does not parse.
ParGen_File Read_ParGen(const std::filesystem::path& path);

// The channels the access windows offer: all but those whose enable key is
// exactly "0".
int Window_Channel_Mask(const ParGen_File& file);
// The channels the image enables: those whose enable key is exactly "1".
std::uint8_t Image_Channel_Mask(const ParGen_File& file);

// Where Set Communication shows a serial line otherwise than the image holds
// it until OK saves the window: a line shown ticked whose enable key was never
// saved (the file or the key is missing), which the image has off; a baud
// rate the list does not hold, which the list shows as its default while the
// image takes the number.
struct Unsaved_Line {
    bool off = false;
    std::optional<std::uint32_t> baud;
    bool operator==(const Unsaved_Line&) const = default;
};
std::array<Unsaved_Line, 3> Unsaved_Lines(const ParGen_File& file);

// Reads ParGen.xml. A missing file or key gives the defaults; a sibling group
// with any key in the file is marked Kept. The EtherCAT
// slave keys, which only the ESI generator uses, take that reader's defaults
// when missing: revision "0", name "EtherCAT Slave", node address "1".
// Throws File_Error naming the file when it exists and does not parse.
TParGen_Settings Load_ParGen(const std::filesystem::path& path);

// One key of ParGen.xml as Save_ParGen writes it; secret for a password or key.
struct ParGen_Key {
    std::string name;
    std::string text;
    bool secret;
};
// The keys Save_ParGen writes for the record, in file order.
std::vector<ParGen_Key> ParGen_Key_Texts(const TParGen_Settings& s);

// Writes the 38 keys of this variant in their fixed order, then the keys of
// the Kept sibling groups, replacing the file atomically. Throws File_Error.
void Save_ParGen(const TParGen_Settings& s, const std::filesystem::path& path);

} // namespace vantorel
