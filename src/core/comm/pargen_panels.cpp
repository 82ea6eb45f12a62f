/*
 * Describes the parameter panels of the communication window and lays them out. Par_Panels holds
 * each group's rows with their caption and hint texts, and Variants holds, for each converter
 * variant, its panel order and the groups whose layout follows the settings. Fields_Of binds a
 * panel row to the record fields it edits, using the same row index as the table. Lay_Out_Panels
 * gives every group a visibility, enabled state and top for each row, plus a panel height. Groups
 * a variant relays get a layout that depends on DHCP, the MQTT will flag or the TLS switches;
 * every other group keeps its designed layout.
 */
#include "comm/pargen_panels.h"

#include <algorithm>

namespace vantorel {

namespace {

// Builds the four rows of a serial line panel: its enable box, then the baud, parity and stop-bit
// lists. Captions and hints run on from the given ones, so RS232 with 428 and 432 uses captions
// 428 to 431 and hints 432 to 435.
std::vector<Par_Row> Serial_Rows(std::string_view box, std::string_view baud,
                                 std::string_view parity, std::string_view stop, int caption,
                                 int hint) {
    return {{Row_Kind::Check, box, caption, hint},
            {Row_Kind::List, baud, caption + 1, hint + 1, {}, 0, Baud_Rate_Texts},
            {Row_Kind::List, parity, caption + 2, hint + 2, {}, 0, Parity_Texts},
            {Row_Kind::List, stop, caption + 3, hint + 3, {}, 0, Stop_Bits_Texts}};
}

// One converter variant: its window panels with their title texts, and the groups whose layout
// RePosition_Object recomputes from the settings.
struct Variant_Spec {
    // The variant this entry describes.
    Par_Variant variant;
    // The text Variant_Name returns and Variant_From_Name matches exactly.
    std::string_view name;
    // The panels in window order, each with its title text index; Panel_Order filters this list
    // and Shows_Panel searches it.
    std::vector<Panel_Title> order;
    // The groups Lay_Out_Panels passes to RePosition_Object; every other group gets the plain
    // layout from Ending_Below_Last.
    std::vector<Par_Group> relaid;
    // Only variant 236 sets this; Panel_Order then drops the serial panel of the line the Modbus
    // slave uses.
    bool drops_modbus_serial = false; // 236: the Modbus slave's line has no panel
};

using G = Par_Group;

// Built once on first call and returned by reference, so callers may keep references to the
// entries.
const std::vector<Variant_Spec>& Variants() {
    static const std::vector<Variant_Spec> variants = {
        {Par_Variant::V120,
         "120",
         {{G::Ethernet_Connection, 1121},
          {G::PROFINET, 406},
          {G::RS232, 427},
          {G::RS485_1, 436},
          {G::RS485_2, 445}},
         {G::PROFINET, G::RS232, G::RS485_1, G::RS485_2}},
        {Par_Variant::V236,
         "236",
         {{G::Ethernet_Connection, 1121},
          {G::Modbus_Slave, 502},
          {G::RS232, 427},
          {G::RS485_1, 436},
          {G::RS485_2, 445},
          {G::Ethernet, 517}},
         {G::Modbus_Slave, G::RS232, G::RS485_1, G::RS485_2, G::Ethernet},
         true},
        {Par_Variant::V352,
         "352",
         {{G::Ethernet_Connection, 1121},
          {G::Modbus_TCP_Slave, 470},
          {G::RS232, 427},
          {G::RS485_1, 436},
          {G::RS485_2, 445}},
         {G::Modbus_TCP_Slave, G::RS232, G::RS485_1, G::RS485_2}},
        {Par_Variant::V584,
         "584",
         {{G::Ethernet_Connection, 1121},
          {G::MQTT, 562},
          {G::RS232, 589},
          {G::TLS, 1100},
          {G::NTP, 1115},
          {G::Ethernet, 517}},
         {G::MQTT, G::RS232, G::TLS, G::NTP, G::Ethernet}},
        {Par_Variant::V4C2B7,
         "4C2B7",
         {{G::Ethernet_Connection, 1121},
          {G::EtherCAT_Slave, 1140},
          {G::Ethernet, 517},
          {G::RS232, 589}},
         {G::Ethernet_Connection, G::EtherCAT_Slave, G::Ethernet, G::RS232}},
        {Par_Variant::V40691,
         "40691",
         {{G::Ethernet_Connection, 1121},
          {G::EtherNetIP, 1158},
          {G::RS232, 427},
          {G::RS485_1, 436},
          {G::RS485_2, 445}},
         {G::Ethernet_Connection, G::EtherNetIP, G::RS232, G::RS485_1, G::RS485_2}},
    };
    return variants;
}

// Expects a variant listed in Variants(); the search result is dereferenced without a check.
const Variant_Spec& Spec_Of(Par_Variant variant) {
    return *std::find_if(Variants().begin(), Variants().end(),
                         [variant](const Variant_Spec& v) { return v.variant == variant; });
}

// Indexes the panel table by the enum value, which works because Par_Panels lists the groups in
// enum order, Ethernet_Connection first and EtherNetIP thirteenth.
const Par_Panel_Spec& Panel_Of(Par_Group group) {
    return Par_Panels()[static_cast<std::size_t>(group)];
}

// Returns the index of the row with that exact name, or rows.size() when no row has it.
std::size_t Row_Of(const Par_Panel_Spec& panel, std::string_view name) {
    const auto found = std::find_if(panel.rows.begin(), panel.rows.end(),
                                    [name](const Par_Row& r) { return r.name == name; });
    return static_cast<std::size_t>(found - panel.rows.begin());
}

// A panel as designed: every row shown and enabled in its slot, the panel
// ending below its last row.
Panel_Place Designed(Par_Group group) {
    // Row i sits at First_Row + i * Row_Step, so the third row (i = 2) sits two steps below the
    // first. The height is left for End_Below to set.
    const Par_Panel_Spec& spec = Panel_Of(group);
    Panel_Place place;
    for (std::size_t i = 0; i < spec.rows.size(); ++i) {
        place.rows.push_back(
            {true, par_layout::First_Row + par_layout::Row_Step * static_cast<int>(i)});
        // The EtherNet/IP tunnelling port is fixed by that protocol.
        place.rows.back().enabled = spec.rows[i].name != "E_EtherNetIP_TunnelPort";
    }
    return place;
}

// The panel's height: the bottom of the given row's input, the title bar and
// a margin.
void End_Below(Panel_Place& place, const Par_Panel_Spec& spec, std::size_t row) {
    // A gateway row ends with its fourth octet edit.
    const Row_Kind kind =
        spec.rows[row].kind == Row_Kind::Gateway ? Row_Kind::Octets : spec.rows[row].kind;
    // The gateway row was mapped to Octets above, so its input starts Edit_Raise above the row top
    // and has Edit_Height. Input_Top itself would place a gateway at the row top, where its check
    // box is.
    place.height = Input_Top(kind, place.rows[row].top) + Input_Height(kind) + par_layout::Header +
                   par_layout::Bottom_Margin;
}

// Every panel in the table has at least one row, so size() - 1 names its last row.
Panel_Place Ending_Below_Last(Par_Group group) {
    Panel_Place place = Designed(group);
    const Par_Panel_Spec& spec = Panel_Of(group);
    End_Below(place, spec, spec.rows.size() - 1);
    return place;
}

// With DHCP on the cable, a device address panel takes its address from the
// network: its IP, mask and gateway rows are disabled.
void Apply_DHCP(Panel_Place& place, const Par_Panel_Spec& spec, bool dhcp, bool gateway_box_too) {
    // Only octet and gateway rows change; check, edit and list rows keep what Designed set.
    for (std::size_t i = 0; i < spec.rows.size(); ++i) {
        if (spec.rows[i].kind == Row_Kind::Octets || spec.rows[i].kind == Row_Kind::Gateway) {
            // The octet edits follow DHCP on every address panel.
            place.rows[i].octets_enabled = !dhcp;
            // The gateway check box follows DHCP only when the caller asks for it. EtherNet/IP
            // passes false so its box stays usable.
            if (spec.rows[i].kind == Row_Kind::Gateway && gateway_box_too)
                place.rows[i].enabled = !dhcp;
        }
    }
}

// The height is taken before DHCP is applied, because disabling rows neither moves nor hides them.
Panel_Place Address_Panel(Par_Group group, bool dhcp, bool gateway_box_too) {
    Panel_Place place = Ending_Below_Last(group);
    Apply_DHCP(place, Panel_Of(group), dhcp, gateway_box_too);
    return place;
}

// Relaid layout of the Ethernet panel: the port rows are hidden and DHCP applies to the octets and
// the gateway box.
Panel_Place RePosition_Object_Ethernet(bool dhcp) {
    const Par_Panel_Spec& spec = Panel_Of(G::Ethernet);
    Panel_Place place = Designed(G::Ethernet);
    // The device's own ports are fixed: their rows never show.
    for (std::string_view port : {"E_Ethernet_TCP_Port", "E_Ethernet_UDP_Port"})
        place.rows[Row_Of(spec, port)].visible = false;
    Apply_DHCP(place, spec, dhcp, true);
    // The panel ends below the gateway row rather than the last row, because the two port rows
    // under it are hidden. Ending below the last row would leave two empty slots.
    End_Below(place, spec, Row_Of(spec, "CB_Ethernet_En_GAT"));
    return place;
}

// Only variants that relay Ethernet_Connection (4C2B7 and 40691) disable the WiFi DHCP box. Under
// the others that box stays enabled.
Panel_Place RePosition_Object_Ethernet_Connection() {
    Panel_Place place = Ending_Below_Last(G::Ethernet_Connection);
    place.rows[Row_Of(Panel_Of(G::Ethernet_Connection), "CB_EthConn_En_DHCP_WiFi")].enabled = false;
    return place;
}

// Relaid MQTT layout: the will rows show only with the will flag, and the user name and password
// rows close the gap they leave.
Panel_Place RePosition_Object_MQTT(const TParGen_Settings::TMQTT& mqtt) {
    const Par_Panel_Spec& spec = Panel_Of(G::MQTT);
    Panel_Place place = Designed(G::MQTT);
    // The loop below relies on the will rows topic, message, retained and QoS being contiguous in
    // the table, table rows 6 to 9.
    const std::size_t topic = Row_Of(spec, "E_MQTT_Will_Topic");
    const std::size_t qos = Row_Of(spec, "CB_MQTT_Will_QoS");
    for (std::size_t i = topic; i <= qos; ++i)
        place.rows[i].visible = mqtt.Will_Flag;
    const std::size_t user = Row_Of(spec, "E_MQTT_User_Name");
    const std::size_t password = Row_Of(spec, "E_MQTT_Password");
    // With the will flag, the user row stays in its designed slot 10. Without it, the row moves up
    // to slot 6, the topic's slot, and the password follows in slot 7.
    place.rows[user].top =
        mqtt.Will_Flag ? place.rows[qos].top + par_layout::Row_Step : place.rows[topic].top;
    place.rows[password].top = place.rows[user].top + par_layout::Row_Step;
    // The send time row never shows, so the panel ends below the password.
    place.rows[Row_Of(spec, "E_MQTT_Send_Time")].visible = false;
    End_Below(place, spec, password);
    return place;
}

// Relaid TLS layout: only the enable box shows unless TLS is enabled. When it is, the server-auth
// box shows, then the certificate if server auth is on, then the client-auth box and the client
// rows if client auth is on.
Panel_Place RePosition_Object_TLS(const TParGen_Settings::TTLS& tls) {
    const Par_Panel_Spec& spec = Panel_Of(G::TLS);
    Panel_Place place = Designed(G::TLS);
    for (std::size_t i = 1; i < place.rows.size(); ++i)
        place.rows[i].visible = false;
    // With TLS off, the panel ends below the enable box whatever the two auth flags hold.
    std::size_t last = Row_Of(spec, "CB_TLS_Enable");
    if (tls.Enable) {
        const std::size_t server = Row_Of(spec, "CB_TLS_En_Server_Auth");
        const std::size_t cert = Row_Of(spec, "RE_TLS_Server_Cert");
        const std::size_t client = Row_Of(spec, "CB_TLS_En_Client_Auth");
        place.rows[server].visible = true;
        place.rows[cert].visible = tls.Server_Auth;
        place.rows[client].visible = true;
        // The client-auth box goes one step below the last row shown above it: slot 3 under the
        // certificate, or slot 2 under the server-auth box.
        place.rows[client].top =
            place.rows[tls.Server_Auth ? cert : server].top + par_layout::Row_Step;
        last = client;
        if (tls.Client_Auth) {
            // Client rows stack one step apart from the client box down. With server auth off they
            // take slots 3 to 5, and with it on they keep slots 4 to 6.
            for (std::size_t i = client + 1; i < place.rows.size(); ++i) {
                place.rows[i].visible = true;
                place.rows[i].top = place.rows[i - 1].top + par_layout::Row_Step;
            }
            last = place.rows.size() - 1;
        }
    }
    End_Below(place, spec, last);
    return place;
}

Panel_Place RePosition_Object(Par_Group group, const TParGen_Settings& s) {
    // Cable DHCP alone drives the address panels; the WiFi DHCP flag is not consulted here.
    const bool dhcp = s.Eth_Conn_DHCP_Cable;
    switch (group) {
    case G::Ethernet_Connection:
        return RePosition_Object_Ethernet_Connection();
    case G::Modbus_TCP_Slave:
    case G::PROFINET:
        return Address_Panel(group, dhcp, true);
    case G::EtherNetIP:
        return Address_Panel(group, dhcp, false); // its gateway box stays enabled
    case G::Ethernet:
        return RePosition_Object_Ethernet(dhcp);
    case G::MQTT:
        return RePosition_Object_MQTT(s.MQTT);
    case G::TLS:
        return RePosition_Object_TLS(s.TLS);
    // These groups ignore the settings, so relaying them gives the same result as the plain
    // layout.
    default: // serial lines, Modbus slave, NTP, EtherCAT slave: below their last row
        return Ending_Below_Last(group);
    }
}

} // namespace

// Row fields are kind, name, caption text, hint text, then, for a gateway, the octet edit's name
// and text index, or, for a list, its choice texts. Fields_Of relies on this row order and
// Panel_Of on this group order.
const std::vector<Par_Panel_Spec>& Par_Panels() {
    using K = Row_Kind;
    static const std::vector<Par_Panel_Spec> panels = {
        {G::Ethernet_Connection,
         "CP_Ethernet_Connection",
         {{K::Edit, "E_EthConn_Device_Name", 1122, 1123},
          {K::Check, "CB_EthConn_En_DHCP_Cable", 1124, 1125},
          {K::Check, "CB_EthConn_En_DHCP_WiFi", 1126, 1127},
          {K::Check, "CB_EthConn_Enable_DNS", 1128, 1129},
          {K::Octets, "E_EthConn_Pri_DNS_IP", 1130, 1131},
          {K::Octets, "E_EthConn_Sec_DNS_IP", 1135, 1136}}},
        {G::Modbus_TCP_Slave,
         "CP_Modbus_TCP_Slave",
         {{K::Octets, "E_ModbusTCPSlave_IP", 471, 472},
          {K::Octets, "E_ModbusTCPSlave_SM", 476, 477},
          {K::Gateway, "CB_ModbusTCPSlave_En_GAT", 481, 482, "E_ModbusTCPSlave_GAT", 483},
          {K::Edit, "E_ModbusTCPSlave_Port", 487, 488}}},
        {G::RS232, "CP_RS232",
         Serial_Rows("CB_RS232_Enable", "CB_RS232_Baud", "CB_RS232_Parity", "CB_RS232_Stop_Bits",
                     428, 432)},
        {G::RS485_1, "CP_RS485_1",
         Serial_Rows("CB_RS485_1_Enable", "CB_RS485_1_Baud", "CB_RS485_1_Parity",
                     "CB_RS485_1_Stop_Bits", 437, 441)},
        {G::RS485_2, "CP_RS485_2",
         Serial_Rows("CB_RS485_2_Enable", "CB_RS485_2_Baud", "CB_RS485_2_Parity",
                     "CB_RS485_2_Stop_Bits", 446, 450)},
        {G::PROFINET,
         "CP_PROFINET",
         {{K::Octets, "E_PROFINET_IP", 407, 412},
          {K::Octets, "E_PROFINET_SM", 408, 416},
          {K::Gateway, "CB_PROFINET_EN_GAT", 409, 424, "E_PROFINET_GAT", 420},
          {K::Edit, "E_PROFINET_Name_Station", 410, 425},
          {K::Edit, "E_PROFINET_Num_Byte", 411, 426}}},
        {G::Modbus_Slave,
         "CP_Modbus_Slave",
         {{K::List, "CB_ModbusSlave_Serial", 503, 504, {}, 0, Modbus_Serial_Port_Texts},
          {K::List, "CB_ModbusSlave_Baudrate", 505, 506, {}, 0, Baud_Rate_Texts},
          {K::List, "CB_ModbusSlave_Parity", 507, 508, {}, 0, Parity_Texts},
          {K::List, "CB_ModbusSlave_StopBits", 509, 510, {}, 0, Stop_Bits_Texts},
          {K::Edit, "E_ModbusSlave_IDDevice", 511, 512},
          {K::Check, "CB_ModbusSlave_ReadInput", 513, 514}}},
        {G::Ethernet,
         "CP_Ethernet",
         {{K::Octets, "E_Ethernet_IP", 518, 519},
          {K::Octets, "E_Ethernet_SM", 523, 524},
          {K::Gateway, "CB_Ethernet_En_GAT", 528, 529, "E_Ethernet_GAT", 530},
          {K::Edit, "E_Ethernet_TCP_Port", 540, 541},
          {K::Edit, "E_Ethernet_UDP_Port", 542, 543}}},
        {G::MQTT,
         "CP_MQTT",
         {{K::Edit, "E_MQTT_Server_URL", 563, 564},
          {K::Edit, "E_MQTT_Server_Port", 565, 566},
          {K::Edit, "E_MQTT_Client_ID", 567, 568},
          {K::Edit, "E_MQTT_Keep_Alive", 569, 570},
          {K::Check, "CB_MQTT_Clean_Flag", 571, 572},
          {K::Check, "CB_MQTT_WillFlag", 573, 574},
          {K::Edit, "E_MQTT_Will_Topic", 575, 576},
          {K::Edit, "E_MQTT_Will_Message", 577, 578},
          {K::Check, "CB_MQTT_Will_Retained", 579, 580},
          {K::List, "CB_MQTT_Will_QoS", 581, 582, {}, 0, Will_QoS_Texts},
          {K::Edit, "E_MQTT_User_Name", 583, 584},
          {K::Edit, "E_MQTT_Password", 585, 586},
          {K::Edit, "E_MQTT_Send_Time", 587, 588}}},
        {G::TLS,
         "CP_TLS",
         {{K::Check, "CB_TLS_Enable", 1101, 1102},
          {K::Check, "CB_TLS_En_Server_Auth", 1103, 1104},
          {K::Rich, "RE_TLS_Server_Cert", 1105, 1106},
          {K::Check, "CB_TLS_En_Client_Auth", 1107, 1108},
          {K::Rich, "RE_TLS_Client_Cert", 1109, 1110},
          {K::Rich, "RE_TLS_Client_Key", 1111, 1112},
          {K::Edit, "E_TLS_Client_Cert_Key_Pass", 1113, 1114}}},
        {G::NTP,
         "CP_NTP",
         {{K::Edit, "E_NTP_Server_URL", 1116, 1117}, {K::Edit, "E_NTP_Poll_Time", 1118, 1119}}},
        {G::EtherCAT_Slave,
         "CP_EtherCAT_Slave",
         {{K::Edit, "E_EtherCAT_Slave_Revision_Number", 1141, 1142},
          {K::Edit, "E_EtherCAT_Slave_Name", 1143, 1144},
          {K::Edit, "E_EtherCAT_Slave_Node_Address", 1145, 1146}}},
        {G::EtherNetIP,
         "CP_EtherNetIP",
         {{K::Octets, "E_EtherNetIP_IP", 1159, 1160},
          {K::Octets, "E_EtherNetIP_SM", 1164, 1165},
          {K::Gateway, "CB_EtherNetIP_GAT", 1169, 1170, "E_EtherNetIP_GAT", 1171},
          {K::Edit, "E_EtherNetIP_TunnelPort", 1175, 1176},
          {K::Edit, "E_EtherNetIP_NByte_In", 1177, 1178},
          {K::Edit, "E_EtherNetIP_NByte_Out", 1179, 1180}}},
    };
    return panels;
}

// Gives the record fields that a panel row edits, using the same row index as Par_Panels. The
// pointers point into s and stay valid only while s lives.
Row_Fields Fields_Of(TParGen_Settings& s, Par_Group panel, std::size_t row) {
    // Rows of a serial line panel: the enable flag, then the baud, parity and stop-bit list
    // indexes.
    const auto serial = [](TSerial_Line& l) {
        return std::vector<Row_Fields>{
            {.flag = &l.Enable}, {.index = &l.Baud}, {.index = &l.Parity}, {.index = &l.Stop_Bits}};
    };
    // An address panel's first three rows. The gateway row carries both its check box flag and its
    // octets.
    const auto address = [](TAddress& a) {
        return std::vector<Row_Fields>{
            {.octets = &a.IP}, {.octets = &a.SM}, {.flag = &a.EN_GAT, .octets = &a.GAT}};
    };
    // Appends a panel's own rows after the three address rows.
    const auto join = [](std::vector<Row_Fields> a, std::initializer_list<Row_Fields> b) {
        a.insert(a.end(), b);
        return a;
    };
    std::vector<Row_Fields> f;
    switch (panel) {
    case G::Ethernet_Connection:
        f = {{.text = &s.Eth_Conn_Device_Name},   {.flag = &s.Eth_Conn_DHCP_Cable},
             {.flag = &s.Eth_Conn_DHCP_WiFi},     {.flag = &s.Eth_Conn_Enable_DNS},
             {.octets = &s.Eth_Conn_Primary_DNS}, {.octets = &s.Eth_Conn_Secondary_DNS}};
        break;
    case G::Modbus_TCP_Slave:
        f = {{.octets = &s.Modbus_TCP_Slave_IP},
             {.octets = &s.Modbus_TCP_Slave_SM},
             {.flag = &s.Modbus_TCP_Slave_EN_GAT, .octets = &s.Modbus_TCP_Slave_GAT},
             {.text = &s.Modbus_TCP_Slave_Port}};
        break;
    case G::RS232:
        f = serial(s.RS232);
        break;
    case G::RS485_1:
        f = serial(s.RS485_1);
        break;
    case G::RS485_2:
        f = serial(s.RS485_2);
        break;
    case G::PROFINET:
        f = join(address(s.PROFINET.Address),
                 {{.text = &s.PROFINET.Station_Name}, {.text = &s.PROFINET.NByte}});
        break;
    case G::Modbus_Slave: {
        auto& m = s.Modbus_Slave;
        f = {{.index = &m.Serial_Port}, {.index = &m.Baud},     {.index = &m.Parity},
             {.index = &m.Stop_Bits},   {.text = &m.Device_Id}, {.flag = &m.Read_Input}};
        break;
    }
    case G::Ethernet:
        f = join(address(s.Ethernet.Address),
                 {{.text = &s.Ethernet.TCP_Port}, {.text = &s.Ethernet.UDP_Port}});
        break;
    case G::MQTT: {
        auto& m = s.MQTT;
        f = {{.text = &m.Server},     {.text = &m.Port},         {.text = &m.Client_Id},
             {.text = &m.Keep_Alive}, {.flag = &m.Clean},        {.flag = &m.Will_Flag},
             {.text = &m.Will_Topic}, {.text = &m.Will_Message}, {.flag = &m.Will_Retained},
             {.index = &m.Will_QoS},  {.text = &m.User_Name},    {.text = &m.Password},
             {.text = &m.Send_Time}};
        break;
    }
    case G::TLS: {
        auto& t = s.TLS;
        f = {{.flag = &t.Enable},
             {.flag = &t.Server_Auth},
             {.text = &t.Server_Certificate},
             {.flag = &t.Client_Auth},
             {.text = &t.Client_Certificate},
             {.text = &t.Client_Key},
             {.text = &t.Client_Key_Password}};
        break;
    }
    case G::NTP:
        f = {{.text = &s.NTP.Server}, {.text = &s.NTP.Poll_Time}};
        break;
    case G::EtherCAT_Slave: {
        auto& e = s.EtherCAT_Slave;
        f = {{.text = &e.Revision_Number}, {.text = &e.Slave_Name}, {.text = &e.Node_Address}};
        break;
    }
    case G::EtherNetIP: {
        auto& e = s.EtherNetIP;
        f = join(address(e.Address),
                 {{.text = &e.Tunnel_Port}, {.text = &e.NByte_In}, {.text = &e.NByte_Out}});
        break;
    }
    }
    // A row past the panel's last field gives an empty Row_Fields.
    return row < f.size() ? f[row] : Row_Fields{};
}

std::string_view Variant_Name(Par_Variant variant) {
    return Spec_Of(variant).name;
}

// Exact, case-sensitive match on the variant's name; an unknown name gives nullopt.
std::optional<Par_Variant> Variant_From_Name(std::string_view name) {
    for (const Variant_Spec& v : Variants()) {
        if (v.name == name)
            return v.variant;
    }
    return std::nullopt;
}

// Copies the variant's panel order and, for variant 236, leaves out the serial panel whose line
// index equals modbus_slave_serial.
std::vector<Panel_Title> Panel_Order(Par_Variant variant, int modbus_slave_serial) {
    const Variant_Spec& spec = Spec_Of(variant);
    std::vector<Panel_Title> order;
    for (const Panel_Title& t : spec.order) {
        const bool serial = t.panel == G::RS232 || t.panel == G::RS485_1 || t.panel == G::RS485_2;
        // Turns a serial group into its line index (RS232 0, RS485_1 1, RS485_2 2), which works
        // because the three follow each other in the enum. For example, 236 with
        // modbus_slave_serial 1 drops the RS485_1 panel.
        const int line = static_cast<int>(t.panel) - static_cast<int>(G::RS232);
        if (spec.drops_modbus_serial && serial && line == modbus_slave_serial)
            continue;
        order.push_back(t);
    }
    return order;
}

// Searches the full variant order, so a serial panel that Panel_Order drops for the Modbus slave
// still counts as shown.
bool Shows_Panel(Par_Variant variant, Par_Group panel) {
    const auto& order = Spec_Of(variant).order;
    return std::any_of(order.begin(), order.end(),
                       [panel](const Panel_Title& t) { return t.panel == panel; });
}

// Numbers titles from one: position 0 with "Ethernet" gives "1. Ethernet".
std::string Panel_Title_Text(std::size_t position, std::string_view text) {
    return std::to_string(position + 1) + ". " + std::string(text);
}

bool Relaid_By(Par_Variant variant, Par_Group panel) {
    const auto& relaid = Spec_Of(variant).relaid;
    return std::find(relaid.begin(), relaid.end(), panel) != relaid.end();
}

// Check boxes, including a gateway row's box, start at the row top; edits and lists are raised by
// Edit_Raise.
int Input_Top(Row_Kind kind, int row_top) {
    return kind == Row_Kind::Check || kind == Row_Kind::Gateway ? row_top
                                                                : row_top - par_layout::Edit_Raise;
}

int Input_Height(Row_Kind kind) {
    return kind == Row_Kind::Check ? par_layout::Check_Height : par_layout::Edit_Height;
}

// Lays out all thirteen groups, including those the variant does not show, so the result can be
// indexed by any group's enum value.
std::array<Panel_Place, Par_Group_Count> Lay_Out_Panels(Par_Variant variant,
                                                        const TParGen_Settings& s) {
    std::array<Panel_Place, Par_Group_Count> places;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto group = static_cast<Par_Group>(i);
        places[i] =
            Relaid_By(variant, group) ? RePosition_Object(group, s) : Ending_Below_Last(group);
    }
    return places;
}

} // namespace vantorel
