// "Try on emulator": the window starts vantorel-device on the compiled image
// and a log, and shows what a Modbus master reads for each rule.
#include "ui/TFBoot.h"
#include "ui/TFTry_Emulator.h"
#include "ui_test_app.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace vantorel;
using namespace vantorel::ui;

class Try_Emulator_Test : public QObject {
    Q_OBJECT
private slots:
    void ShowsTheValuesAMasterReads() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        app.home.Write("PROJECTS/Ship1/ParGen.xml",
                       "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE><RS232_BAUDRATE>115200"
                       "</RS232_BAUDRATE></Par_Gen>");
        app.home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
                       "<NMEA_0183><NMEA_Listener><row Enable=\"Y\" Serial_Channel=\"RS232\" "
                       "Sentence=\"MWV\" DataField=\"wind angle [floating point]\" Index=\"\" "
                       "PortOperation=\"x 10\" SwapAll=\"N\" Swap16=\"N\" Position=\"4\"/>"
                       "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"MWV\" "
                       "DataField=\"reference [character]\" Index=\"\" PortOperation=\"None\" "
                       "SwapAll=\"N\" Swap16=\"N\" Position=\"9\"/></NMEA_Listener></NMEA_0183>");
        const auto log = app.home.Write("wind.log", "$IIMWV,338,R,13.41,N,A*2C\r\n");

        TFTry_Emulator window(app.ctx);
        window.show();
        window.findChild<QLineEdit*>("E_Log")->setText(QString::fromStdString(log.string()));
        window.findChild<QPushButton*>("Btn_Start")->click();
        QVERIFY2(app.dialogs.Boxes().empty(),
                 app.dialogs.Boxes().empty() ? "" : app.dialogs.Boxes()[0].Text.c_str());
        const QAbstractItemModel* model = window.findChild<QTableView*>("TV_Rules")->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("MWV"));
        QCOMPARE(model->index(0, 3).data().toInt(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(0, 4).data().toString(), QStringLiteral("3380"),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(1, 4).data().toString(), QStringLiteral("R"), 10000);
        QVERIFY(!model->index(0, 5).data().toString().isEmpty()); // its age
        QVERIFY(window.findChild<QLabel*>("L_Status")->text().contains("Modbus TCP"));
        window.findChild<QPushButton*>("Btn_Close")->click();
    }

    void RefusesAMissingLog() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        TFTry_Emulator window(app.ctx);
        window.show();
        window.findChild<QLineEdit*>("E_Log")->setText("/nonexistent/ship.log");
        window.findChild<QPushButton*>("Btn_Start")->click();
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{"Choose an NMEA log file."});
        app.dialogs.Clear();
        app.dialogs.Script_Save(app.home.path() / "picked.log");
        window.findChild<QPushButton*>("Btn_Browse")->click();
        QCOMPARE(window.findChild<QLineEdit*>("E_Log")->text().toStdString(),
                 (app.home.path() / "picked.log").string());
        QCOMPARE(app.dialogs.Boxes().at(0).Kind, Box_Kind::Open_File);
    }

    void ReachedFromTheUpdateWindow() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        TFBoot boot(app.ctx);
        auto* button = boot.findChild<QPushButton*>("Btn_Try_Emulator");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Try on emulator"));
        QString shown;
        test::When_Modal([&](QWidget& w) {
            shown = w.objectName();
            w.close();
        });
        button->click();
        QCOMPARE(shown, QStringLiteral("TFTry_Emulator"));
    }
};

QTEST_MAIN(Try_Emulator_Test)
#include "try_emulator.moc"
