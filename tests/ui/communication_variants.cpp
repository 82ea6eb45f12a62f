// The communication window in each variant of the family: panels, order,
// titles, tab order, re-layout, and every value through a load and an OK.
#include "comm/pargen.h"
#include "pargen_sample.h"
#include "ui/TFParGen.h"
#include "ui_test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// A window of the given variant over a fresh open configuration.
struct Variant_Window {
    // The variant is put on the context after the configuration is opened and before the window is
    // built. The window is therefore constructed over a context that already names that variant.
    explicit Variant_Window(Par_Variant variant) {
        app.Open_Conf("Ship1");
        app.ctx.dev.variant = variant;
        window = std::make_unique<TFParGen>(app.ctx);
    }
    // Declared before window, so it is destroyed after it (members go in reverse order). This
    // keeps the context the window refers to alive for the window's whole life.
    test::Test_App app;
    std::unique_ptr<TFParGen> window;

    // Returns nullptr when no child has that name. Title and Height dereference the result
    // unchecked, so they need a panel the variant builds.
    QWidget* Panel(const char* name) const { return window->findChild<QWidget*>(name); }
    // The first tool button under the panel is taken as its title, e.g. "3. " followed by the
    // RS232 text in variant 120.
    QString Title(const char* panel) const {
        return Panel(panel)->findChild<QToolButton*>()->text();
    }
    QCheckBox* Box(const char* name) const { return window->findChild<QCheckBox*>(name); }
    QLineEdit* Edit(const char* name) const { return window->findChild<QLineEdit*>(name); }
    QWidget* Any(const char* name) const { return window->findChild<QWidget*>(name); }

    // The shown panels from the top.
    QStringList Shown() const {
        // The order of the items in the layout inside the "CPG" scroll area gives the panels from
        // the top. Items without a widget, such as stretches, give nullptr and are skipped.
        // isHidden reads only the panel's own hidden flag, not whether an ancestor is shown.
        QLayout* stack = window->findChild<QScrollArea*>("CPG")->widget()->layout();
        QStringList shown;
        for (int i = 0; i < stack->count(); ++i) {
            QWidget* panel = stack->itemAt(i)->widget();
            if (panel != nullptr && !panel->isHidden())
                shown << panel->objectName();
        }
        return shown;
    }
    // The panels in the order the Tab key reaches their controls.
    QStringList Tab_Order() const {
        QStringList order;
        // Needs at least one shown panel, because front() is taken on the Shown list. The walk
        // starts at that panel's title button.
        QWidget* start = Panel(Shown().front().toLatin1().constData())->findChild<QToolButton*>();
        QWidget* w = start;
        do {
            // Only controls that take Tab focus and would be visible in the window count. Each is
            // charged to its nearest ancestor named "CP_...". Runs of controls in one panel give
            // one entry, so a panel reached again later appears twice and the comparison with the
            // expected list fails.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window.get())) {
                for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
                    if (p->objectName().startsWith("CP_")) {
                        if (order.isEmpty() || order.back() != p->objectName())
                            order << p->objectName();
                        break;
                    }
                }
            }
            // The focus chain is circular, so the walk ends when it comes back to the title button
            // it started from.
            w = w->nextInFocusChain();
        } while (w != start);
        return order;
    }
    int Height(const char* panel) const {
        // Pending layout requests are posted events; running them first makes the height show the
        // re-layout after a click.
        QCoreApplication::processEvents();
        return Panel(panel)->height();
    }
};

// Looks up the loaded text table by index, so the expected titles follow whatever language file is
// loaded.
QString Text(const Variant_Window& v, int index) {
    return To_Q(v.app.texts[index]);
}

} // namespace

// Lets Par_Variant be stored in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(vantorel::Par_Variant)

