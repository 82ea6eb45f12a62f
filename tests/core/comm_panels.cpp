// The communication window's panels as data: each variant's order and titles,
// and the row places and heights of the re-layout.
#include "app/developer_options.h"
#include "comm/pargen_panels.h"

#include <gtest/gtest.h>
#include <set>

namespace vantorel {
namespace {

using G = Par_Group;

std::vector<std::pair<G, int>> Order(Par_Variant v, int serial = 0) {
    std::vector<std::pair<G, int>> order;
    for (const Panel_Title& t : Panel_Order(v, serial))
        order.emplace_back(t.panel, t.text);
    return order;
}

// Looks up a group's spec by its enum value, which relies on the table order that the first test
// checks.
const Par_Panel_Spec& Panel(G g) {
    return Par_Panels()[static_cast<std::size_t>(g)];
}

// The place of the named row of a panel.
const Row_Place& Row(const std::array<Panel_Place, Par_Group_Count>& places, G g,
                     std::string_view name) {
    // Searches the spec's rows by name and returns the place at the same index. A name that is not
    // found throws std::logic_error carrying it, so a renamed row fails the test.
    const Par_Panel_Spec& spec = Panel(g);
    for (std::size_t i = 0; i < spec.rows.size(); ++i) {
        if (spec.rows[i].name == name)
            return places[static_cast<std::size_t>(g)].rows[i];
    }
    throw std::logic_error(std::string(name));
}

// The height the layout computed for a group's panel.
int Height(const std::array<Panel_Place, Par_Group_Count>& places, G g) {
    return places[static_cast<std::size_t>(g)].height;
}

TEST(Par_Panels, Table_Follows_The_Groups) {
    // Par_Panels has one entry per group in enum order, so indexing by group picks the right spec.
    ASSERT_EQ(Par_Panels().size(), Par_Group_Count);
    for (std::size_t i = 0; i < Par_Group_Count; ++i)
        EXPECT_EQ(Par_Panels()[i].group, static_cast<G>(i));
}

TEST(Par_Panels, Variant_Names_Read_Back) {
    for (Par_Variant v : All_Variants)
        EXPECT_EQ(Variant_From_Name(Variant_Name(v)), v);
    // A trailing space, the lowercase '4c2b7' and an unknown number all fail, so names must match
    // exactly.
    for (const char* bad : {"", "352 ", "4c2b7", "999"})
        EXPECT_FALSE(Variant_From_Name(bad)) << bad;
}

TEST(Par_Panels, Each_Variant_Has_Its_Order_And_Titles) {
    using Order_List = std::vector<std::pair<G, int>>;
    // A group's title text can differ by variant: RS232 uses 427 in V352 but 589 in V584 and
    // V4C2B7.
    EXPECT_EQ(Order(Par_Variant::V352), (Order_List{{G::Ethernet_Connection, 1121},
                                                    {G::Modbus_TCP_Slave, 470},
                                                    {G::RS232, 427},
                                                    {G::RS485_1, 436},
                                                    {G::RS485_2, 445}}));
    EXPECT_EQ(Order(Par_Variant::V120), (Order_List{{G::Ethernet_Connection, 1121},
                                                    {G::PROFINET, 406},
                                                    {G::RS232, 427},
                                                    {G::RS485_1, 436},
                                                    {G::RS485_2, 445}}));
    EXPECT_EQ(Order(Par_Variant::V584), (Order_List{{G::Ethernet_Connection, 1121},
                                                    {G::MQTT, 562},
                                                    {G::RS232, 589},
                                                    {G::TLS, 1100},
                                                    {G::NTP, 1115},
                                                    {G::Ethernet, 517}}));
    EXPECT_EQ(Order(Par_Variant::V4C2B7), (Order_List{{G::Ethernet_Connection, 1121},
                                                      {G::EtherCAT_Slave, 1140},
                                                      {G::Ethernet, 517},
                                                      {G::RS232, 589}}));
    EXPECT_EQ(Order(Par_Variant::V40691), (Order_List{{G::Ethernet_Connection, 1121},
                                                      {G::EtherNetIP, 1158},
                                                      {G::RS232, 427},
                                                      {G::RS485_1, 436},
                                                      {G::RS485_2, 445}}));
    // Only 236 depends on the Modbus slave's line.
    EXPECT_EQ(Order(Par_Variant::V352, 1), Order(Par_Variant::V352, 0));
}

// Serial 0, 1 and 2 each drop a different line's panel: RS232, RS485 1 and RS485 2 in turn.
TEST(Par_Panels, Variant_236_Leaves_Out_The_Modbus_Slave_Line) {
    const struct {
        int serial;
        std::vector<G> serial_panels;
    } cases[] = {
        {0, {G::RS485_1, G::RS485_2}}, {1, {G::RS232, G::RS485_2}}, {2, {G::RS232, G::RS485_1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        std::vector<G> expected = {G::Ethernet_Connection, G::Modbus_Slave};
        expected.insert(expected.end(), c.serial_panels.begin(), c.serial_panels.end());
        expected.push_back(G::Ethernet); // always last
        std::vector<G> got;
        for (const auto& [panel, text] : Order(Par_Variant::V236, c.serial))
            got.push_back(panel);
        EXPECT_EQ(got, expected);
    }
}

TEST(Par_Panels, Titles_Are_Joined_Untrimmed) {
    // The zero-based index is shown plus one, then a dot and one space, then the title as given;
    // '3.  RS232 ' keeps the title's own spaces.
    EXPECT_EQ(Panel_Title_Text(2, " RS232 "), "3.  RS232 ");
    EXPECT_EQ(Panel_Title_Text(9, "Ethernet"), "10. Ethernet");
}

// The four will rows show only with Will_Flag set, and the send-time row stays hidden either way.
// Rows are 28 apart: with the flag off, the user name moves up to the will topic's place, and the
// panel is 4 × 28 = 112 shorter, 262 against 374.
TEST(Par_Panels, Mqtt_Will_Rows_Show_And_Move_The_Login_Rows) {
    TParGen_Settings s;
    for (const bool will : {false, true}) {
        SCOPED_TRACE(will);
        s.MQTT.Will_Flag = will;
        const auto places = Lay_Out_Panels(Par_Variant::V584, s);
        for (const char* row : {"E_MQTT_Will_Topic", "E_MQTT_Will_Message", "CB_MQTT_Will_Retained",
                                "CB_MQTT_Will_QoS"})
            EXPECT_EQ(Row(places, G::MQTT, row).visible, will) << row;
        EXPECT_FALSE(Row(places, G::MQTT, "E_MQTT_Send_Time").visible);
        const int user = Row(places, G::MQTT, "E_MQTT_User_Name").top;
        EXPECT_EQ(user, will ? Row(places, G::MQTT, "CB_MQTT_Will_QoS").top + 28
                             : Row(places, G::MQTT, "E_MQTT_Will_Topic").top);
        EXPECT_EQ(Row(places, G::MQTT, "E_MQTT_Password").top, user + 28);
        // Below the password edit: its top (3 above the row) + 21 + title 24 + 12.
        EXPECT_EQ(Height(places, G::MQTT), will ? 374 : 262);
    }
}

// Disabled TLS shows only its box and is 65 high. The server certificate row adds 28, moving the
// client box from 68 to 96 and the height from 121 to 149. Client auth shows three more rows, the
// last 84 = 3 × 28 below its box. client_top of the disabled case is never checked.
TEST(Par_Panels, Tls_Rows_Follow_The_Boxes) {
    const struct {
        bool enable, server, client;
        std::vector<std::string_view> shown;
        int client_top, height;
    } cases[] = {
        {false, true, true, {"CB_TLS_Enable"}, 96, 65},
        {true,
         false,
         false,
         {"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth"},
         68,
         121},
        {true,
         true,
         false,
         {"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "RE_TLS_Server_Cert", "CB_TLS_En_Client_Auth"},
         96,
         149},
        {true,
         false,
         true,
         {"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth", "RE_TLS_Client_Cert",
          "RE_TLS_Client_Key", "E_TLS_Client_Cert_Key_Pass"},
         68,
         206},
        {true,
         true,
         true,
         {"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "RE_TLS_Server_Cert", "CB_TLS_En_Client_Auth",
          "RE_TLS_Client_Cert", "RE_TLS_Client_Key", "E_TLS_Client_Cert_Key_Pass"},
         96,
         234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << c.server << c.client);
        TParGen_Settings s;
        s.TLS.Enable = c.enable;
        s.TLS.Server_Auth = c.server;
        s.TLS.Client_Auth = c.client;
        const auto places = Lay_Out_Panels(Par_Variant::V584, s);
        std::vector<std::string_view> shown;
        for (std::size_t i = 0; i < Panel(G::TLS).rows.size(); ++i) {
            if (places[static_cast<std::size_t>(G::TLS)].rows[i].visible)
                shown.push_back(Panel(G::TLS).rows[i].name);
        }
        EXPECT_EQ(shown, c.shown);
        if (c.enable) {
            EXPECT_EQ(Row(places, G::TLS, "CB_TLS_En_Client_Auth").top, c.client_top);
            if (c.client) {
                EXPECT_EQ(Row(places, G::TLS, "E_TLS_Client_Cert_Key_Pass").top, c.client_top + 84);
            }
        }
        EXPECT_EQ(Height(places, G::TLS), c.height);
    }
}

// Under DHCP each octet and gateway row has its octets disabled, while every other row keeps its
// enabled state. The gateway box is disabled with DHCP except on EtherNetIP, where it stays
// enabled.
TEST(Par_Panels, Dhcp_Disables_The_Device_Address_Rows) {
    const struct {
        Par_Variant variant;
        G panel;
        const char* gateway_box;
        bool box_follows;
    } cases[] = {
        {Par_Variant::V352, G::Modbus_TCP_Slave, "CB_ModbusTCPSlave_En_GAT", true},
        {Par_Variant::V120, G::PROFINET, "CB_PROFINET_EN_GAT", true},
        {Par_Variant::V236, G::Ethernet, "CB_Ethernet_En_GAT", true},
        {Par_Variant::V40691, G::EtherNetIP, "CB_EtherNetIP_GAT", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gateway_box);
        for (const bool dhcp : {false, true}) {
            TParGen_Settings s;
            s.Eth_Conn_DHCP_Cable = dhcp;
            const auto places = Lay_Out_Panels(c.variant, s);
            const Par_Panel_Spec& spec = Panel(c.panel);
            for (std::size_t i = 0; i < spec.rows.size(); ++i) {
                const Row_Place& row = places[static_cast<std::size_t>(c.panel)].rows[i];
                if (spec.rows[i].kind == Row_Kind::Octets || spec.rows[i].kind == Row_Kind::Gateway)
                    EXPECT_EQ(row.octets_enabled, !dhcp) << spec.rows[i].name;
                else // only the fixed tunnelling port is never editable
                    EXPECT_EQ(row.enabled, spec.rows[i].name != "E_EtherNetIP_TunnelPort")
                        << spec.rows[i].name;
            }
            EXPECT_EQ(Row(places, c.panel, c.gateway_box).enabled, !dhcp || !c.box_follows);
        }
    }
}

// A panel that a variant does not lay out keeps its rows enabled whatever DHCP says, while under
// V4C2B7 and V40691 the WiFi DHCP box is disabled with DHCP on.
TEST(Par_Panels, Panels_A_Variant_Does_Not_Relay_Keep_Their_Design) {
    TParGen_Settings s;
    s.Eth_Conn_DHCP_Cable = true;
    // 352 does not re-lay out PROFINET or the Ethernet connection.
    const auto places = Lay_Out_Panels(Par_Variant::V352, s);
    EXPECT_TRUE(Row(places, G::PROFINET, "E_PROFINET_IP").octets_enabled);
    EXPECT_TRUE(Row(places, G::Ethernet_Connection, "CB_EthConn_En_DHCP_WiFi").enabled);
    for (Par_Variant v : {Par_Variant::V4C2B7, Par_Variant::V40691})
        EXPECT_FALSE(
            Row(Lay_Out_Panels(v, s), G::Ethernet_Connection, "CB_EthConn_En_DHCP_WiFi").enabled);
}

// Default settings throughout; each height is checked against the control named beside its case.
TEST(Par_Panels, Heights_End_Below_The_Named_Control) {
    const TParGen_Settings s;
    const struct {
        Par_Variant variant;
        G panel;
        int height;
    } cases[] = {
        {Par_Variant::V352, G::Modbus_TCP_Slave, 150}, // port edit, row 4
        {Par_Variant::V352, G::RS232, 150},            // stop-bits list, row 4
        {Par_Variant::V352, G::Ethernet_Connection, 206},
        {Par_Variant::V236, G::Modbus_Slave, 205},     // read-input box, row 6
        {Par_Variant::V236, G::Ethernet, 122},         // fourth gateway octet, row 3
        {Par_Variant::V584, G::NTP, 94},               // poll time, row 2
        {Par_Variant::V4C2B7, G::EtherCAT_Slave, 122}, // node address, row 3
        {Par_Variant::V40691, G::EtherNetIP, 206},     // bytes out, row 6
        {Par_Variant::V120, G::PROFINET, 178},         // number of bytes, row 5
    };
    for (const auto& c : cases)
        EXPECT_EQ(Height(Lay_Out_Panels(c.variant, s), c.panel), c.height)
            << Variant_Name(c.variant) << " " << Panel(c.panel).name;
    // On V584, default settings hide the Ethernet TCP and UDP port rows.
    const auto ethernet = Lay_Out_Panels(Par_Variant::V584, s);
    EXPECT_FALSE(Row(ethernet, G::Ethernet, "E_Ethernet_TCP_Port").visible);
    EXPECT_FALSE(Row(ethernet, G::Ethernet, "E_Ethernet_UDP_Port").visible);
}

// Fields_Of returns pointers into s. Each row kind must point to exactly its kinds of field, a
// gateway row to a flag and octets, and no field may be held by two rows across all panels.
TEST(Par_Panels, Every_Row_Holds_Its_Own_Field_Of_Its_Kind) {
    TParGen_Settings s;
    std::set<const void*> seen;
    for (const Par_Panel_Spec& panel : Par_Panels()) {
        for (std::size_t i = 0; i < panel.rows.size(); ++i) {
            const Par_Row& row = panel.rows[i];
            SCOPED_TRACE(std::string(row.name));
            const Row_Fields f = Fields_Of(s, panel.group, i);
            switch (row.kind) {
            case Row_Kind::Edit:
            case Row_Kind::Rich:
                EXPECT_TRUE(f.text && !f.flag && !f.index && !f.octets);
                break;
            case Row_Kind::Check:
                EXPECT_TRUE(!f.text && f.flag && !f.index && !f.octets);
                break;
            case Row_Kind::List:
                ASSERT_TRUE(!f.text && !f.flag && f.index && !f.octets);
                // A list row's stored index must name one of its items.
                EXPECT_LT(*f.index, static_cast<int>(row.items.size()));
                break;
            case Row_Kind::Octets:
                EXPECT_TRUE(!f.text && !f.flag && !f.index && f.octets);
                break;
            case Row_Kind::Gateway:
                EXPECT_TRUE(!f.text && f.flag && !f.index && f.octets);
                break;
            }
            for (const void* field :
                 {static_cast<const void*>(f.text), static_cast<const void*>(f.flag),
                  static_cast<const void*>(f.index), static_cast<const void*>(f.octets)}) {
                if (field != nullptr) {
                    EXPECT_TRUE(seen.insert(field).second) << "field held twice";
                }
            }
        }
        // The index one past the last row must give no text field.
        EXPECT_FALSE(Fields_Of(s, panel.group, panel.rows.size()).text);
    }
}

// Null variables give the built variant with steps off and no warning. Steps turn on only for
// exactly '1'. An unknown variant keeps the built one, and the warning names the value.
TEST(Developer_Options, Read_From_The_Two_Variables) {
    std::string warning;
    Developer_Options o = Parse_Developer_Options(nullptr, nullptr, warning);
    EXPECT_EQ(o.variant, Built_Variant);
    EXPECT_FALSE(o.show_all_steps);
    EXPECT_EQ(warning, "");
    o = Parse_Developer_Options("4C2B7", "1", warning);
    EXPECT_EQ(o.variant, Par_Variant::V4C2B7);
    EXPECT_TRUE(o.show_all_steps);
    EXPECT_EQ(warning, "");
    for (const char* off : {"0", "", "yes", "1 "})
        EXPECT_FALSE(Parse_Developer_Options(nullptr, off, warning).show_all_steps) << off;
    o = Parse_Developer_Options("9999", nullptr, warning);
    EXPECT_EQ(o.variant, Built_Variant);
    EXPECT_NE(warning.find("9999"), std::string::npos);
}

} // namespace
} // namespace vantorel
