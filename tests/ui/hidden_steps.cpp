// The developer switches: the steps this build hides, reached through the
// main window, and the communication window in another variant's layout.
#include "temp_dir.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFParGen.h"
#include "ui/grid/grid_view.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"
#include "ui_test_app.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <fstream>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;

namespace {

// The environment of one program start; restored afterwards.
struct Switches {
    // A null value removes the variable instead of setting it.
    Switches(const char* variant, const char* all_steps) {
        Set("VANTOREL_VARIANT", variant);
        Set("VANTOREL_SHOW_ALL_STEPS", all_steps);
    }
    // Both variables are removed whatever they held before, so the next test starts without them.
    ~Switches() {
        qunsetenv("VANTOREL_VARIANT");
        qunsetenv("VANTOREL_SHOW_ALL_STEPS");
    }
    static void Set(const char* name, const char* value) {
        if (value != nullptr)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
};

// A program with configuration Ship1 open.
struct Started {
    // Prepare runs in the initializer, so the folder and settings file exist before Program reads
    // home. dialogs is declared before program and so exists when it is passed in.
    explicit Started(const fs::path& home)
        : program(Prepare(home), dialogs, [] { return false; }) {}
    // Creates PROJECTS/Ship1/bin and a Vantorel.xml naming Ship1 as the last project. It returns
    // home so it can feed the Program constructor.
    static const fs::path& Prepare(const fs::path& home) {
        fs::create_directories(home / "PROJECTS" / "Ship1" / "bin");
        std::ofstream(home / "Vantorel.xml")
            << "<Conf_Settings><lastproj><projectname>Ship1</projectname></lastproj>"
               "</Conf_Settings>";
        return home;
    }
    // Looks the step button up by object name under the main window; null when there is none.
    QPushButton* Button(const char* name) {
        return program.Main_Window().findChild<QPushButton*>(name);
    }
    // Clicks the step and returns the name of the modal window it opened,
    // which act runs in and then closes.
    QString Opened_By(const char* step, const std::function<void(QWidget&)>& act = {}) {
        // The handler is registered before the click because click() blocks in the modal loop.
        // reject() ends that loop so the click returns. shown stays empty when no modal window
        // opens.
        QString shown;
        test::When_Modal([&](QWidget& window) {
            shown = window.objectName();
            if (act)
                act(window);
            static_cast<QDialog&>(window).reject();
        });
        Button(step)->click();
        return shown;
    }
    // Must stay declared above program, since members are built in declaration order.
    Recording_Dialog_Service dialogs;
    Program program;
};

// The six steps this build hides, in the order they stack when shown.
const char* const Hidden_Steps[] = {"Btn_PROFINET_Map",      "Btn_NMEA0183_Sentences",
                                    "Btn_MQTT_Set_Topic",    "Btn_EtherCAT_Set_Access",
                                    "Btn_EtherCAT_ESI_File", "Btn_PROFINET_XML"};

} // namespace

class Hidden_Steps_Test : public QObject {
    Q_OBJECT
private slots:
    void without_the_switches_the_build_is_as_it_ships() {
        Switches off(nullptr, nullptr);
        test::Temp_Dir home;
        Started app(home.path());
        for (const char* step : Hidden_Steps)
            QVERIFY2(app.Button(step)->isHidden(), step);
        // Without the hidden steps the main window keeps its shipped size.
        QCOMPARE(app.program.Main_Window().size(), QSize(694, 396));
        auto* pargen = app.program.Windows().FParGen;
        QVERIFY(!pargen->findChild<QWidget*>("CP_Modbus_TCP_Slave")->isHidden());
        QVERIFY(pargen->findChild<QWidget*>("CP_MQTT") == nullptr); // not this variant's
    }