class Communication_Variants_Test : public QObject {
    Q_OBJECT
private slots:
    // Each row lists the expected shown panels from the top and the text index of each title.
    // Panel i is titled "i+1. " plus that text, e.g. the fifth panel of 236 reads "5. " plus text
    // 517.
    void panels_order_titles_and_tab_order_data() {
        QTest::addColumn<Par_Variant>("variant");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<QList<int>>("titles");
        QTest::newRow("120") << Par_Variant::V120
                             << QStringList{"CP_Ethernet_Connection", "CP_PROFINET", "CP_RS232",
                                            "CP_RS485_1", "CP_RS485_2"}
                             << QList<int>{1121, 406, 427, 436, 445};
        QTest::newRow("236") << Par_Variant::V236
                             << QStringList{"CP_Ethernet_Connection", "CP_Modbus_Slave",
                                            "CP_RS485_1", "CP_RS485_2", "CP_Ethernet"}
                             << QList<int>{1121, 502, 436, 445, 517};
        QTest::newRow("352") << Par_Variant::V352
                             << QStringList{"CP_Ethernet_Connection", "CP_Modbus_TCP_Slave",
                                            "CP_RS232", "CP_RS485_1", "CP_RS485_2"}
                             << QList<int>{1121, 470, 427, 436, 445};
        QTest::newRow("584") << Par_Variant::V584 << QStringList{"CP_Ethernet_Connection",
                                                                 "CP_MQTT",
                                                                 "CP_RS232",
                                                                 "CP_TLS",
                                                                 "CP_NTP",
                                                                 "CP_Ethernet"}
                             << QList<int>{1121, 562, 589, 1100, 1115, 517};
        QTest::newRow("4C2B7") << Par_Variant::V4C2B7
                               << QStringList{"CP_Ethernet_Connection", "CP_EtherCAT_Slave",
                                              "CP_Ethernet", "CP_RS232"}
                               << QList<int>{1121, 1140, 517, 589};
        QTest::newRow("40691") << Par_Variant::V40691
                               << QStringList{"CP_Ethernet_Connection", "CP_EtherNetIP", "CP_RS232",
                                              "CP_RS485_1", "CP_RS485_2"}
                               << QList<int>{1121, 1158, 427, 436, 445};
    }
    void panels_order_titles_and_tab_order() {
        QFETCH(Par_Variant, variant);
        QFETCH(QStringList, panels);
        QFETCH(QList<int>, titles);
        Variant_Window v(variant);
        v.window->show();
        // The same list must match three ways: layout order, numbered titles and the order Tab
        // reaches the panels.
        QCOMPARE(v.Shown(), panels);
        for (int i = 0; i < panels.size(); ++i)
            QCOMPARE(v.Title(panels[i].toLatin1().constData()),
                     QString::number(i + 1) + ". " + Text(v, titles[i]));
        QCOMPARE(v.Tab_Order(), panels);
        // A panel the variant never shows has no controls.
        for (const Par_Panel_Spec& spec : Par_Panels())
            QCOMPARE(v.Panel(std::string(spec.name).c_str()) != nullptr,
                     Shows_Panel(variant, spec.group));
        // The controls keep the record's initial values, shown or not.
        const QList<std::pair<const char*, QString>> initial = {
            {"E_PROFINET_Name_Station", "devicename1"},
            {"E_PROFINET_Num_Byte", "1438"},
            {"E_EtherNetIP_TunnelPort", "44818"},
            {"E_EtherNetIP_NByte_Out", "496"},
            {"E_MQTT_Server_Port", "1883"}};
        // Edits of panels the variant never builds are absent and are skipped. Only the controls
        // that exist are checked.
        for (const auto& [name, value] : initial)
            if (QLineEdit* edit = v.Edit(name))
                QCOMPARE(edit->text(), value);
        if (auto* baud = v.window->findChild<QComboBox*>("CB_ModbusSlave_Baudrate"))
            QCOMPARE(baud->currentText(), "115200");
    }

