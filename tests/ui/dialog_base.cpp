// The shared base of the modal windows and the recording dialog service.
#include "ui/look.h"
#include "ui/step_window.h"
#include "ui_test_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// A minimal Step_Window with two buttons, on which the base's header, button band, look and show
// logic are checked.
class TFSample : public Step_Window {
public:
    explicit TFSample(App_Context& ctx) : Step_Window(ctx, "TFSample") {
        Btn_OK = Add_Button("Btn_OK");
        Btn_Cancel = Add_Button("Btn_Cancel");
        // OK accepts and Cancel rejects, so exec returns QDialog::Accepted or QDialog::Rejected
        // according to the button clicked.
        connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
        connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The client size is set fixed at 331 by 162, and the test compares the window size
        // against exactly these numbers.
        Set_Client_Size(331, 162, Border::Fixed);
        // Set_Lang runs after both buttons exist, because it writes their texts.
        Set_Lang();
    }
    void Set_Lang() override {
        setWindowTitle(Ctx.Text(100));
        L_SW_Desc->setText(Ctx.Text(101));
        Btn_OK->setText(Ctx.Text(103));
        Btn_Cancel->setText(Ctx.Text(104));
    }
    // Shows counts calls to Form_Show, so the test can check that the show logic runs once for
    // each showing.
    int Shows = 0;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

protected:
    void Form_Show() override { ++Shows; }
};

} // namespace

class Dialog_Base_Test : public QObject {
    Q_OBJECT
private slots:
    void header_band_and_buttons() {
        test::Test_App app;
        TFSample window(app.ctx);
        QCOMPARE(window.objectName(), QStringLiteral("TFSample"));
        QCOMPARE(window.findChild<QLabel*>("L_SW_Code")->text(), QStringLiteral("SW40352"));
        QCOMPARE(window.findChild<QLabel*>("L_SW_Desc")->text(),
                 QStringLiteral("Create New Configuration"));
        // P_Title's height is checked before show, while P_Button's height is checked only after
        // show, once the band has been laid out.
        QCOMPARE(window.findChild<QWidget*>("P_Title")->height(), 69);
        QCOMPARE(window.size(), QSize(331, 162));
        window.show();
        QCOMPARE(window.findChild<QWidget*>("P_Button")->height(), 40);
        // The buttons sit at the right end of the band, in the order added.
        QVERIFY(window.Btn_OK->x() < window.Btn_Cancel->x());
        // The Cancel button's right edge lies within 40 pixels of the 331-pixel width, so the
        // buttons sit at the band's right end.
        QVERIFY(window.Btn_Cancel->geometry().right() > 331 - 40);
    }

    // Buttons, the button band and titles get their rules; every other
    // control keeps the plain style and only the palette's colours.
    void the_look_styles_buttons_band_and_titles_only() {
        test::Test_App app;
        TFSample window(app.ctx);
        auto* edit = new QLineEdit(window.Body());
        auto* title = new QLabel(QStringLiteral("Step"), window.Body());
        // The stepTitle property is what lets this label get the title rule; the plain edit beside
        // it has no such mark.
        title->setProperty("stepTitle", true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto colour = [](QWidget* w) { return w->palette().color(w->foregroundRole()); };
        const QImage button = window.Btn_OK->grab().toImage();
        // The top middle pixel of the button and its left edge at mid height are sampled, to see
        // the look's fill colour and border colour.
        QCOMPARE(button.pixelColor(button.width() / 2, 2), QColor(255, 255, 255));
        QCOMPARE(button.pixelColor(0, button.height() / 2), QColor(190, 186, 170));
        QVERIFY(window.Btn_OK->width() >= 60 && window.Btn_OK->height() >= 20);
        QCOMPARE(colour(window.Btn_OK), QColor(51, 51, 51));

        auto* desc = window.findChild<QLabel*>("L_SW_Desc");
        QVERIFY(desc->font().bold());
        QCOMPARE(colour(desc), QColor(128, 128, 128));
        QCOMPARE(window.findChild<QLabel*>("L_SW_Code")->font().pointSize(), 18);
        QVERIFY(title->font().bold());
        QCOMPARE(colour(title), QColor(128, 128, 128));

        const QImage band = window.findChild<QWidget*>("P_Button")->grab().toImage();
        QCOMPARE(band.pixelColor(band.width() / 2, 0), QColor(214, 211, 196));

        // No style-sheet state for the other controls.
        QVERIFY(!edit->style()->inherits("QStyleSheetStyle"));
        QVERIFY(!window.style()->inherits("QStyleSheetStyle"));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(248, 247, 237));
    }

