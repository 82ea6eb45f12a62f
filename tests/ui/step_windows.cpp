// The eight step windows: object names, captions and hints from the UI text
// table at creation and again after a language change.
#include "ui/TFBoot.h"
#include "ui/TFEtherCATSlave.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFNMEA_0183_Set_Access.h"
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/TFParGen.h"
#include "ui/TFProfinetFileName.h"
#include "ui/TFTopicTemplate.h"
#include "ui/grid/grid_view.h"
#include "ui/recording_dialog_service.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

using Factory = std::function<std::unique_ptr<Step_Window>(App_Context&)>;

// The lambda builds a W and returns it as a Step_Window, so W must derive from Step_Window and be
// constructible from App_Context&.
template <typename W> Factory Make() {
    return [](App_Context& ctx) { return std::make_unique<W>(ctx); };
}

// The map is built once, on the first call. Each key is also the objectName the window must carry,
// which captions_follow_the_text_table checks after the window is built.
const std::map<QString, Factory>& Factories() {
    static const std::map<QString, Factory> factories = {
        {"TFParGen", Make<TFParGen>()},
        {"TFNMEA_0183_Set_Access", Make<TFNMEA_0183_Set_Access>()},
        {"TFProfinetFileName", Make<TFProfinetFileName>()},
        {"TFBoot", Make<TFBoot>()},
        {"TFNMEA_0183_Set_Access2", Make<TFNMEA_0183_Set_Access2>()},
        {"TFMQTT_Set_Topic", Make<TFMQTT_Set_Topic>()},
        {"TFTopicTemplate", Make<TFTopicTemplate>()},
        {"TFEtherCATSlave", Make<TFEtherCATSlave>()},
    };
    return factories;
}

// A caption check "Object=index" (text), "Object?index" (hint), "Grid#col=index"
// (column header, table column), "Grid#col?index" (header hint) or
// "Tabs@page=index" (page caption).
struct Caption {
    // The object name of the widget, grid or tab widget.
    QString object;
    // The 1-based grid column, or -1 when the spec has no "#".
    int column = -1;
    // The tab page, or -1 when the spec has no "@".
    int page = -1;
    // True for "?": the tooltip or header tooltip is checked instead of the text.
    bool hint = false;
    // The index into the UI text table that the shown text must equal.
    int index = 0;
};

Caption Parse(const QString& spec) {
    // Group 1 is the name, then either "#n" (group 2) or "@n" (group 3), then "=" or "?" (group
    // 4), then the index (group 5). For example, "ASG#4?1041" gives object ASG, column 4, page -1,
    // hint true and index 1041. A spec that does not match leaves every group empty, so object is
    // empty and the QVERIFY2 in the test fails with the spec.
    static const QRegularExpression form(R"(^(\w+)(?:#(\d+)|@(\d+))?([=?])(\d+)$)");
    const auto m = form.match(spec);
    Caption c;
    c.object = m.captured(1);
    c.column = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    c.page = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
    c.hint = m.captured(4) == "?";
    c.index = m.captured(5).toInt();
    return c;
}

// Specs count grid columns from 1 and header sections from 0, so "sga#1" reads section 0. The "<no
// ...>" results turn a missing widget into a failing comparison that names it, rather than a null
// dereference.
QString Shown(QWidget& window, const Caption& c) {
    if (c.column >= 0) {
        auto* grid = window.findChild<Grid_View*>(c.object);
        return grid == nullptr ? "<no grid>"
                               : grid->Model()
                                     .headerData(c.column - 1, Qt::Horizontal,
                                                 c.hint ? Qt::ToolTipRole : Qt::DisplayRole)
                                     .toString();
    }
    if (c.page >= 0) {
        auto* tabs = window.findChild<QTabWidget*>(c.object);
        return tabs == nullptr ? "<no tabs>" : tabs->tabText(c.page);
    }
    // A hint is read from any widget's tooltip. A text is read only from a label or a button, and
    // any other widget type gives "<no text>".
    QWidget* w = window.findChild<QWidget*>(c.object);
    if (w == nullptr)
        return "<no " + c.object + ">";
    if (c.hint)
        return w->toolTip();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return "<no text>";
}

} // namespace