    // serial is the index of the line the Modbus slave uses, and that line's panel is left out.
    // Per the row names, 0 is RS232, 1 is RS485 / RS422 and 2 is RS485 2.
    void variant_236_numbers_on_without_the_modbus_slave_line_data() {
        QTest::addColumn<int>("serial");
        QTest::addColumn<QStringList>("serial_panels");
        QTest::newRow("RS232") << 0 << QStringList{"CP_RS485_1", "CP_RS485_2"};
        QTest::newRow("RS485 / RS422") << 1 << QStringList{"CP_RS232", "CP_RS485_2"};
        QTest::newRow("RS485 2") << 2 << QStringList{"CP_RS232", "CP_RS485_1"};
    }
    void variant_236_numbers_on_without_the_modbus_slave_line() {
        QFETCH(int, serial);
        QFETCH(QStringList, serial_panels);
        Variant_Window v(Par_Variant::V236);
        v.window->show();
        auto* list = v.window->findChild<QComboBox*>("CB_ModbusSlave_Serial");
        // Setting an index equal to the current one emits no change signal. Going through (serial
        // + 1) % 3 first makes the second call a real change, e.g. serial 2 passes through 0.
        list->setCurrentIndex((serial + 1) % 3); // from another choice
        list->setCurrentIndex(serial);
        // The two serial panels left over take places 3 and 4, and CP_Ethernet moves to 5.
        const QStringList expected = QStringList{"CP_Ethernet_Connection", "CP_Modbus_Slave"} +
                                     serial_panels + QStringList{"CP_Ethernet"};
        QCOMPARE(v.Shown(), expected);
        QCOMPARE(v.Title("CP_Ethernet"), "5. " + Text(v, 517));
        QCOMPARE(v.Title(serial_panels[0].toLatin1().constData()).left(3), "3. ");
        QCOMPARE(v.Title(serial_panels[1].toLatin1().constData()).left(3), "4. ");
        QCOMPARE(v.Tab_Order(), expected);
    }

    void variant_236_follows_the_line_of_the_loaded_file() {
        Variant_Window v(Par_Variant::V236);
        // The file is written after the window is built but before it is shown. The test expects
        // its RS485 / RS422 line to hide CP_RS485_1 at show.
        v.app.home.Write(
            "PROJECTS/Ship1/ParGen.xml",
            "<Par_Gen><Modbus_Slave_Serial>RS485 / RS422</Modbus_Slave_Serial></Par_Gen>");
        v.window->show();
        QCOMPARE(v.Shown(), (QStringList{"CP_Ethernet_Connection", "CP_Modbus_Slave", "CP_RS232",
                                         "CP_RS485_2", "CP_Ethernet"}));
    }

    void a_panel_the_line_switch_shows_has_its_texts_values_and_is_saved() {
        Variant_Window v(Par_Variant::V236);
        TParGen_Settings s = test::Every_Group_Changed();
        s.Modbus_Slave.Serial_Port = 0; // the slave uses the RS232 line: no RS232 panel
        // The first three fields come back below as the enable box, the baud index and the parity
        // index. The fourth is not touched in the window and must be saved as 1 unchanged.
        s.RS232 = {false, 5, 2, 1};
        Save_ParGen(s, v.app.ws.File_ParGen);
        v.window->show();
        QVERIFY(v.Panel("CP_RS232")->isHidden());
        // Index 1 moves the slave to the RS485 / RS422 line. This frees RS232, whose panel must
        // appear third with the values loaded while it was hidden.
        v.window->findChild<QComboBox*>("CB_ModbusSlave_Serial")->setCurrentIndex(1);
        QVERIFY(v.Shown().contains("CP_RS232"));
        QCOMPARE(v.Title("CP_RS232"), "3. " + Text(v, 427));
        QVERIFY(v.Box("CB_RS232_Enable")->isVisible());
        QCOMPARE(v.Box("CB_RS232_Enable")->text(), Text(v, 428));
        QCOMPARE(v.Box("CB_RS232_Enable")->toolTip(), Text(v, 432));
        QVERIFY(!v.Box("CB_RS232_Enable")->isChecked());
        auto* baud = v.window->findChild<QComboBox*>("CB_RS232_Baud");
        QVERIFY(baud->isVisible());
        QCOMPARE(baud->currentIndex(), 5);
        QCOMPARE(v.window->findChild<QComboBox*>("CB_RS232_Parity")->currentIndex(), 2);
        // The box was unchecked, so the click turns it on, giving true in the saved line.
        v.Box("CB_RS232_Enable")->click();
        baud->setCurrentIndex(3);
        v.window->findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(v.window->result(), int(QDialog::Accepted));
        const TParGen_Settings saved = Load_ParGen(v.app.ws.File_ParGen);
        // The saved record shows the line switch and the edited RS232 values together: {true, 3,
        // 2, 1}.
        QCOMPARE(saved.Modbus_Slave.Serial_Port, 1);
        QCOMPARE(saved.RS232, (TSerial_Line{true, 3, 2, 1}));
    }

