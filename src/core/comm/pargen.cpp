/*
 * Reads and writes ParGen.xml, a flat list of key elements under the Par_Gen root. Every key name
 * and the file order come from two visitor templates. For_Each_Key covers the keys always written,
 * and For_Each_Sibling_Key covers the optional groups. The same visitors run with Key_Reader to
 * load and with Key_Writer to save. While loading, each optional group records in Kept whether any
 * of its keys was present. Saving writes a group only when it is kept, so a group missing from a
 * file stays missing. Read_ParGen also keeps the raw enable and baud texts of the three serial
 * lines, for the channel masks and the report of unsaved lines.
 */
#include "comm/pargen.h"

#include "util/ascii.h"
#include "util/int_conv.h"
#include "util/xml.h"

#include <set>
#include <string>
#include <vector>

namespace vantorel {

namespace {

// The format version written into the file.
constexpr std::string_view ParGen_Version = "1.117";

// Baud_to_Index returns positions in this array, and Key_Writer writes Baud_Rate_Texts at that
// position, so both lists must keep the same order.
constexpr std::array<std::int32_t, 8> Baud_Rates = {1200,  2400,  4800,  9600,
                                                    19200, 38400, 57600, 115200};

// A choice setting: the index into its list (const when saving), the list's
// texts and the conversion from a text.
template <class Index, std::size_t N> struct Choice {
    // This is an int& when loading and a const int& when saving. Key_Reader accepts only
    // Choice<int, N> and Key_Writer only Choice<const int, N>, so the constness of the settings
    // picks the matching overload.
    Index& index;
    const std::array<std::string_view, N>& texts;
    int (*to_index)(std::string_view);
};
template <class Index, std::size_t N>
Choice<Index, N> Make_Choice(Index& index, const std::array<std::string_view, N>& texts,
                             int (*to_index)(std::string_view)) {
    return {index, texts, to_index};
}

// Visits the 38 keys of this variant in file order. Loading and saving share
// this one list, so they cannot drift apart.
template <class S, class Fn> void For_Each_Key(S& s, Fn&& fn) {
    // Writes four numbered keys, for example Eth_Conn_Primary_DNS1 to Eth_Conn_Primary_DNS4, one
    // per octet.
    const auto octets = [&fn](const std::string& stem, auto& four) {
        for (int i = 0; i < 4; ++i)
            fn(stem + std::to_string(i + 1), four[static_cast<std::size_t>(i)]);
    };
    // Writes four keys per line, such as RS232_ENABLE, RS232_BAUDRATE, RS232_PARITY and
    // RS232_STOP_BITS.
    const auto serial = [&fn](const std::string& stem, auto& line) {
        fn(stem + "_ENABLE", line.Enable);
        fn(stem + "_BAUDRATE", Make_Choice(line.Baud, Baud_Rate_Texts, Baud_to_Index));
        fn(stem + "_PARITY", Make_Choice(line.Parity, Parity_Texts, Parity_to_Index));
        fn(stem + "_STOP_BITS", Make_Choice(line.Stop_Bits, Stop_Bits_Texts, StopBits_to_Index));
    };
    fn(std::string("Eth_Conn_Device_Name"), s.Eth_Conn_Device_Name);
    fn(std::string("Eth_Conn_DHCP_Cable"), s.Eth_Conn_DHCP_Cable);
    fn(std::string("Eth_Conn_DHCP_WiFi"), s.Eth_Conn_DHCP_WiFi);
    fn(std::string("Eth_Conn_Enable_DNS"), s.Eth_Conn_Enable_DNS);
    octets("Eth_Conn_Primary_DNS", s.Eth_Conn_Primary_DNS);
    octets("Eth_Conn_Secondary_DNS", s.Eth_Conn_Secondary_DNS);
    serial("RS232", s.RS232);
    serial("RS485_1", s.RS485_1);
    serial("RS485_2", s.RS485_2);
    octets("Modbus_TCP_Slave_IP", s.Modbus_TCP_Slave_IP);
    octets("Modbus_TCP_Slave_SM", s.Modbus_TCP_Slave_SM);
    octets("Modbus_TCP_Slave_GAT", s.Modbus_TCP_Slave_GAT);
    fn(std::string("Modbus_TCP_Slave_EN_GAT"), s.Modbus_TCP_Slave_EN_GAT);
    fn(std::string("Modbus_TCP_Slave_Port"), s.Modbus_TCP_Slave_Port);
}

// The index of text in a list, exactly as written; anything else is entry 0.
template <std::size_t N>
int Index_Of(const std::array<std::string_view, N>& texts, std::string_view text) {
    // The match is exact and case-sensitive, unlike Parity_to_Index. An unknown text falls back to
    // entry 0.
    for (std::size_t i = 0; i < N; ++i) {
        if (texts[i] == text)
            return static_cast<int>(i);
    }
    return 0;
}
// These are plain functions, so they fit Choice's function pointer, which a template cannot fill
// directly.
int Serial_Port_to_Index(std::string_view text) {
    return Index_Of(Modbus_Serial_Port_Texts, text);
}
int QoS_to_Index(std::string_view text) {
    return Index_Of(Will_QoS_Texts, text);
}

// Visits the keys of one sibling group in file order. The EtherCAT keys are
// the ones the ESI generator reads.
template <class S, class Fn> void For_Each_Sibling_Key(Par_Group group, S& s, Fn&& fn) {
    const auto address = [&fn](const std::string& stem, auto& a) {
        // Writes twelve keys for each address, such as PROFINET_IP1 to PROFINET_IP4, then _SM1 to
        // _SM4, then _GAT1 to _GAT4. The _EN_GAT key follows, making 13 keys in all.
        for (const auto& [part, four] : {std::pair{"_IP", &a.IP}, {"_SM", &a.SM}, {"_GAT", &a.GAT}})
            for (int i = 0; i < 4; ++i)
                fn(stem + part + std::to_string(i + 1), (*four)[static_cast<std::size_t>(i)]);
        fn(stem + "_EN_GAT", a.EN_GAT);
    };
    // The forwarding reference accepts both the temporary Choice from Make_Choice and plain
    // settings fields.
    const auto key = [&fn](const char* name, auto&& value) { fn(std::string(name), value); };
    switch (group) {
    case Par_Group::PROFINET:
        address("PROFINET", s.PROFINET.Address);
        key("PROFINET_Name_Station", s.PROFINET.Station_Name);
        key("PROFINET_Num_Byte", s.PROFINET.NByte);
        break;
    case Par_Group::Modbus_Slave: {
        auto& m = s.Modbus_Slave;
        key("Modbus_Slave_Serial",
            Make_Choice(m.Serial_Port, Modbus_Serial_Port_Texts, Serial_Port_to_Index));
        key("Modbus_Slave_BAUDRATE", Make_Choice(m.Baud, Baud_Rate_Texts, Baud_to_Index));
        key("Modbus_Slave_PARITY", Make_Choice(m.Parity, Parity_Texts, Parity_to_Index));
        key("Modbus_Slave_STOP_BITS", Make_Choice(m.Stop_Bits, Stop_Bits_Texts, StopBits_to_Index));
        key("Modbus_Slave_ID_Device", m.Device_Id);
        key("Modbus_Slave_Read_Input", m.Read_Input);
        break;
    }
    case Par_Group::Ethernet:
        address("Ethernet", s.Ethernet.Address);
        key("Ethernet_TCP_Port", s.Ethernet.TCP_Port);
        key("Ethernet_UDP_Port", s.Ethernet.UDP_Port);
        break;
    case Par_Group::MQTT: {
        auto& m = s.MQTT;
        key("MQTT_Server_URL", m.Server);
        key("MQTT_Server_Port", m.Port);
        key("MQTT_Client_ID", m.Client_Id);
        key("MQTT_Keep_Alive", m.Keep_Alive);
        key("MQTT_Clean_Flag", m.Clean);
        key("MQTT_Will_Flag", m.Will_Flag);
        key("MQTT_Will_Topic", m.Will_Topic);
        key("MQTT_Will_Message", m.Will_Message);
        key("MQTT_Will_Retained", m.Will_Retained);
        key("MQTT_Will_QoS", Make_Choice(m.Will_QoS, Will_QoS_Texts, QoS_to_Index));
        key("MQTT_User_Name", m.User_Name);
        key("MQTT_Password", m.Password);
        key("MQTT_Send_Time", m.Send_Time);
        break;
    }
    case Par_Group::TLS: {
        auto& t = s.TLS;
        key("TLS_Enable", t.Enable);
        key("TLS_En_Server_Auth", t.Server_Auth);
        key("TLS_Server_Cert", t.Server_Certificate);
        key("TLS_En_Client_Auth", t.Client_Auth);
        key("TLS_Client_Cert", t.Client_Certificate);
        key("TLS_Client_Key", t.Client_Key);
        key("TLS_Client_Key_Pass", t.Client_Key_Password);
        break;
    }
    case Par_Group::NTP:
        key("NTP_Server_URL", s.NTP.Server);
        key("NTP_Poll_Time", s.NTP.Poll_Time);
        break;
    case Par_Group::EtherCAT_Slave:
        key("EtherCAT_Slave_Revision_Number", s.EtherCAT_Slave.Revision_Number);
        key("EtherCAT_Slave_Name", s.EtherCAT_Slave.Slave_Name);
        key("EtherCAT_Slave_Node_Address", s.EtherCAT_Slave.Node_Address);
        break;
    case Par_Group::EtherNetIP:
        address("EtherNetIP", s.EtherNetIP.Address);
        key("EtherNetIP_Tunnel_Port", s.EtherNetIP.Tunnel_Port);
        key("EtherNetIP_NByte_In", s.EtherNetIP.NByte_In);
        key("EtherNetIP_NByte_Out", s.EtherNetIP.NByte_Out);
        break;
    default: // this build's own groups, visited by For_Each_Key
        break;
    }
}

// Loading marks these groups as kept in this order, and saving appends them to the file in this
// order.
constexpr std::array<Par_Group, 8> Sibling_Groups = {
    Par_Group::PROFINET, Par_Group::Modbus_Slave, Par_Group::Ethernet,       Par_Group::MQTT,
    Par_Group::TLS,      Par_Group::NTP,          Par_Group::EtherCAT_Slave, Par_Group::EtherNetIP};

// The keys whose texts are passwords or keys.
const std::set<std::string, std::less<>> Secret_Keys = {"MQTT_Password", "TLS_Client_Key",
                                                        "TLS_Client_Key_Pass"};

bool Holds_Secret(const TParGen_Settings& s) {
    // Only kept groups are written, so a secret in a group that is not kept never reaches the
    // file.
    const auto kept = [&s](Par_Group g) { return s.Kept[static_cast<std::size_t>(g)]; };
    return (kept(Par_Group::MQTT) && !s.MQTT.Password.empty()) ||
           (kept(Par_Group::TLS) &&
            !(s.TLS.Client_Key.empty() && s.TLS.Client_Key_Password.empty()));
}

// Reads the keys it visits; found tells whether any of them was in the file.
struct Key_Reader {
    const ParGen_Keys& keys;
    // This is a pointer because the call operators are const. The flag is only ever set, never
    // reset, so the caller clears it before each group.
    bool* found;

