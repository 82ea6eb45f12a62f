// Creating and opening configurations from step 1 of the main window.
#include "app/config_pack.h"
#include "temp_dir.h"
#include "ui/TFNew_Project.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"
#include "ui_test_app.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;

namespace {

// dialogs is built before program, which keeps a reference to it. The update callback always
// reports no newer version.
struct Started {
    explicit Started(const fs::path& home) : program(home, dialogs, [] { return false; }) {
        program.Main_Window().show();
    }
    // Returns the live workspace, so tests can set Conf_Name and Conf_Dir to fake an open
    // configuration.
    Workspace& ws() { return program.Context().ws; }
    QString Conf_Label() {
        return program.Main_Window().findChild<QLabel*>("L_Name_Conf_L2")->text();
    }
    void Click(const char* button) {
        program.Main_Window().findChild<QPushButton*>(button)->click();
    }
    Recording_Dialog_Service dialogs;
    Program program;
};

// Types name into the create window and confirms it with OK, or with Enter.
// The window stays open when the name is refused; it is then cancelled.
int Create(Started& app, const QString& name, bool by_enter = false) {
    // Stays -1 only if the window never opens.
    int result = -1;
    // Registered before the click on Btn_New, because the create window is modal. The window
    // object is reused across calls, so the empty check shows the field is cleared each time it
    // opens.
    test::When_Modal([&](QWidget& window) {
        auto* edit = window.findChild<QLineEdit*>("E_New_Proj");
        QVERIFY(edit->text().isEmpty());
        edit->setText(name);
        if (by_enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            window.findChild<QPushButton*>("Btn_OK")->click();
        // A refused name leaves the window open; Cancel closes it so the click returns, and the
        // result becomes Rejected.
        if (window.isVisible()) {
            QCOMPARE(edit->text(), name); // the typed text stays for a correction
            window.findChild<QPushButton*>("Btn_Cancel")->click();
        }
    });
    app.Click("Btn_New");
    // FNew_Project outlives the modal run, so result() can be read after it closes.
    result = app.program.Windows().FNew_Project->result();
    return result;
}

} // namespace

class Projects_Test : public QObject {
    Q_OBJECT
private slots:
    // Creating a configuration makes PROJECTS/Ship1/bin, opens it, points File_ParGen into it and
    // raises no box.
    void creating_ship1_opens_it() {
        test::Temp_Dir home;
        Started app(home.path());
        QCOMPARE(Create(app, "Ship1"), int(QDialog::Accepted));
        QVERIFY(fs::is_directory(home / "PROJECTS" / "Ship1" / "bin"));
        QCOMPARE(app.ws().Conf_Name, std::string("Ship1"));
        QCOMPARE(app.ws().File_ParGen, home / "PROJECTS" / "Ship1" / "ParGen.xml");
        QCOMPARE(app.Conf_Label(), QStringLiteral("Ship1"));
        QCOMPARE(app.program.Main_Window().findChild<QLabel*>("L_Name_Conf")->text(),
                 QStringLiteral("Opened Configuration of the Converter : "));
        QVERIFY(app.dialogs.Boxes().empty());
    }

    // Enter behaves like OK both when a name is accepted and when it is refused; an empty name
    // gives the same error either way.
    void enter_in_the_name_field_acts_as_ok() {
        test::Temp_Dir home;
        Started app(home.path());
        QCOMPARE(Create(app, "Tug", true), int(QDialog::Accepted));
        QVERIFY(fs::is_directory(home / "PROJECTS" / "Tug"));
        QCOMPARE(Create(app, "", true), int(QDialog::Rejected));
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{"Error! Name Project is not valid"});
    }

