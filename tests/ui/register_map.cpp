// The register map view of the access window: the table as it stands, saved
// in the format its file name asks for, and printed on one A4 page.
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/TFRegister_Map.h"
#include "ui/grid/grid_view.h"
#include "ui_test_app.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <filesystem>

using namespace vantorel;
using namespace vantorel::ui;

namespace fs = std::filesystem;

namespace {

// Fixture folder for these tests. init copies ParGen.xml and NMEA_0183_Set_Access.xml from it, and
// the first test compares saved output with expected.csv and expected.md from it.
const fs::path Data = fs::path(VANTOREL_TEST_DATA_DIR) / "register-map";

// Walks only the direct child frames of the root frame, so a table nested inside a cell is not
// counted. qobject_cast gives nullptr for a frame that is not a table, and the bool comparison
// adds 0 or 1.
int Tables(QTextDocument& document) {
    int tables = 0;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        tables += qobject_cast<QTextTable*>(frame) != nullptr;
    return tables;
}

} // namespace

// app is rebuilt in init before each test, so every test gets its own home folder, open
// configuration and recorded dialogs.
class Register_Map_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_App> app;

    // All files the tests write go into the test app's home folder. The name may carry a
    // subfolder, as in "no/such/folder/map.json".
    fs::path Out(const char* name) const { return app->home.path() / name; }

    // Opens the map from the access window and runs action on it.
    void With_Map(TFNMEA_0183_Set_Access2& w, const std::function<void(TFRegister_Map&)>& action) {
        // The hook is registered before the click because the click is what brings the modal up.
        // ran stays false if the button opened no map, and QVERIFY then fails.
        bool ran = false;
        test::When_Modal([&](QWidget& modal) {
            auto* map = qobject_cast<TFRegister_Map*>(&modal);
            if (map != nullptr) {
                action(*map);
                ran = true;
            }
            // Every modal is closed, map or not, so the click returns and the test goes on.
            modal.close();
        });
        w.findChild<QPushButton*>("Btn_RegMap")->click();
        QVERIFY(ran);
    }