    std::optional<std::string> Take(const std::string& key) const {
        auto text = keys.Text(key);
        *found = *found || text.has_value();
        return text;
    }
    void operator()(const std::string& key, std::string& value) const {
        if (auto text = Take(key))
            value = std::move(*text);
    }
    void operator()(const std::string& key, bool& flag) const {
        // Only "1" sets the flag. Any other text clears it, while a missing key leaves the flag as
        // it was.
        if (auto text = Take(key))
            flag = *text == "1";
    }
    template <std::size_t N> void operator()(const std::string& key, Choice<int, N> choice) const {
        // An unknown text gets whatever index the converter falls back to, not the previous value.
        if (auto text = Take(key))
            choice.index = choice.to_index(*text);
    }
};

// Collects the keys as the file holds them.
struct Key_Writer {
    std::vector<ParGen_Key>& keys;

    void Add(const std::string& key, std::string_view value) const {
        // Each key is marked secret by its name alone, whatever its value.
        keys.push_back({key, std::string(value), Secret_Keys.contains(key)});
    }
    void operator()(const std::string& key, const std::string& value) const { Add(key, value); }
    void operator()(const std::string& key, const bool& flag) const { Add(key, flag ? "1" : "0"); }
    template <std::size_t N>
    void operator()(const std::string& key, Choice<const int, N> choice) const {
        // An index outside its list (only a caller's bug) saves the list's first entry.
        const auto i = static_cast<std::size_t>(choice.index);
        Add(key, i < N ? choice.texts[i] : choice.texts[0]);
    }
};

} // namespace

int Baud_to_Index(std::string_view text) {
    // Text that is not a number reads as 4800. For example, "19200" gives 4, while "abc" and "300"
    // both give 2, the position of 4800.
    const std::int32_t baud = Str_To_Int_Def(text, 4800);
    for (std::size_t i = 0; i < Baud_Rates.size(); ++i) {
        if (Baud_Rates[i] == baud)
            return static_cast<int>(i);
    }
    return 2;
}

int Parity_to_Index(std::string_view text) {
    // The text is upper-cased before the comparison, so a list entry can match only if it is
    // written in capitals.
    const std::string upper = Upper_Case(text);
    for (std::size_t i = 0; i < Parity_Texts.size(); ++i) {
        if (upper == Parity_Texts[i])
            return static_cast<int>(i);
    }
    return 0;
}

int StopBits_to_Index(std::string_view text) {
    // "2 bits", in any case, gives 1. Every other text, including an empty one, gives 0.
    return Upper_Case(text) == "2 BITS" ? 1 : 0;
}

ParGen_Keys::ParGen_Keys(pugi::xml_node settings) {
    for (pugi::xml_node child = settings.first_child(); child; child = child.next_sibling()) {
        // Only element children are indexed. With duplicate names, try_emplace keeps the first, so
        // later copies are ignored.
        if (child.type() == pugi::node_element)
            first_.try_emplace(child.name(), child);
    }
}

std::optional<std::string> ParGen_Keys::Text(std::string_view key) const {
    const auto found = first_.find(key);
    if (found == first_.end())
        return std::nullopt;
    const pugi::xml_node first = found->second.first_child();
    // An element with no content reads as an empty string, which differs from a missing key.
    if (!first)
        return std::string();
    const bool is_text = first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata;
    // Content that is not a single text or CDATA node, such as a nested element or mixed content,
    // counts as absent, so the default stays.
    if (!is_text || first.next_sibling())
        return std::nullopt;
    return std::string(first.value());
}

ParGen_File Read_ParGen(const std::filesystem::path& path) {
    ParGen_File result;
    TParGen_Settings& s = result.Settings;
    // These defaults are set before loading, so a file that lacks these keys keeps them.
    s.EtherCAT_Slave.Slave_Name = "EtherCAT Slave";
    s.EtherCAT_Slave.Node_Address = "1";
    const Xml_File file = Load_Xml_Or_Throw(path);
    // A document that does not parse returns the defaults, with Exists false and nothing kept.
    result.Exists = file.Parsed();
    if (!result.Exists)
        return result;
    const ParGen_Keys keys(file.Root());
    bool found = false;
    For_Each_Key(s, Key_Reader{keys, &found});
    for (const Par_Group group : Sibling_Groups) {
        // The flag is reset for each group, so Kept reflects only that group's own keys.
        found = false;
        For_Each_Sibling_Key(group, s, Key_Reader{keys, &found});
        s.Kept[static_cast<std::size_t>(group)] = found;
    }
    static constexpr std::array<const char*, 3> Stems = {"RS232", "RS485_1", "RS485_2"};
    for (std::size_t ch = 0; ch < Stems.size(); ++ch) {
        const std::string stem = Stems[ch];
        // The raw enable text is kept, and it is nullopt when the key is missing. The masks below
        // tell a missing key apart from "0" and "1".
        result.Enable_Text[ch] = keys.Text(stem + "_ENABLE");
        if (const auto baud = keys.Text(stem + "_BAUDRATE"))
            result.Baud_Number[ch] = static_cast<std::uint32_t>(Str_To_Int_Def(*baud, 4800));
    }
    return result;
}

int Window_Channel_Mask(const ParGen_File& file) {
    int mask = no_pargen::Window_Mask;
    for (int ch = 0; ch < 3; ++ch) {
        // A channel is removed only when its text is exactly "0". A missing key or any other text
        // keeps the default bit.
        if (file.Enable_Text[static_cast<std::size_t>(ch)] == "0")
            mask &= ~Channel_Mask_Bit(ch);
    }
    return mask;
}

std::uint8_t Image_Channel_Mask(const ParGen_File& file) {
    std::uint8_t mask = no_pargen::Image_Mask;
    for (int ch = 0; ch < 3; ++ch) {
        // A channel is added only when its text is exactly "1".
        if (file.Enable_Text[static_cast<std::size_t>(ch)] == "1")
            mask |= static_cast<std::uint8_t>(Channel_Mask_Bit(ch));
    }
    return mask;
}

std::array<Unsaved_Line, 3> Unsaved_Lines(const ParGen_File& file) {
    const std::array<const TSerial_Line*, 3> lines = {&file.Settings.RS232, &file.Settings.RS485_1,
                                                      &file.Settings.RS485_2};
    std::array<Unsaved_Line, 3> unsaved{};
    for (std::size_t ch = 0; ch < unsaved.size(); ++ch) {
        const TSerial_Line& line = *lines[ch];
        // The line is reported off when the settings have it enabled but the file had no enable
        // key to say so.
        unsaved[ch].off = line.Enable && !file.Enable_Text[ch];
        // A rate outside the list, such as 300, loads as index 2. Its list text then differs from
        // the file's number, so that number is reported.
        if (std::to_string(file.Baud_Number[ch]) !=
            Baud_Rate_Texts[static_cast<std::size_t>(line.Baud)])
            unsaved[ch].baud = file.Baud_Number[ch];
    }
    return unsaved;
}

TParGen_Settings Load_ParGen(const std::filesystem::path& path) {
    // Keeps only the settings. Exists and the raw serial texts are dropped.
    return Read_ParGen(path).Settings;
}

std::vector<ParGen_Key> ParGen_Key_Texts(const TParGen_Settings& s) {
    std::vector<ParGen_Key> keys;
    // The settings are const here, so every Choice is built as Choice<const int, N> and reaches
    // Key_Writer's saving overload.
    const Key_Writer write{keys};
    For_Each_Key(s, write);
    for (const Par_Group group : Sibling_Groups) {
        // Groups that are not kept are skipped, so a group absent when loaded is not added on
        // save.
        if (s.Kept[static_cast<std::size_t>(group)])
            For_Each_Sibling_Key(group, s, write);
    }
    return keys;
}

void Save_ParGen(const TParGen_Settings& s, const std::filesystem::path& path) {
    pugi::xml_document doc;
    pugi::xml_node root = Start_Xml_Document(doc, "Par_Gen", ParGen_Version);
    // Keys are written in visiting order. The secret flag plays no part in the file's contents.
    for (const ParGen_Key& key : ParGen_Key_Texts(s))
        root.append_child(key.name.c_str()).text().set(key.text.c_str());
    Save_Xml(doc, path);
    // Passwords and the client key must reach the device, so the file holds
    // them as they are; only its owner may read it then.
    if (Holds_Secret(s)) {
        std::error_code ec; // a file system without permissions keeps its own
        // This replaces all permission bits with owner read and write. A failure is ignored.
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    }
}

} // namespace vantorel
