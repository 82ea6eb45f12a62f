// Every caption fits its control in every shipped language: each window at its
// own size, with the program's look, measured with the control's own font and
// style (button, check box, label, list, panel title, page tab, table column
// header).
#include "every_window.h"
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFDiroruzuvFirmWare.h"
#include "ui/TFTry_Emulator.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <vector>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

const QString Shipped_Languages = QStringLiteral(VANTOREL_SOURCE_DIR "/resources/LANGUAGE");

QString Caption_Of(QWidget& w) {
    if (auto* button = qobject_cast<QAbstractButton*>(&w))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(&w))
        return label->text();
    if (auto* list = qobject_cast<QComboBox*>(&w))
        return list->currentText();
    if (auto* tabs = qobject_cast<QTabBar*>(&w))
        return tabs->tabText(0);
    return {};
}

// The width the control needs to show its whole caption, or 0 when it has
// none to check (rich text and wrapped labels lay themselves out).
int Needed_Width(QWidget& w) {
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(label->text()) || label->text().isEmpty())
            return 0;
        return label->sizeHint().width();
    }
    if (qobject_cast<QAbstractButton*>(&w) != nullptr || qobject_cast<QTabBar*>(&w) != nullptr)
        return Caption_Of(w).isEmpty() ? 0 : w.sizeHint().width();
    if (auto* list = qobject_cast<QComboBox*>(&w))
        return list->count() == 0 ? 0 : list->sizeHint().width();
    return 0;
}

// "Window/Control 'caption' needs N px, has M" for every control of the
// window, as shown now, whose caption is cut.
QStringList Cut_Captions(QWidget& window) {
    QStringList cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->isVisibleTo(&window))
            continue;
        if (auto* grid = qobject_cast<QTableView*>(w)) {
            QHeaderView* header = grid->horizontalHeader();
            for (int col = 0; col < header->count(); ++col) {
                if (!header->isSectionHidden(col) &&
                    header->sectionSizeHint(col) > header->sectionSize(col))
                    cut << QStringLiteral("%1/%2 column '%3' needs %4 px, has %5")
                               .arg(window.objectName(), w->objectName(),
                                    grid->model()->headerData(col, Qt::Horizontal).toString())
                               .arg(header->sectionSizeHint(col))
                               .arg(header->sectionSize(col));
            }
        }
        const int needed = Needed_Width(*w);
        if (needed > w->width())
            cut << QStringLiteral("%1/%2 '%3' needs %4 px, has %5")
                       .arg(window.objectName(), w->objectName(), Caption_Of(*w))
                       .arg(needed)
                       .arg(w->width());
    }
    return cut;
}

// A device that never answers: the update window's check runs until cancelled.
class Silent_Echo : public Icmp_Echo {
public:
    bool Send_Echo(const std::string&) override { return true; }
    State Poll_Reply(std::size_t&) override { return State::Waiting; }
};

QStringList Shipped_Language_Names() {
    QStringList names;
    for (const QString& file :
         QDir(Shipped_Languages).entryList({QStringLiteral("*.lng")}, QDir::Files))
        names << file.chopped(4);
    return names;
}

} // namespace

class Caption_Fit_Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Apply_Look(); }

    void every_caption_fits_in_every_shipped_language_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("points");
        const QStringList languages = Shipped_Language_Names();
        QVERIFY(languages.size() >= 5);
        // The program's own font and a desktop's large one in every language,
        // a middle one in the languages of the longest captions.
        for (const int points : {8, 10, 12})
            for (const QString& language : languages)
                if (points != 10 || language == "Deutsch" || language == "Français")
                    QTest::addRow("%s %d pt", language.toUtf8().constData(), points)
                        << language << points;
    }
    void every_caption_fits_in_every_shipped_language() {
        QFETCH(QString, language);
        QFETCH(int, points);
        const QFont look_font = QApplication::font();
        QFont font = look_font;
        font.setPointSize(points);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&look_font] { QApplication::setFont(look_font); });
        test::Every_Window every;
        Workspace& ws = every.program.Context().ws;
        ws.Language_Dir = Shipped_Languages.toStdString();
        ws.Lang_Name = language.toStdString();
        Load_Lang(ws, every.program.Context().texts);
        QCOMPARE(QString::fromStdString(ws.Lang_Name), language);
        every.program.Main_Window().Change_Language();
        every.emulator.Set_Lang();

        QStringList cut;
        for (QWidget* window : every.All())
            QVERIFY(test::Look_At_Pages(*window, [&] { cut << Cut_Captions(*window); }));
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The update window's busy bar, shown while it looks for the device,
    // takes no width from any caption, in any shipped language.
    void update_window_captions_keep_their_width_during_the_check() {
        test::Temp_Dir home;
        Recording_Dialog_Service dialogs;
        Program program(home.path(), dialogs, [] { return false; });
        Workspace& ws = program.Context().ws;
        ws.Language_Dir = Shipped_Languages.toStdString();
        ws.Last_IP = "127.0.0.9";
        TFBoot& boot = *program.Windows().FBoot;
        Silent_Echo echo;
        boot.Set_Echo(echo);
        const auto widths = [&boot] {
            QList<int> w;
            for (QWidget* control : boot.findChildren<QWidget*>())
                if (control->isVisible() && !Caption_Of(*control).isEmpty())
                    w << control->width();
            return w;
        };
        for (const QString& language : Shipped_Language_Names()) {
            ws.Lang_Name = language.toStdString();
            Load_Lang(ws, program.Context().texts);
            program.Main_Window().Change_Language();
            boot.Form_Type = 1;
            boot.show();
            QVERIFY(QTest::qWaitForWindowExposed(&boot));
            const QList<int> before = widths();
            QList<int> during;
            QStringList cut;
            bool bar_shown = false;
            QTimer::singleShot(50, &boot, [&] {
                bar_shown = boot.findChild<QProgressBar*>("PB_Check")->isVisible();
                during = widths();
                cut = Cut_Captions(boot);
                boot.reject();
            });
            boot.findChild<QPushButton*>("Btn_Update")->click();
            QVERIFY(QTest::qWaitFor([&boot] { return !boot.Busy(); }, 30000));
            QVERIFY2(bar_shown, qPrintable(language));
            QCOMPARE(during, before);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        }
    }
};

int main(int argc, char** argv) {
    // A screen of 1920 x 1080 pixels, which has room for the windows at the
    // larger fonts.
    test::Temp_Dir config;
    const auto file =
        config.Write("screen.json", R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 1920,
                          "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + file.string().c_str());
    QApplication app(argc, argv);
    Caption_Fit_Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "caption_fit.moc"
