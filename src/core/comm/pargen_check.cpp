#include "comm/pargen_check.h"

#include "image/memory_map.h"
#include "util/int_conv.h"

#include <optional>

namespace vantorel {

namespace {

// UI texts of the first message of each octet group; the other three follow.
constexpr int Text_Primary_DNS = 1147;
constexpr int Text_Secondary_DNS = 1151;
constexpr int Text_Modbus_TCP_IP = 489;
constexpr int Text_Modbus_TCP_SM = 493;
constexpr int Text_Modbus_TCP_GAT = 497;
constexpr int Text_Modbus_TCP_Port = 501;

// The port the device keeps for its own use (the update channel).
constexpr std::int32_t Reserved_Port = bank::Application_Port;

bool Octet_Ok(const std::string& text) {
    const std::int32_t v = Str_To_Int_Def(text, -1);
    return v >= 0 && v <= 255;
}

// The text index of the first bad octet of the group, if any.
std::optional<int> First_Bad_Octet(const TOctets& octets, int first_text) {
    for (std::size_t i = 0; i < octets.size(); ++i) {
        if (!Octet_Ok(octets[i]))
            return first_text + static_cast<int>(i);
    }
    return std::nullopt;
}

bool Port_Ok(const std::string& text) {
    const std::int32_t v = Str_To_Int_Def(text, -1);
    return v >= 0 && v <= 65535 && v != Reserved_Port;
}

} // namespace

std::string Controllo_Dati(const TParGen_Settings& s, const UI_Texts_Table& texts) {
    struct Group {
        bool checked;
        const TOctets& octets;
        int first_text;
    };
    const Group groups[] = {
        {s.Eth_Conn_Enable_DNS, s.Eth_Conn_Primary_DNS, Text_Primary_DNS},
        {s.Eth_Conn_Enable_DNS, s.Eth_Conn_Secondary_DNS, Text_Secondary_DNS},
        {true, s.Modbus_TCP_Slave_IP, Text_Modbus_TCP_IP},
        {true, s.Modbus_TCP_Slave_SM, Text_Modbus_TCP_SM},
        {s.Modbus_TCP_Slave_EN_GAT, s.Modbus_TCP_Slave_GAT, Text_Modbus_TCP_GAT},
    };
    for (const Group& g : groups) {
        if (!g.checked)
            continue;
        if (const auto bad = First_Bad_Octet(g.octets, g.first_text))
            return texts[*bad];
    }
    if (!Port_Ok(s.Modbus_TCP_Slave_Port))
        return texts[Text_Modbus_TCP_Port];
    return "";
}

} // namespace vantorel
