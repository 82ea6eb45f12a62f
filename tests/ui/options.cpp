// The software options window (languages, internet and table options) and About.
#include "temp_dir.h"
#include "ui/TFDiroruzuvFirmWare.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFSoftOptions.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"
#include "ui/step_window.h"
#include "ui_test_app.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;

namespace {

// Italian texts keyed by STR index, with CRLF line endings: 15 captions the main window's New
// button, 100 and 200 title the create and open windows, 300 titles the options window and 304 is
// the selected-language label that the language name is appended to. The 304 value is wrapped in
// the marker bytes that the every-index file below also uses.
const char* const Italiano = "STR15 = Nuova Configurazione\r\n"
                             "STR100 = Crea Nuova Configurazione\r\n"
                             "STR200 = Apri Configurazione\r\n"
                             "STR300 = Opzioni Software\r\n"
                             "STR304 = \xC2\xB6Lingua Selezionata : \xC2\xB6\r\n";

// A solid 48x48 fill, so any pixel read back by Flag_Colour gives the colour. A failing QVERIFY
// returns only from this helper, not from the test that called it.
void Write_Flag(const fs::path& file, Qt::GlobalColor colour) {
    QImage flag(48, 48, QImage::Format_RGB32);
    flag.fill(colour);
    QVERIFY(flag.save(QString::fromStdString(file.string()), "BMP"));
}

// A home whose LANGUAGE folder holds seven usable language files and a
// read-only one.
struct Home {
    // Only Italiano gets its own flag; the other languages show DefaultFlag. The owner-read Zulu
    // file appears on neither page, as seven_languages_give_two_pages checks.
    Home() {
        for (const char* name :
             {"Deutsch", "English", "Español", "Français", "Nederlands", "Polski"})
            home.Write(std::string("LANGUAGE/") + name + ".lng", "");
        home.Write("LANGUAGE/Italiano.lng", Italiano);
        const fs::path locked = home.Write("LANGUAGE/Zulu.lng", "");
        // Permissions are narrowed after Write, because the file has to be written first.
        fs::permissions(locked, fs::perms::owner_read);
        Write_Flag(home / "LANGUAGE" / "Italiano.bmp", Qt::red);
        Write_Flag(home / "LANGUAGE" / "DefaultFlag.bmp", Qt::blue);
    }
    // Write returns the path of the file it created, which the locked file relies on.
    test::Temp_Dir home;
};

struct Started {
    // dialogs is declared before program, so it is already built when program takes it. The
    // callback captures this and reads newer at each call, so a test can change newer between
    // update checks.
    explicit Started(const fs::path& home) : program(home, dialogs, [this] { return newer; }) {
        program.Main_Window().show();
    }
    // Returns nullptr when no child has that name; callers dereference it directly, so only names
    // known to exist are passed.
    template <typename T> T* Main(const char* name) {
        return program.Main_Window().findChild<T*>(name);
    }
    // Opens the options window, runs action in it, then closes it with button.
    void In_Options(std::function<void(QWidget&)> action, const char* button) {
        test::When_Modal([action, button](QWidget& window) {
            action(window);
            window.findChild<QPushButton*>(button)->click();
        });
        Main<QPushButton>("Btn_Opz")->click();
    }
    bool newer = false;
    Recording_Dialog_Service dialogs;
    Program program;
};

// Unchecked lookup; a wrong name gives nullptr and the test crashes rather than fails.
template <typename T> T* In(QWidget& window, const QString& name) {
    return window.findChild<T*>(name);
}

// Only the current page is searched, and hidden slots are skipped so a stale text left on them
// can't match. For example, with Home's files, Polski is on page 2, so on page 1 this returns
// nullptr.
QLabel* Slot_Label(QWidget& window, const QString& language) {
    for (int k = 1; k <= 6; ++k) {
        auto* label = In<QLabel>(window, QStringLiteral("L_L%1").arg(k));
        if (label->isVisibleTo(&window) && label->text() == language)
            return label;
    }
    return nullptr;
}

// I_L<slot> holds the flag whose pixel is sampled; the flags are uniform, so pixel (1,1) stands
// for the whole image.
QRgb Flag_Colour(QWidget& window, int slot) {
    return In<QLabel>(window, QStringLiteral("I_L%1").arg(slot))->pixmap().toImage().pixel(1, 1);
}

} // namespace