private slots:
    // fs::copy_file throws if the target exists, so overwrite_existing lets the fixtures replace
    // whatever Open_Conf left in the conf folder.
    void init() {
        app = std::make_unique<test::Test_App>();
        app->Open_Conf("Ship1");
        for (const char* file : {"ParGen.xml", "NMEA_0183_Set_Access.xml"})
            fs::copy_file(Data / file, app->ws.Conf_Dir / file,
                          fs::copy_options::overwrite_existing);
    }

    void shows_the_table_as_it_stands_and_saves_by_extension() {
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        QCOMPARE(w.findChild<QPushButton*>("Btn_RegMap")->text(), QStringLiteral("Register map"));
        With_Map(w, [&](TFRegister_Map& map) {
            const QString shown = map.findChild<QTextBrowser*>("TB_Map")->toPlainText();
            QVERIFY(shown.contains(QStringLiteral("Register map: Ship1")));
            QVERIFY(shown.contains(QStringLiteral("Sea | temp")));
            QVERIFY(!shown.contains(QStringLiteral("channel off"))); // not in the image

            // Each save is scripted before its click. The extension of the chosen name picks the
            // format, and the upper-case ".CSV" still gives CSV.
            app->dialogs.Script_Save(Out("ship1.CSV"));
            map.findChild<QPushButton*>("Btn_Save")->click();
            app->dialogs.Script_Save(Out("ship1.md"));
            map.findChild<QPushButton*>("Btn_Save")->click();
            app->dialogs.Script_Save(Out("ship1")); // no extension of a map: HTML
            map.findChild<QPushButton*>("Btn_Save")->click();
        });
        // The name without an extension is written as ship1.html (checked on the next line), so
        // ".html" is added to it.
        QCOMPARE(test::Read_All(Out("ship1.CSV")), test::Read_All(Data / "expected.csv"));
        QCOMPARE(test::Read_All(Out("ship1.md")), test::Read_All(Data / "expected.md"));
        QVERIFY(test::Read_All(Out("ship1.html")).starts_with("<!DOCTYPE html>"));
        // front() is the first recorded box, the dialog of the first save. The name it proposes
        // comes from the open configuration and carries ".html", whatever path the script then
        // returns.
        const Box& save = app->dialogs.Boxes().front();
        QCOMPARE(save.Kind, Box_Kind::Save_File);
        QCOMPARE(save.File_Name, std::string("Ship1.html"));

        // An edit not yet saved is in the map; the file is not touched.
        const std::string saved = test::Read_All(app->ws.File_NMEA_Access);
        // The edit goes through the model with EditRole, as a user's edit would. Row 1 is the
        // first rule row.
        Grid_Model& model = w.findChild<Grid_View*>("ASG")->Model();
        model.setData(model.Cell_Index(1, Col_Mnemonic), QStringLiteral("Latitude'"), Qt::EditRole);
        With_Map(w, [](TFRegister_Map& map) {
            QVERIFY(map.findChild<QTextBrowser*>("TB_Map")->toPlainText().contains(
                QStringLiteral("Latitude'")));
        });
        // Reopening the map shows the edit, while the file read before the edit is byte for byte
        // unchanged.
        QCOMPARE(test::Read_All(app->ws.File_NMEA_Access), saved);
    }

    // In a window too narrow for the table the cells wrap at blanks and the
    // view scrolls sideways; no line ends inside a word or a number.
    void a_narrow_view_never_breaks_a_word() {
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        With_Map(w, [&](TFRegister_Map& map) {
            // 420 pixels is narrower than the table. The short wait lets the layout follow the
            // resize before the lines are read.
            map.resize(420, map.height());
            QTest::qWait(20);
            auto* view = map.findChild<QTextBrowser*>("TB_Map");
            QStringList broken;
            // For every line after the first in each block, the character just before the line's
            // start must be a blank or a hyphen. Any other break is recorded with '|' marking
            // where it fell, so the failure message shows it.
            for (QTextBlock block = view->document()->begin(); block.isValid();
                 block = block.next()) {
                const QTextLayout* layout = block.layout();
                for (int i = 1; layout != nullptr && i < layout->lineCount(); ++i) {
                    const int at = layout->lineAt(i).textStart();
                    const QChar before = block.text().at(at - 1);
                    if (!before.isSpace() && before != QLatin1Char('-'))
                        broken << block.text().left(at) + QLatin1Char('|') + block.text().mid(at);
                }
            }
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
            // A scroll bar maximum above zero means the table is wider than the view.
            QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        });
    }

    // A map without a rule says why it is empty.
    void an_empty_map_says_why() {
        // An empty line list gives this exact text and nothing else, with no table around it.
        TFRegister_Map map(app->ctx);
        map.Set_Lines({});
        QCOMPARE(map.findChild<QTextBrowser*>("TB_Map")->toPlainText(),
                 QStringLiteral("No rule reaches the device image, so the map is empty. A rule "
                                "reaches it when it is enabled, its serial channel is switched on "
                                "in Set Communication, and it has a sentence, a field and a "
                                "position."));
    }

    void an_existing_file_is_kept_unless_the_user_says_yes() {
        // The file exists with known content. The script picks it and answers No to the overwrite
        // question, so "mine" must survive, and exactly one Yes/No/Cancel box must have been
        // shown.
        app->home.Write("ship1.json", "mine");
        TFRegister_Map map(app->ctx);
        app->dialogs.Script_Save(Out("ship1.json"));
        app->dialogs.Script(Answer::No);
        map.findChild<QPushButton*>("Btn_Save")->click();
        QCOMPARE(test::Read_All(Out("ship1.json")), std::string("mine"));
        QCOMPARE(app->dialogs.Texts(Box_Kind::Yes_No_Cancel).size(), std::size_t{1});

        // A folder that cannot take the file: an error, nothing half written.
        app->dialogs.Script_Save(Out("no/such/folder/map.json"));
        map.findChild<QPushButton*>("Btn_Save")->click();
        QCOMPARE(app->dialogs.Texts(Box_Kind::Error).size(), std::size_t{1});
        QVERIFY(!fs::exists(Out("no")));
    }

    void prints_one_table_to_a_pdf_page() {
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        const fs::path pdf = Out("map.pdf");
        With_Map(w, [&](TFRegister_Map& map) {
            QCOMPARE(Tables(*map.findChild<QTextBrowser*>("TB_Map")->document()), 1);
            // No print is scripted yet, so the print dialog is cancelled.
            map.findChild<QPushButton*>("Btn_Print")->click(); // cancelled: nothing printed
            QVERIFY(!fs::exists(pdf));
            app->dialogs.Script_Print(pdf);
            map.findChild<QPushButton*>("Btn_Print")->click();
        });
        const std::string bytes = test::Read_All(pdf);
        QVERIFY(bytes.starts_with("%PDF-"));
        // The size check is a loose floor for a page that holds a table.
        QVERIFY(bytes.size() > 2000);
        std::size_t pages = 0;
        // Each find restarts one byte past the last match. The newline right after "Page" keeps
        // "/Type /Pages" from being counted.
        for (std::size_t at = 0; (at = bytes.find("/Type /Page\n", at)) != std::string::npos; ++at)
            ++pages;
        QCOMPARE(pages, std::size_t{1});
    }
};

QTEST_MAIN(Register_Map_Test)
#include "register_map.moc"