    void show_logic_runs_on_every_showing_and_exec_returns_the_button() {
        test::Test_App app;
        TFSample window(app.ctx);
        // When_Modal arranges the click for the next modal window; exec blocks until that click
        // ends it.
        test::When_Modal([](QWidget& w) { w.findChild<QPushButton*>("Btn_OK")->click(); });
        QCOMPARE(window.exec(), int(QDialog::Accepted));
        test::When_Modal([](QWidget& w) { w.findChild<QPushButton*>("Btn_Cancel")->click(); });
        QCOMPARE(window.exec(), int(QDialog::Rejected));
        // Two exec calls give two showings, so Form_Show has run on each of them.
        QCOMPARE(window.Shows, 2);
    }

    // Enter on a question that guards a loss answers No, on the real boxes.
    void enter_on_a_loss_question_keeps_the_data() {
        // The real service is used here, not the recorder, so Enter reaches each box's own default
        // button.
        Dialog_Service dialogs;
        const auto press_enter = [] {
            // The zero-delay timer fires only once the box's own event loop is running, so
            // activeModalWidget finds the box.
            QTimer::singleShot(0, [] {
                if (QWidget* box = QApplication::activeModalWidget())
                    QTest::keyClick(box, Qt::Key_Return);
            });
        };
        press_enter();
        QCOMPARE(dialogs.Confirm_Loss("Write the file and lose the others?"), false);
        press_enter();
        QCOMPARE(dialogs.Yes_No_Cancel("The File already exists! Overwrite?"), Answer::No);
        press_enter();
        // On a plain Confirm, Enter gives Yes, unlike the two questions above that guard a loss.
        QCOMPARE(dialogs.Confirm("Change the language?"), true);
    }

    void recorder_answers_in_script_order_then_default() {
        Recording_Dialog_Service dialogs;
        dialogs.Script(Answer::No);
        dialogs.Script(Answer::Cancel);
        // The file name is queued apart from the answers, so it does not use up a Yes/No script
        // entry.
        dialogs.Script_Save(std::filesystem::path("/tmp/x.csv"));
        QCOMPARE(dialogs.Confirm("a"), false);
        QCOMPARE(dialogs.Yes_No_Cancel("b"), Answer::Cancel);
        // Both scripted answers are used up, so this question gets the default Yes.
        QCOMPARE(dialogs.Confirm("c"), true); // default Yes
        QCOMPARE(dialogs.Save_File_Name("t", "/f", "CSV (*.csv)", "m.csv"),
                 std::optional<std::filesystem::path>("/tmp/x.csv"));
        // The file-name queue is now empty, so the second save gives an empty optional.
        QCOMPARE(dialogs.Save_File_Name("t", "/f", "CSV (*.csv)", "m.csv"),
                 std::optional<std::filesystem::path>());
        dialogs.Error("e");
        // Six boxes are recorded: three questions, two saves and one error. Index 3 is the first
        // save, which records its suggested name "m.csv".
        QCOMPARE(dialogs.Boxes().size(), std::size_t(6));
        QCOMPARE(dialogs.Boxes()[3].File_Name, std::string("m.csv"));
        QCOMPARE(dialogs.Texts(Box_Kind::Error), std::vector<std::string>{"e"});
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Apply_Look();
    Dialog_Base_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialog_base.moc"