// The same instance runs every test function and data row, so shared state persists between them
// and init resets it.
class Step_Windows_Test : public QObject {
    Q_OBJECT

    Workspace ws;
    UI_Texts_Table texts;
    Recording_Dialog_Service dialogs;
    Row_Clipboard clipboard;
    // Members are initialised in declaration order, so ctx must stay declared after the four
    // members it is built from.
    App_Context ctx{ws, texts, dialogs, clipboard};

private slots:
    // Runs before each data row as well. It undoes a variant switch and a language load left by an
    // earlier row.
    void init() {
        ws.SW_Code = "SW40352";
        texts.Load_Default_Texts();
        ctx.dev.variant = Built_Variant;
    }

    // Each row gives the factory key, optionally followed by "/variant", the title index, and
    // caption specs in the Parse forms.
    void captions_follow_the_text_table_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("communication settings") << "TFParGen" << 400
                                                << QStringList{"L_SW_Desc=401",
                                                               "Btn_OK=402",
                                                               "Btn_Cancel?405",
                                                               "L_ModbusTCPSlave_IP=471",
                                                               "E_ModbusTCPSlave_IP4?475",
                                                               "CB_ModbusTCPSlave_En_GAT=481",
                                                               "CB_ModbusTCPSlave_En_GAT?482",
                                                               "E_ModbusTCPSlave_GAT1?483",
                                                               "CB_RS485_2_Stop_Bits?453",
                                                               "E_EthConn_Sec_DNS_IP4?1139"};
        // Panels of other variants.
        QTest::newRow("communication settings 584")
            << "TFParGen/584" << 400 << QStringList{"CB_TLS_En_Client_Auth=1107"};
        QTest::newRow("communication settings 40691")
            << "TFParGen/40691" << 400 << QStringList{"E_EtherNetIP_NByte_Out?1180"};
        QTest::newRow("simple sentence window")
            << "TFNMEA_0183_Set_Access" << 600
            << QStringList{"L_SW_Desc=601", "Btn_PasteRow=607", "Btn_DelRow?610", "sga#1=615",
                           "sga#3=628",     "sga#4=617",        "sga#3?629",      "sga#5?622"};
        QTest::newRow("GSDML file name")
            << "TFProfinetFileName" << 700
            << QStringList{"L_SW_Desc=701", "L_Select_Name=702", "L_UsedPart=704", "Btn_Cancel=707",
                           "E_XML_User?710"};
        QTest::newRow("device update")
            << "TFBoot" << 802
            << QStringList{"L_SW_Desc=803",  "L_IP_Address=806", "CB_Update_Option_Read_Back=818",
                           "Btn_Update=820", "E_IP3?823",        "Btn_Update?835"};
        QTest::newRow("NMEA access window")
            << "TFNMEA_0183_Set_Access2" << 1000
            << QStringList{"Btn_OK=1002", "Btn_CopyRow=1006", "Btn_PasteRow?1013", "ASG#4=1040",
                           "ASG#5=1018",  "ASG#4?1041",       "ASG#10?1032"};
        QTest::newRow("MQTT topics")
            << "TFMQTT_Set_Topic" << 1300
            << QStringList{"Btn_OK?1308",         "Btn_InsRow=1305", "PageControl1@0=1333",
                           "PageControl1@1=1334", "ACG_Pub#1=1315",  "ACG_Pub#1?1319"};
        QTest::newRow("topic template editor")
            << "TFTopicTemplate" << 1400
            << QStringList{"L_SW_Desc=1402", "L_List_Keywords=1404", "ASG_Keywords#1=1405",
                           "ASG_Keywords#2=1406", "Btn_Cancel=1408"};
        QTest::newRow("EtherCAT slave")
            << "TFEtherCATSlave" << 1500
            << QStringList{"Btn_DelRow=1504",        "Btn_CopyRow?1512",
                           "PageControl1@0=1534",    "ASG_SlaveMaster#5=1520",
                           "ASG_SlaveMaster#7?1531", "ASG_MasterSlave#5?1548"};
    }
    void captions_follow_the_text_table() {
        QFETCH(QString, window);
        QFETCH(int, title);
        QFETCH(QStringList, captions);
        // WINDOW/VARIANT: the window as that variant lays it out.
        const QStringList name = window.split('/');
        if (name.size() > 1)
            ctx.dev.variant = *Variant_From_Name(name[1].toStdString());
        std::unique_ptr<Step_Window> w = Factories().at(name[0])(ctx);
        QCOMPARE(w->objectName(), name[0]);
        // L_SW_Code shows the SW_Code set in init.
        QCOMPARE(w->findChild<QLabel*>("L_SW_Code")->text(), "SW40352");

        // The same checks run twice, once against the default table and once against the loaded
        // language texts.
        const auto check = [&](const std::function<QString(int)>& expected) {
            QCOMPARE(w->windowTitle(), expected(title));
            for (const QString& spec : captions) {
                const Caption c = Parse(spec);
                QVERIFY2(!c.object.isEmpty(), qPrintable(spec));
                QCOMPARE(Shown(*w, c), expected(c.index));
            }
        };
        check([&](int i) { return To_Q(texts[i]); });

        // A language change: every text the window shows comes anew from the table.
        std::string lang = "STR" + std::to_string(title) + " = \xC2\xB6Titel " +
                           std::to_string(title) + "\xC2\xB6\n";
        for (const QString& spec : captions) {
            const int i = Parse(spec).index;
            lang +=
                "STR" + std::to_string(i) + " = \xC2\xB6Text " + std::to_string(i) + "\xC2\xB6\n";
        }
        texts.Read_Lang_Bytes(lang);
        w->Set_Lang();
        // Where a caption index equals the title index, the title form is expected.
        check([&](int i) {
            return (i == title ? QStringLiteral("Titel %1") : QStringLiteral("Text %1")).arg(i);
        });
    }

    void settings_panels_are_numbered_once_in_the_variant_order() {
        // Only index 1121 is overridden, and it is loaded before the window is built.
        texts.Read_Lang_Bytes("STR1121 = \xC2\xB6Rete\xC2\xB6\n");
        TFParGen w(ctx);
        const auto title = [&](const char* panel) {
            return w.findChild<QWidget*>(panel)->findChild<QToolButton*>()->text();
        };
        // Panel titles are a running number and the panel text. Numbers 1, 3 and 5 follow the
        // variant's order of panels.
        QCOMPARE(title("CP_Ethernet_Connection"), "1. Rete");
        QCOMPARE(title("CP_RS232"), "3.  RS232 "); // number and text joined as they are
        QCOMPARE(title("CP_RS485_2"), "5. " + To_Q(texts[445]));
        QVERIFY(w.findChild<QWidget*>("CP_PROFINET") == nullptr); // another variant's panel
        QVERIFY(!w.findChild<QWidget*>("CP_Modbus_TCP_Slave")->isHidden());

        // After the defaults are restored and Set_Lang runs, the Ethernet panel still shows "1.
        // Rete", so its title keeps the text it was built with.
        texts.Load_Default_Texts();
        w.Set_Lang();
        QCOMPARE(title("CP_Ethernet_Connection"), "1. Rete");
    }

    void device_update_captions_follow_the_update_kind_data() {
        // Indexes, not texts: the data function runs before init() fills the table.
        QTest::addColumn<int>("form_type");
        QTest::addColumn<int>("title");
        QTest::newRow("serial") << 0 << 800;
        QTest::newRow("Ethernet") << 1 << 802;
        QTest::newRow("USB") << 2 << 804;
    }
    // Form_Type is set after construction, and Set_Lang then picks the title by kind: 0 gives
    // index 800, 1 gives 802 and 2 gives 804.
    void device_update_captions_follow_the_update_kind() {
        QFETCH(int, form_type);
        QFETCH(int, title);
        TFBoot w(ctx);
        w.Form_Type = form_type;
        w.Set_Lang();
        QCOMPARE(w.windowTitle(), To_Q(texts[title]));
    }
};

QTEST_MAIN(Step_Windows_Test)
#include "step_windows.moc"
