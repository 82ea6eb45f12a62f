#include "comm/pargen.h"

#include "util/ascii.h"
#include "util/int_conv.h"
#include "util/xml.h"

#include <string>

namespace vantorel {

namespace {

// The format version written into the file.
constexpr std::string_view ParGen_Version = "1.117";

constexpr std::array<std::int32_t, 8> Baud_Rates = {1200,  2400,  4800,  9600,
                                                    19200, 38400, 57600, 115200};

// A choice setting: the index into its list (const when saving), the list's
// texts and the conversion from a text.
template <class Index, std::size_t N> struct Choice {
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
    const auto octets = [&fn](const std::string& stem, auto& four) {
        for (int i = 0; i < 4; ++i)
            fn(stem + std::to_string(i + 1), four[static_cast<std::size_t>(i)]);
    };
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

struct Key_Reader {
    const ParGen_Keys& keys;

    void operator()(const std::string& key, std::string& value) const {
        if (auto text = keys.Text(key))
            value = std::move(*text);
    }
    void operator()(const std::string& key, bool& flag) const {
        if (auto text = keys.Text(key))
            flag = *text == "1";
    }
    template <std::size_t N> void operator()(const std::string& key, Choice<int, N> choice) const {
        if (auto text = keys.Text(key))
            choice.index = choice.to_index(*text);
    }
};

struct Key_Writer {
    pugi::xml_node root;

    void Add(const std::string& key, std::string_view value) const {
        pugi::xml_node parent = root;
        parent.append_child(key.c_str()).text().set(std::string(value).c_str());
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
    const std::int32_t baud = Str_To_Int_Def(text, 4800);
    for (std::size_t i = 0; i < Baud_Rates.size(); ++i) {
        if (Baud_Rates[i] == baud)
            return static_cast<int>(i);
    }
    return 2;
}

int Parity_to_Index(std::string_view text) {
    const std::string upper = Upper_Case(text);
    for (std::size_t i = 0; i < Parity_Texts.size(); ++i) {
        if (upper == Parity_Texts[i])
            return static_cast<int>(i);
    }
    return 0;
}

int StopBits_to_Index(std::string_view text) {
    return Upper_Case(text) == "2 BITS" ? 1 : 0;
}

ParGen_Keys::ParGen_Keys(pugi::xml_node settings) {
    for (pugi::xml_node child = settings.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            first_.try_emplace(child.name(), child);
    }
}

std::optional<std::string> ParGen_Keys::Text(std::string_view key) const {
    const auto found = first_.find(key);
    if (found == first_.end())
        return std::nullopt;
    const pugi::xml_node first = found->second.first_child();
    if (!first)
        return std::string();
    const bool is_text = first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata;
    if (!is_text || first.next_sibling())
        return std::nullopt;
    return std::string(first.value());
}

TParGen_Settings Load_ParGen(const std::filesystem::path& path) {
    TParGen_Settings s;
    s.EtherCAT_Slave.Slave_Name = "EtherCAT Slave";
    s.EtherCAT_Slave.Node_Address = "1";
    const Xml_File file = Load_Xml_Or_Throw(path);
    if (!file.Parsed())
        return s;
    const ParGen_Keys keys(file.Root());
    const Key_Reader read{keys};
    For_Each_Key(s, read);
    read("EtherCAT_Slave_Revision_Number", s.EtherCAT_Slave.Revision_Number);
    read("EtherCAT_Slave_Name", s.EtherCAT_Slave.Slave_Name);
    read("EtherCAT_Slave_Node_Address", s.EtherCAT_Slave.Node_Address);
    return s;
}

void Save_ParGen(const TParGen_Settings& s, const std::filesystem::path& path) {
    pugi::xml_document doc;
    For_Each_Key(s, Key_Writer{Start_Xml_Document(doc, "Par_Gen", ParGen_Version)});
    Save_Xml(doc, path);
}

} // namespace vantorel