class Options_Test : public QObject {
    Q_OBJECT
private slots:
    // Seven listed languages at six slots per page give two pages. Page 2 holds Polski alone in
    // slot 1, with slots 2 to 6 hidden and Prev and Next swapped. Nothing is clicked, so English
    // stays selected.
    void seven_languages_give_two_pages() {
        Home home;
        Started app(home.home.path());
        app.In_Options(
            [](QWidget& w) {
                QStringList shown;
                for (int k = 1; k <= 6; ++k)
                    shown << In<QLabel>(w, QStringLiteral("L_L%1").arg(k))->text();
                QCOMPARE(shown, (QStringList{"Deutsch", "English", "Español", "Français",
                                             "Italiano", "Nederlands"}));
                // Slot 5 is Italiano, with its own red flag; slot 6 is Nederlands, which has no
                // flag and shows the blue DefaultFlag.
                QCOMPARE(Flag_Colour(w, 5), QColor(Qt::red).rgb());  // Italiano.bmp
                QCOMPARE(Flag_Colour(w, 6), QColor(Qt::blue).rgb()); // DefaultFlag.bmp
                QVERIFY(!In<QPushButton>(w, "Btn_Prev")->isVisibleTo(&w));
                QVERIFY(In<QPushButton>(w, "Btn_Next")->isVisibleTo(&w));
                QCOMPARE(In<QLabel>(w, "L_Page_Lang")->text(), QStringLiteral("Page 1 / 2"));

                In<QPushButton>(w, "Btn_Next")->click();
                QCOMPARE(In<QLabel>(w, "L_L1")->text(), QStringLiteral("Polski"));
                QVERIFY(In<QLabel>(w, "L_L1")->isVisibleTo(&w));
                for (int k = 2; k <= 6; ++k) {
                    QVERIFY(!In<QLabel>(w, QStringLiteral("L_L%1").arg(k))->isVisibleTo(&w));
                    QVERIFY(!In<QLabel>(w, QStringLiteral("I_L%1").arg(k))->isVisibleTo(&w));
                }
                QVERIFY(In<QPushButton>(w, "Btn_Prev")->isVisibleTo(&w));
                QVERIFY(!In<QPushButton>(w, "Btn_Next")->isVisibleTo(&w));
                QCOMPARE(In<QLabel>(w, "L_Page_Lang")->text(), QStringLiteral("Page 2 / 2"));
                QCOMPARE(In<QLabel>(w, "L_Sel_Lang")->text(),
                         QStringLiteral("Selected Language : English"));
            },
            "Btn_Cancel");
    }