    // The expected messages are compared exactly, so their casing matters: the empty-name message
    // differs from the invalid-character one. SHIP1 is refused against Ship1, so the
    // existing-folder check ignores case.
    void refused_names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("same name") << "Ship1"
                                   << "Error! Name project is not valid because directory "
                                      "already exists";
        QTest::newRow("other case") << "SHIP1"
                                    << "Error! Name project is not valid because directory "
                                       "already exists";
        QTest::newRow("empty") << ""
                               << "Error! Name Project is not valid";
        QTest::newRow("colon") << "a:b"
                               << "Error! Name project is not valid";
        QTest::newRow("question mark") << "why?"
                                       << "Error! Name project is not valid";
    }
    // Ship1 is created first so each refused name meets an open configuration and a taken folder.
    void refused_names() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        test::Temp_Dir home;
        Started app(home.path());
        QCOMPARE(Create(app, "Ship1"), int(QDialog::Accepted));
        QCOMPARE(Create(app, name), int(QDialog::Rejected));
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{message.toStdString()});
        QCOMPARE(app.ws().Conf_Name, std::string("Ship1")); // still the one open
        std::size_t folders = 0;
        // One entry means the refused name created no folder.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home / "PROJECTS"))
            ++folders;
        QCOMPARE(folders, std::size_t(1));
    }

    // The text file is not listed. Because folder order isn't asserted, the first entry is read
    // from the list.
    void open_window_preselects_and_opens_the_pick() {
        test::Temp_Dir home;
        fs::create_directories(home / "PROJECTS" / "Tug");
        fs::create_directories(home / "PROJECTS" / "SHIP1");
        home.Write("PROJECTS/notes.txt", "not a configuration");
        Started app(home.path());
        // Nothing open: the first listed folder is selected; a file is not listed.
        QString first;
        test::When_Modal([&](QWidget& window) {
            auto* list = window.findChild<QListWidget*>("ListBox1");
            QCOMPARE(list->count(), 2);
            QCOMPARE(list->currentRow(), 0);
            first = list->item(0)->text();
            window.findChild<QPushButton*>("Btn_OK")->click();
        });
        app.Click("Btn_Open");
        QCOMPARE(app.Conf_Label(), first);
        QCOMPARE(app.ws().Conf_Dir, home / "PROJECTS" / first.toStdString());

        // The open configuration is found whatever the case of its folder.
        app.ws().Conf_Name = "Ship1";
        app.ws().Conf_Dir = app.ws().Projects_Dir / "Ship1";
        test::When_Modal([&](QWidget& window) {
            auto* list = window.findChild<QListWidget*>("ListBox1");
            QCOMPARE(list->currentItem()->text(), QStringLiteral("SHIP1"));
            // Picking another entry then cancelling changes nothing.
            list->setCurrentRow(list->currentRow() == 0 ? 1 : 0);
            window.findChild<QPushButton*>("Btn_Cancel")->click();
        });
        app.Click("Btn_Open");
        QCOMPARE(app.ws().Conf_Name, std::string("Ship1"));

        // Ship1 is still open, so SHIP1 is again preselected; switching rows picks Tug, and OK
        // opens it.
        test::When_Modal([&](QWidget& window) {
            auto* list = window.findChild<QListWidget*>("ListBox1");
            list->setCurrentRow(list->currentRow() == 0 ? 1 : 0);
            window.findChild<QPushButton*>("Btn_OK")->click();
        });
        app.Click("Btn_Open");
        QCOMPARE(app.ws().Conf_Name, std::string("Tug"));
        QCOMPARE(app.ws().File_EtherCAT, home / "PROJECTS" / "Tug" / "EtherCAT_Slave.xml");
    }

    // Create_Configuration returns 0 for success here. The archive is packed from another
    // workspace, and ParGen carries a value that can be compared after unpacking.
    void open_window_creates_a_configuration_from_an_archive() {
        test::Temp_Dir elsewhere;
        Workspace other;
        other.Projects_Dir = elsewhere.path();
        QCOMPARE(Create_Configuration(other, "Ship1"), 0);
        elsewhere.Write("Ship1/ParGen.xml", "<ParGen><RS232_ENABLE>1</RS232_ENABLE></ParGen>");
        const fs::path archive = elsewhere / "Harbour.vcfg";
        Pack_Configuration(other, archive);

        test::Temp_Dir home;
        Started app(home.path());
        // The scripted path answers the file dialog that Btn_Archive opens.
        app.dialogs.Script_Save(archive);
        test::When_Modal([](QWidget& window) {
            auto* button = window.findChild<QPushButton*>("Btn_Archive");
            QCOMPARE(button->text(), QStringLiteral("Open Archive"));
            button->click();
        });
        app.Click("Btn_Open");
        // The configuration is named after the archive file, not the folder it was packed from.
        QCOMPARE(app.ws().Conf_Name, std::string("Harbour"));
        QCOMPARE(app.Conf_Label(), QStringLiteral("Harbour"));
        QCOMPARE(test::Read_All(app.ws().File_ParGen), test::Read_All(other.File_ParGen));
        // front() is the file dialog, the only box recorded on this first import.
        QCOMPARE(app.dialogs.Boxes().front().Filter, std::string("Configuration archive (*.vcfg)"));

        // The same archive again: its name is taken, a free one is offered.
        // No keeps the window open for another try and creates nothing.
        app.dialogs.Clear();
        app.dialogs.Script_Save(archive);
        app.dialogs.Script(Answer::No);
        test::When_Modal([](QWidget& window) {
            window.findChild<QPushButton*>("Btn_Archive")->click();
            QVERIFY(window.isVisible());
            window.findChild<QPushButton*>("Btn_Cancel")->click();
        });
        app.Click("Btn_Open");
        QCOMPARE(app.dialogs.Texts(Box_Kind::Confirm),
                 std::vector<std::string>{"A configuration named Harbour exists already. Create "
                                          "the archive's configuration as Harbour-2?"});
        QVERIFY(app.dialogs.Texts(Box_Kind::Error).empty());
        // No creates nothing and keeps the window open; Harbour stays open.
        QVERIFY(!fs::exists(home / "PROJECTS" / "Harbour-2"));
        QCOMPARE(app.ws().Conf_Name, std::string("Harbour"));
        // Yes creates and opens it under the name offered.
        app.dialogs.Script_Save(archive);
        app.dialogs.Script(Answer::Yes);
        // Nothing is clicked after Yes; the window must close by itself for Click to return.
        test::When_Modal(
            [](QWidget& window) { window.findChild<QPushButton*>("Btn_Archive")->click(); });
        app.Click("Btn_Open");
        QCOMPARE(app.ws().Conf_Name, std::string("Harbour-2"));
        QCOMPARE(test::Read_All(app.ws().File_ParGen), test::Read_All(other.File_ParGen));
    }

    // `vantorel FILE.vcfg`, as the desktop opens an archive: added and opened,
    // and a second time refused with the reason, the open configuration kept.
    void an_archive_handed_over_is_added_and_opened() {
        // Handed straight to Open_Archive, the first import raises no box at all.
        test::Temp_Dir elsewhere;
        Workspace other;
        other.Projects_Dir = elsewhere.path();
        QCOMPARE(Create_Configuration(other, "Ship1"), 0);
        const fs::path archive = elsewhere / "Mailed.vcfg";
        Pack_Configuration(other, archive);

        test::Temp_Dir home;
        Started app(home.path());
        app.program.Main_Window().Open_Archive(archive);
        QCOMPARE(app.ws().Conf_Name, std::string("Mailed"));
        QCOMPARE(app.Conf_Label(), QStringLiteral("Mailed"));
        QVERIFY(app.dialogs.Boxes().empty());

        // Handed over again: a free name is offered; No opens nothing new.
        app.dialogs.Script(Answer::No);
        app.program.Main_Window().Open_Archive(archive);
        // There is one confirm so far, because the first import asked nothing.
        QCOMPARE(app.dialogs.Texts(Box_Kind::Confirm),
                 std::vector<std::string>{"A configuration named Mailed exists already. Create "
                                          "the archive's configuration as Mailed-2?"});
        QVERIFY(!fs::exists(app.ws().Projects_Dir / "Mailed-2"));
        // A missing file raises one error and no confirm, and the open configuration stays.
        app.program.Main_Window().Open_Archive(elsewhere / "missing.vcfg");
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error).size(), std::size_t{1});
        QCOMPARE(app.ws().Conf_Name, std::string("Mailed"));

        app.dialogs.Script(Answer::Yes);
        app.program.Main_Window().Open_Archive(archive);
        QCOMPARE(app.ws().Conf_Name, std::string("Mailed-2"));
    }

    // A new home has no configurations, so OK on the empty list closes the faked Old configuration
    // and the label falls back to its hint.
    void confirming_an_empty_list_leaves_nothing_open() {
        test::Temp_Dir home;
        Started app(home.path());
        app.ws().Conf_Name = "Old";
        app.ws().Conf_Dir = app.ws().Projects_Dir / "Old";
        test::When_Modal(
            [](QWidget& window) { window.findChild<QPushButton*>("Btn_OK")->click(); });
        app.Click("Btn_Open");
        QVERIFY(!app.ws().Is_Conf_Open());
        QCOMPARE(app.Conf_Label(), QStringLiteral("Use Step1 to open or create new configuration"));
    }
};

int main(int argc, char** argv) {
    // Unlike options.cpp, no maker URL is set, since no test here opens About.
    QApplication app(argc, argv);
    Apply_Look();
    Projects_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "projects.moc"