    void mqtt_will_rows_show_and_move_the_login_rows() {
        Variant_Window v(Par_Variant::V584);
        v.window->show();
        // With the will flag off the panel is 262 px and the will rows are hidden. The user name
        // row moves up to the will topic's place.
        QCOMPARE(v.Height("CP_MQTT"), 262);
        QVERIFY(v.Any("E_MQTT_Will_Topic")->isHidden());
        QVERIFY(v.Any("E_MQTT_Send_Time")->isHidden());
        QCOMPARE(v.Edit("E_MQTT_User_Name")->y(), v.Edit("E_MQTT_Will_Topic")->y());
        v.Box("CB_MQTT_WillFlag")->click();
        // Turning the flag on adds 112 px, four rows of 28 (262 + 112 = 374), one for each will
        // row checked below. The login rows then follow the QoS row, 28 px apart.
        QCOMPARE(v.Height("CP_MQTT"), 374);
        for (const char* row : {"E_MQTT_Will_Topic", "E_MQTT_Will_Message", "CB_MQTT_Will_Retained",
                                "CB_MQTT_Will_QoS"})
            QVERIFY2(!v.Any(row)->isHidden(), row);
        QCOMPARE(v.Edit("E_MQTT_User_Name")->y(),
                 v.window->findChild<QComboBox*>("CB_MQTT_Will_QoS")->y() + 28);
        QCOMPARE(v.Edit("E_MQTT_Password")->y(), v.Edit("E_MQTT_User_Name")->y() + 28);
        QCOMPARE(v.Edit("E_MQTT_Password")->echoMode(), QLineEdit::Password);
        QVERIFY(v.Any("E_MQTT_Send_Time")->isHidden());
        v.Box("CB_MQTT_WillFlag")->click();
        // A second click must give back exactly the first height.
        QCOMPARE(v.Height("CP_MQTT"), 262);
    }

    void tls_rows_follow_the_boxes() {
        Variant_Window v(Par_Variant::V584);
        v.window->show();
        // Each box shows or hides its own rows, and the panel height follows: 65, then 121 when
        // enabled, then 149 with server authentication.
        QCOMPARE(v.Height("CP_TLS"), 65);
        QVERIFY(v.Any("CB_TLS_En_Server_Auth")->isHidden());
        v.Box("CB_TLS_Enable")->click();
        QCOMPARE(v.Height("CP_TLS"), 121);
        QVERIFY(v.Any("RE_TLS_Server_Cert")->isHidden());
        v.Box("CB_TLS_En_Server_Auth")->click();
        QCOMPARE(v.Height("CP_TLS"), 149);
        QCOMPARE(v.Box("CB_TLS_En_Client_Auth")->y(), v.Any("RE_TLS_Server_Cert")->y() + 3 + 28);
        v.Box("CB_TLS_En_Client_Auth")->click();
        // Adding client authentication gives 234. Dropping server authentication afterwards takes
        // 28 off (206), and the client rows move up under the client box.
        QCOMPARE(v.Height("CP_TLS"), 234);
        QVERIFY(!v.Any("E_TLS_Client_Cert_Key_Pass")->isHidden());
        v.Box("CB_TLS_En_Server_Auth")->click();
        QCOMPARE(v.Height("CP_TLS"), 206);
        QCOMPARE(v.Edit("E_TLS_Client_Cert_Key_Pass")->y() + 3,
                 v.Box("CB_TLS_En_Client_Auth")->y() + 84);
        v.Box("CB_TLS_Enable")->click();
        // Turning TLS off hides every dependent row again, whatever the inner boxes hold, and the
        // panel returns to 65.
        QCOMPARE(v.Height("CP_TLS"), 65);
        QVERIFY(v.Any("RE_TLS_Client_Key")->isHidden());
    }