    // The home folder doesn't exist yet; startup raises no dialog and the window lists the five
    // languages shipped beside the test binary, each with a flag, on a single page.
    void a_new_home_offers_the_shipped_languages_and_each_loads() {
        test::Temp_Dir base;
        const fs::path home = base / "new" / "home"; // not there yet
        const fs::path shipped = fs::path(VANTOREL_TEST_BIN_DIR) / "LANGUAGE";
        const QStringList languages{"Deutsch", "English", "Español", "Français", "Italiano"};
        Started app(home);
        QVERIFY(app.dialogs.Boxes().empty());
        app.In_Options(
            [&](QWidget& w) {
                QCOMPARE(In<QLabel>(w, "L_Page_Lang")->text(), QStringLiteral("Page 1 / 1"));
                for (int k = 1; k <= 5; ++k) {
                    QCOMPARE(In<QLabel>(w, QStringLiteral("L_L%1").arg(k))->text(),
                             languages[k - 1]);
                    QVERIFY(In<QLabel>(w, QStringLiteral("I_L%1").arg(k))->isVisibleTo(&w));
                    QVERIFY(!In<QLabel>(w, QStringLiteral("I_L%1").arg(k))->pixmap().isNull());
                }
                QVERIFY(!In<QLabel>(w, "L_L6")->isVisibleTo(&w));
                // Each one loads: the main window takes its caption from the file.
                for (const QString& language : languages) {
                    // expected is built the same way for each language, defaults first and then
                    // the file's entries, so index 15 must match the New button's caption after
                    // the click.
                    QTest::mouseClick(Slot_Label(w, language), Qt::LeftButton);
                    UI_Texts_Table expected;
                    expected.Load_Default_Texts();
                    expected.Read_Lang_File(shipped / (language.toStdString() + ".lng"));
                    QCOMPARE(app.Main<QPushButton>("Btn_New")->text(),
                             QString::fromStdString(expected[15]));
                }
            },
            "Btn_Cancel");
        // None of the five loads may raise an error box.
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error).size(), std::size_t(0));
    }

    // Answers are used in order. The first click is answered No, so the captions stay English. The
    // second click asks the same question again and is answered Yes. Cancel then keeps the new
    // captions but stores nothing: Lang_Name, the settings file and a restarted program all stay
    // English.
    void picked_language_recaptions_every_window_and_cancel_keeps_the_old_one() {
        Home home;
        {
            Started app(home.home.path());
            TFDiroruzuvFirmWare& main = app.program.Main_Window();
            const QString title = main.windowTitle();
            app.dialogs.Script(Answer::No);
            app.dialogs.Script(Answer::Yes);
            app.In_Options(
                [&](QWidget& w) {
                    QTest::mouseClick(Slot_Label(w, "Italiano"), Qt::LeftButton);
                    QCOMPARE(app.Main<QPushButton>("Btn_New")->text(),
                             QStringLiteral("New Configuration")); // No changes nothing
                    QTest::mouseClick(Slot_Label(w, "Italiano"), Qt::LeftButton);
                    QCOMPARE(In<QLabel>(w, "L_Sel_Lang")->text(),
                             QStringLiteral("Lingua Selezionata : Italiano"));
                    QCOMPARE(w.windowTitle(), QStringLiteral("Opzioni Software"));
                },
                "Btn_Cancel");
            QCOMPARE(app.dialogs.Texts(Box_Kind::Confirm),
                     std::vector<std::string>(
                         2, "Do you want to change the Language from English to Italiano?"));
            QCOMPARE(app.Main<QPushButton>("Btn_New")->text(),
                     QStringLiteral("Nuova Configurazione"));
            QCOMPARE(app.program.Windows().FNew_Project->windowTitle(),
                     QStringLiteral("Crea Nuova Configurazione"));
            QCOMPARE(app.program.Windows().FOpenConf->windowTitle(),
                     QStringLiteral("Apri Configurazione"));
            // The main window title does not come from the language file.
            QCOMPARE(main.windowTitle(), title);
            QCOMPARE(app.program.Context().ws.Lang_Name, std::string("English"));
            main.close();
        }
        QVERIFY(test::Read_All(home.home / "Vantorel.xml").find("<language>English<") !=
                std::string::npos);
        Started next(home.home.path());
        QCOMPARE(next.Main<QPushButton>("Btn_New")->text(), QStringLiteral("New Configuration"));
    }

    // Each STR i gets the value #i, with LF line endings, for every slot. Any caption starting
    // with '#' therefore came from the file, and its number names the index: L_Name_Conf shows #9,
    // L_Step_4 #4 and Btn_Prm_Gen's tooltip #24.
    void every_window_takes_its_captions_from_the_picked_language() {
        test::Temp_Dir home;
        // A language whose every text names its own index.
        std::string every;
        for (int i = 0; i < UI_Texts_Table::Slot_Count; ++i)
            every += "STR" + std::to_string(i) + " = \xC2\xB6#" + std::to_string(i) + "\xC2\xB6\n";
        home.Write("LANGUAGE/Every.lng", every);
        Started app(home.path());
        app.In_Options(
            [](QWidget& w) { QTest::mouseClick(Slot_Label(w, "Every"), Qt::LeftButton); },
            "Btn_Cancel");
        // Every step window's title and its L_SW_Desc label must come from the file; objectName
        // becomes the failure message.
        for (Step_Window* window : app.program.Windows().Language_Order()) {
            QVERIFY2(window->windowTitle().startsWith('#'), qPrintable(window->objectName()));
            QVERIFY2(window->findChild<QLabel*>("L_SW_Desc")->text().startsWith('#'),
                     qPrintable(window->objectName()));
        }
        QCOMPARE(app.Main<QLabel>("L_Name_Conf")->text(), QStringLiteral("#9"));
        QCOMPARE(app.Main<QLabel>("L_Step_4")->text(), QStringLiteral("#4"));
        QCOMPARE(app.Main<QPushButton>("Btn_Prm_Gen")->toolTip(), QStringLiteral("#24"));
        // The main title stays fixed even though every index was replaced.
        QCOMPARE(app.program.Main_Window().windowTitle(),
                 QStringLiteral("Tarvex - Configurator SW40352 - NMEA 0183 / Modbus TCP Slave "));
    }

    // Ship1 exists and is set as the open configuration, so the save records its project name. OK
    // stores the language and the three ticked boxes, leaves the jump-field option off and writes
    // the settings file at once, without the program closing. With internet and update both on,
    // the update timer runs.
    void ok_stores_the_choices_and_saves_at_once() {
        Home home;
        fs::create_directories(home.home / "PROJECTS" / "Ship1");
        Started app(home.home.path());
        app.program.Context().ws.Conf_Name = "Ship1";
        app.program.Context().ws.Conf_Dir = home.home / "PROJECTS" / "Ship1";
        app.In_Options(
            [](QWidget& w) {
                QTest::mouseClick(Slot_Label(w, "Italiano"), Qt::LeftButton);
                In<QCheckBox>(w, "CB_En_Con")->setChecked(true);
                In<QCheckBox>(w, "CB_Update")->setChecked(true);
                In<QCheckBox>(w, "CB_DoubleClick_Auto_Size")->setChecked(true);
            },
            "Btn_OK");
        const Workspace& ws = app.program.Context().ws;
        QCOMPARE(ws.Lang_Name, std::string("Italiano"));
        QVERIFY(ws.Enable_Internet && ws.Enable_Update && ws.Enable_Auto_Size);
        QVERIFY(!ws.Enable_Jump_Field);
        QVERIFY(app.program.Main_Window().Update_Timer_Active());
        const std::string saved = test::Read_All(home.home / "Vantorel.xml");
        for (const char* part :
             {"<projectname>Ship1<", "<language>Italiano<", "<enable_internet>1<",
              "<enable_update>1<", "<enable_jump_field_tables>0<", "<Double_Click_Auto_Size>1<"})
            QVERIFY2(saved.find(part) != std::string::npos, part);

        // Switching the internet off again stops the timer.
        app.In_Options([](QWidget& w) { In<QCheckBox>(w, "CB_En_Con")->setChecked(false); },
                       "Btn_OK");
        // Only internet is unticked, and update stays ticked, yet the timer stops.
        QVERIFY(!app.program.Main_Window().Update_Timer_Active());
    }

    void check_boxes_enable_each_other() {
        test::Temp_Dir home;
        Started app(home.path());
        app.In_Options(
            [](QWidget& w) {
                auto* con = In<QCheckBox>(w, "CB_En_Con");
                auto* update = In<QCheckBox>(w, "CB_Update");
                auto* check = In<QPushButton>(w, "Btn_Check_Update");
                QVERIFY(!update->isEnabled() && !check->isEnabled()); // all off at start
                con->setChecked(true);
                QVERIFY(update->isEnabled() && !check->isEnabled());
                update->setChecked(true);
                QVERIFY(check->isEnabled());
                con->setChecked(false);
                QVERIFY(!update->isEnabled() && !check->isEnabled());
                con->setChecked(true);
                QVERIFY(update->isEnabled() && check->isEnabled());
            },
            "Btn_Cancel");
    }

    // The same app runs twice, and app.newer sets what the update callback reports for each pass.
    void check_update_shows_a_link_or_no_update() {
        test::Temp_Dir home;
        Started app(home.path());
        for (bool newer : {true, false}) {
            app.newer = newer;
            app.In_Options(
                [newer](QWidget& w) {
                    // Selects tab 1 before the boxes are ticked.
                    In<QTabWidget>(w, "PC_Options")->setCurrentIndex(1);
                    In<QCheckBox>(w, "CB_En_Con")->setChecked(true);
                    In<QCheckBox>(w, "CB_Update")->setChecked(true);
                    auto* result = In<QLabel>(w, "LL_Check_Update");
                    QVERIFY(!result->isVisibleTo(&w));
                    In<QPushButton>(w, "Btn_Check_Update")->click();
                    // The answer comes from the check's own thread.
                    QTRY_VERIFY(result->isVisibleTo(&w));
                    if (newer) {
                        // A newer version shows a link whose text includes New Version.
                        QVERIFY(result->text().contains("download.asp#HD40352\">New Version"));
                    } else {
                        QCOMPARE(result->text(), QStringLiteral("No Update Available"));
                    }
                },
                "Btn_Cancel");
        }
    }

    // Clicking Label4 goes through the dialog service and is recorded as Open_Url; LbButton1 then
    // closes the modal About window, so the click on Btn_Info returns.
    void about_shows_the_product_and_opens_the_home_page() {
        test::Temp_Dir home;
        Started app(home.path());
        test::When_Modal([](QWidget& w) {
            QCOMPARE(w.objectName(), QStringLiteral("TFAbout"));
            QCOMPARE(w.size(), QSize(425, 148));
            QCOMPARE(In<QLabel>(w, "Label2")->text(),
                     QStringLiteral("NMEA 0183 / Modbus TCP Slave - Converter"));
            QCOMPARE(In<QLabel>(w, "Label9")->text(), QStringLiteral("SW40352"));
            QCOMPARE(In<QLabel>(w, "Label10")->text(), QStringLiteral("1.117"));
            QCOMPARE(In<QLabel>(w, "Label12")->text(), QStringLiteral("MN40352"));
            QTest::mouseClick(In<QLabel>(w, "Label4"), Qt::LeftButton);
            In<QPushButton>(w, "LbButton1")->click();
        });
        app.Main<QPushButton>("Btn_Info")->click();
        QCOMPARE(app.dialogs.Texts(Box_Kind::Open_Url),
                 std::vector<std::string>{"http://127.0.0.1:9/HOME/default.asp?frompg=SW40352"});
    }
};

int main(int argc, char** argv) {
    // Set before QApplication and Program exist; the recorded About link is built from this base
    // plus the product code.
    qputenv("VANTOREL_MAKER_URL", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    // Called after QApplication is constructed, before any window is built.
    Apply_Look();
    Options_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "options.moc"