    void every_hidden_step_opens_through_the_main_window() {
        Switches on(nullptr, "1");
        test::Temp_Dir home;
        Started app(home.path());
        const fs::path conf = home / "PROJECTS" / "Ship1";
        // Each shown step sits at Btn_Open's x, the first at Btn_Prm_Gen's y and each next one 44
        // pixels lower.
        int top = app.Button("Btn_Prm_Gen")->y();
        for (const char* step : Hidden_Steps) {
            QVERIFY2(!app.Button(step)->isHidden(), step);
            QCOMPARE(app.Button(step)->pos(), QPoint(app.Button("Btn_Open")->x(), top));
            top += 44;
        }
        // After the loop, top is the start plus 6 × 44, so top − 44 is the last button's y. With a
        // start of 100 the last button is at 320 and the window 472 high.
        QCOMPARE(app.program.Main_Window().height(), top - 44 + 152);

        // The scripted save name has no extension; the step writes map.csv.
        app.dialogs.Script_Save(conf / "map");
        app.Button("Btn_PROFINET_Map")->click();
        QVERIFY(fs::exists(conf / "map.csv"));

        QCOMPARE(app.Opened_By("Btn_NMEA0183_Sentences"), "TFNMEA_0183_Set_Access");

        // The topic window, and from a template cell the template editor.
        QString editor;
        // Inside the topic window, the template cell of publish row 1 must open a second modal
        // window.
        QCOMPARE(app.Opened_By(
                     "Btn_MQTT_Set_Topic",
                     [&](QWidget& window) {
                         auto& topics = static_cast<TFMQTT_Set_Topic&>(window);
                         auto* grid = topics.findChild<Grid_View*>("ACG_Pub");
                         // Grid_Col maps the Pub_Template field to its column in the ACG_Pub grid.
                         const int col = topics.Topics().Pub.Grid_Col(Pub_Template);
                         const QRect cell = grid->visualRect(grid->Model().Cell_Index(1, col));
                         test::When_Modal([&](QWidget& inner) {
                             editor = inner.objectName();
                             static_cast<QDialog&>(inner).reject();
                         });
                         // The single click first makes the cell current; the double click then
                         // opens the editor.
                         QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                         QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                     }),
                 "TFMQTT_Set_Topic");
        QCOMPARE(editor, "TFTopicTemplate");

        QCOMPARE(app.Opened_By("Btn_EtherCAT_Set_Access"), "TFEtherCATSlave");

        app.dialogs.Script_Save(conf / "slave.xml");
        app.Button("Btn_EtherCAT_ESI_File")->click();
        QVERIFY(fs::exists(conf / "slave.xml"));

        // The folder dialog is cancelled. The file-name window that follows is confirmed with its
        // OK, and the step still ends in a Save_File box whose name starts with GSDML-.
        app.dialogs.Script_Save(std::nullopt); // the folder dialog is cancelled
        QString gsdml;
        test::When_Modal([&](QWidget& window) {
            gsdml = window.objectName();
            window.findChild<QPushButton*>("Btn_OK")->click();
        });
        app.Button("Btn_PROFINET_XML")->click();
        QCOMPARE(gsdml, "TFProfinetFileName");
        const std::vector<Box>& boxes = app.dialogs.Boxes();
        QCOMPARE(boxes.back().Kind, Box_Kind::Save_File);
        // rfind from position 0 tests for a prefix.
        QVERIFY(boxes.back().File_Name.rfind("GSDML-", 0) == 0);
    }

    void variant_switch_lays_out_the_communication_window() {
        Switches variant("4C2B7", nullptr);
        test::Temp_Dir home;
        Started app(home.path());
        auto* pargen = app.program.Windows().FParGen;
        // Under this variant the EtherCAT slave panel's button is numbered 2, and the Modbus TCP
        // slave panel is not built.
        QCOMPARE(
            pargen->findChild<QWidget*>("CP_EtherCAT_Slave")->findChild<QToolButton*>()->text(),
            "2. EtherCAT Slave");
        QVERIFY(pargen->findChild<QWidget*>("CP_Modbus_TCP_Slave") ==
                nullptr); // not this variant's
        // The variant alone does not show the hidden steps; the step-one button still opens the
        // communication window.
        QVERIFY(app.Button("Btn_MQTT_Set_Topic")->isHidden());
        QCOMPARE(app.Opened_By("Btn_Prm_Gen"), "TFParGen");
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because Q_OBJECT sits in a .cpp file.
QTEST_MAIN(Hidden_Steps_Test)
#include "hidden_steps.moc"