    // prefix names the address octet edits of the panel. box_follows says whether the gateway box
    // is greyed by cable DHCP; the EtherNet/IP row expects it to stay enabled.
    void dhcp_rules_of_every_address_panel_data() {
        QTest::addColumn<Par_Variant>("variant");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("gateway_box");
        QTest::addColumn<bool>("box_follows");
        QTest::newRow("Modbus TCP") << Par_Variant::V352 << "E_ModbusTCPSlave_"
                                    << "CB_ModbusTCPSlave_En_GAT" << true;
        QTest::newRow("PROFINET") << Par_Variant::V120 << "E_PROFINET_"
                                  << "CB_PROFINET_EN_GAT" << true;
        QTest::newRow("Ethernet") << Par_Variant::V4C2B7 << "E_Ethernet_"
                                  << "CB_Ethernet_En_GAT" << true;
        QTest::newRow("EtherNet/IP") << Par_Variant::V40691 << "E_EtherNetIP_"
                                     << "CB_EtherNetIP_GAT" << false;
    }
    void dhcp_rules_of_every_address_panel() {
        QFETCH(Par_Variant, variant);
        QFETCH(QString, prefix);
        QFETCH(QString, gateway_box);
        QFETCH(bool, box_follows);
        Variant_Window v(variant);
        v.window->show();
        QCheckBox* dhcp = v.Box("CB_EthConn_En_DHCP_Cable");
        // For both states, the 12 octet edits (IP, SM and GAT, 1 to 4) are enabled only with DHCP
        // off. The gateway box is enabled when !on || !box_follows, e.g. EtherNet/IP with DHCP on
        // gives true.
        for (const bool on : {true, false}) {
            dhcp->setChecked(on);
            for (const char* part : {"IP", "SM", "GAT"})
                for (int i = 1; i <= 4; ++i) {
                    const QString name = prefix + part + QString::number(i);
                    QVERIFY2(v.window->findChild<QLineEdit*>(name)->isEnabled() == !on,
                             qPrintable(name));
                }
            QCOMPARE(v.window->findChild<QCheckBox*>(gateway_box)->isEnabled(),
                     !on || !box_follows);
        }
        // The gateway box changes no layout: its octets stay enabled when off.
        v.window->findChild<QCheckBox*>(gateway_box)->setChecked(false);
        // The loop left DHCP off, so only the gateway box could grey GAT1 here.
        QVERIFY(v.window->findChild<QLineEdit*>(prefix + "GAT1")->isEnabled());
    }

    void ethernet_panel_hides_its_ports_and_wifi_box_follows_the_variant() {
        Variant_Window ethercat(Par_Variant::V4C2B7);
        // isHidden reads the explicit hidden flag, so these windows need not be shown.
        QVERIFY(ethercat.Any("E_Ethernet_TCP_Port")->isHidden());
        QVERIFY(ethercat.Any("E_Ethernet_UDP_Port")->isHidden());
        QCOMPARE(ethercat.Height("CP_Ethernet"), 122);
        QVERIFY(!ethercat.Box("CB_EthConn_En_DHCP_WiFi")->isEnabled());
        Variant_Window ethernet_ip(Par_Variant::V40691);
        QVERIFY(!ethernet_ip.Box("CB_EthConn_En_DHCP_WiFi")->isEnabled());
        QVERIFY(!ethernet_ip.Edit("E_EtherNetIP_TunnelPort")->isEnabled());
        // In these variants the Wi-Fi DHCP box must stay enabled even with cable DHCP on.
        for (Par_Variant other : {Par_Variant::V352, Par_Variant::V584}) {
            Variant_Window v(other);
            v.Box("CB_EthConn_En_DHCP_Cable")->setChecked(true);
            QVERIFY(v.Box("CB_EthConn_En_DHCP_WiFi")->isEnabled());
        }
    }

    void every_value_goes_through_the_window_unchanged_data() {
        QTest::addColumn<Par_Variant>("variant");
        // One row for each variant in All_Variants, named by Variant_Name.
        for (Par_Variant v : All_Variants)
            QTest::newRow(std::string(Variant_Name(v)).c_str()) << v;
    }
    void every_value_goes_through_the_window_unchanged() {
        QFETCH(Par_Variant, variant);
        Variant_Window v(variant);
        Save_ParGen(test::Every_Group_Changed(), v.app.ws.File_ParGen);
        // The exact bytes written before the window opens are kept for the comparison after OK.
        const std::string written = test::Read_All(v.app.ws.File_ParGen);
        v.window->show();
        // One control of every group the variant shows, and the values the
        // record holds; the others have no controls and pass through.
        const auto shows = [variant](Par_Group group) { return Shows_Panel(variant, group); };
        QCOMPARE(v.Edit("E_EthConn_Device_Name")->text(), "Bridge-1");
        if (shows(Par_Group::Modbus_TCP_Slave))
            QCOMPARE(v.Edit("E_ModbusTCPSlave_Port")->text(), "1502");
        if (shows(Par_Group::RS485_2))
            QCOMPARE(v.window->findChild<QComboBox*>("CB_RS485_2_Baud")->currentText(), "38400");
        if (shows(Par_Group::PROFINET))
            QCOMPARE(v.Edit("E_PROFINET_Name_Station")->text(), "station-7");
        if (shows(Par_Group::Modbus_Slave))
            QCOMPARE(v.window->findChild<QComboBox*>("CB_ModbusSlave_Serial")->currentIndex(), 2);
        if (shows(Par_Group::Ethernet))
            QCOMPARE(v.Edit("E_Ethernet_UDP_Port")->text(), "8081");
        if (shows(Par_Group::MQTT)) {
            QCOMPARE(v.Edit("E_MQTT_Password")->text(), "secret");
            QCOMPARE(v.window->findChild<QComboBox*>("CB_MQTT_Will_QoS")->currentIndex(), 2);
        }
        if (shows(Par_Group::TLS))
            QCOMPARE(v.window->findChild<QPlainTextEdit*>("RE_TLS_Server_Cert")->toPlainText(),
                     To_Q(test::Every_Group_Changed().TLS.Server_Certificate));
        if (shows(Par_Group::NTP))
            QCOMPARE(v.Edit("E_NTP_Poll_Time")->text(), "3600");
        if (shows(Par_Group::EtherCAT_Slave))
            QCOMPARE(v.Edit("E_EtherCAT_Slave_Node_Address")->text(), "12");
        if (shows(Par_Group::EtherNetIP)) {
            QCOMPARE(v.Edit("E_EtherNetIP_NByte_In")->text(), "100");
            QVERIFY(v.Box("CB_EtherNetIP_GAT")->isChecked());
        }
        // OK must accept without raising any message box.
        v.window->findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(v.window->result(), int(QDialog::Accepted));
        QVERIFY(v.app.dialogs.Boxes().empty());
        // Byte-for-byte equality means every value was written back as loaded, including groups
        // with no controls in this variant.
        QCOMPARE(test::Read_All(v.app.ws.File_ParGen), written);
    }

    void a_variant_stores_the_groups_it_shows() {
        Variant_Window v(Par_Variant::V584);
        v.window->show();
        v.Edit("E_NTP_Server_URL")->setText("ntp.lan");
        v.window->findChild<QPushButton*>("Btn_OK")->click();
        const TParGen_Settings saved = Load_ParGen(v.app.ws.File_ParGen);
        QCOMPARE(saved.NTP.Server, "ntp.lan");
        // After OK, the groups variant 584 shows are marked in Kept and PROFINET, which it does
        // not show, is not.
        QVERIFY(saved.Kept[std::size_t(Par_Group::MQTT)]);
        QVERIFY(saved.Kept[std::size_t(Par_Group::TLS)]);
        QVERIFY(!saved.Kept[std::size_t(Par_Group::PROFINET)]);

        // This build writes exactly its own keys when the file holds no others.
        Variant_Window built(Par_Variant::V352);
        // With no file the window starts from the initial record. After OK, no group may be marked
        // kept and no key of another variant's group may be written.
        std::filesystem::remove(built.app.ws.File_ParGen);
        built.window->show();
        built.window->findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(Load_ParGen(built.app.ws.File_ParGen).Kept.count(), std::size_t{0});
        const std::string file = test::Read_All(built.app.ws.File_ParGen);
        QVERIFY(file.find("PROFINET") == std::string::npos);
        QVERIFY(file.find("MQTT") == std::string::npos);
    }
};

// Generates a main that creates the application and runs this test object.
QTEST_MAIN(Communication_Variants_Test)
#include "communication_variants.moc"
