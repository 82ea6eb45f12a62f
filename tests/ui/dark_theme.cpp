// Under a dark desktop theme every window stays readable: the theme's
// palettes (the application's and the ones it gives single widget kinds) are
// set before the look, as the platform theme does, and the text of each
// input, caption, header and cell, and each tick, must contrast with what
// lies under it by at least 4.5 : 1, measured on the rendered pixels.
#include "every_window.h"
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFTry_Emulator.h"
#include "ui/grid/grid_view.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// Turns a colour into relative luminance. Each 0 to 255 channel is linearised, then weighted
// 0.2126, 0.7152 and 0.0722 (summing to 1), so white gives 1 and black gives 0.
double Luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The lighter luminance over the darker, each plus 0.05, so the argument order does not matter.
// The result runs from 1 to 21, e.g. white on black gives 1.05 / 0.05 = 21.
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of what show(true) draws over what lies there with
// show(false): the strongest of the pixels that change. 0 when nothing is
// drawn.
double Drawn_Contrast(QWidget& w, const std::function<void(bool)>& show) {
    // Only pixels that differ between the two grabs count, so unchanged background cannot dilute
    // the result. The best pixel decides, so faint antialiased edges do not lower it. The widget
    // is left in the show(true) state.
    show(false);
    const QImage under = w.grab().toImage();
    show(true);
    const QImage over = w.grab().toImage();
    double best = 0;
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x)
            if (over.pixel(x, y) != under.pixel(x, y))
                best = std::max(best, Contrast(over.pixel(x, y), under.pixel(x, y)));
    return best;
}

// A caption of words, not a lone separator such as the dots of an address.
bool Is_Words(const QString& text) {
    // Needs at least two letters or digits: "." counts 0 and is skipped, "IP" counts 2 and is
    // checked.
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }) >=
           2;
}

// A text for controls that show none now.
QString Or_Sample(const QString& text) {
    // An empty control would draw nothing and score 0, so it gets a sample text to draw.
    return text.isEmpty() ? QStringLiteral("Wg80") : text;
}

class Checker {
public:
    explicit Checker(QWidget& window) : window_(window) {}

    // The first matching branch decides each widget. The edit inside a combo box is skipped
    // because the combo's own check covers the same text. Combos need an entry, titles need text,
    // and labels need words.
    void Check_Visible_Controls() {
        for (QWidget* w : window_.findChildren<QWidget*>()) {
            // A greyed control needs no contrast: it takes no input.
            if (w->window() != &window_ || !w->isVisible() || !w->isEnabled())
                continue;
            if (auto* grid = qobject_cast<Grid_View*>(w))
                Check_Grid(*grid);
            else if (auto* edit = qobject_cast<QLineEdit*>(w);
                     edit && !edit->parent()->inherits("QComboBox"))
                Check(*w, "edit", [edit, text = Or_Sample(edit->text())](bool on) {
                    edit->setText(on ? text : QString());
                });
            else if (auto* rich = qobject_cast<QPlainTextEdit*>(w))
                Check(*w, "rich edit", [rich, text = Or_Sample(rich->toPlainText())](bool on) {
                    rich->setPlainText(on ? text : QString());
                });
            else if (auto* list = qobject_cast<QComboBox*>(w); list && list->count() > 0)
                Check(*w, "list", [list, index = std::max(0, list->currentIndex())](bool on) {
                    list->setCurrentIndex(on ? index : -1);
                });
            else if (auto* box = qobject_cast<QCheckBox*>(w))
                Check_Box(*box);
            else if (auto* title = qobject_cast<QToolButton*>(w); title && !title->text().isEmpty())
                Check(*w, "panel title", [title, text = title->text()](bool on) {
                    title->setText(on ? text : QString());
                });
            else if (auto* label = qobject_cast<QLabel*>(w); label && Is_Words(label->text()))
                Check(*w, "label", [label, text = label->text()](bool on) {
                    label->setText(on ? text : QString());
                });
            else if (auto* names = qobject_cast<QListWidget*>(w))
                Check_List(*names);
        }
    }

    QStringList Faults() const { return faults_; }

private:
    void Check(QWidget& w, const char* kind, const std::function<void(bool)>& show) {
        const double contrast = Drawn_Contrast(w, show);
        // Each fault reads "window/control (kind): ratio : 1" with two decimals.
        if (contrast < 4.5)
            faults_ << QStringLiteral("%1/%2 (%3): %4 : 1")
                           .arg(window_.objectName(), w.objectName(), QLatin1String(kind))
                           .arg(contrast, 0, 'f', 2);
    }

    // The caption is measured with and without its text. The tick is measured checked against
    // unchecked, and the first state is restored afterwards.
    void Check_Box(QCheckBox& box) {
        if (!box.text().isEmpty())
            Check(box, "check box caption",
                  [&box, text = box.text()](bool on) { box.setText(on ? text : QString()); });
        const bool was = box.isChecked();
        Check(box, "tick", [&box](bool on) { box.setChecked(on); });
        box.setChecked(was);
    }

    void Check_List(QListWidget& list) {
        // An empty list gets a sample entry, and its items are laid out at once so the row is
        // painted when the viewport is grabbed.
        if (list.count() == 0) {
            list.addItem(QStringLiteral("Ship1"));
            list.doItemsLayout();
        }
        QListWidgetItem* item = list.item(0);
        Check(*list.viewport(), "list entry",
              [item, text = item->text()](bool on) { item->setText(on ? text : QString()); });
    }

    // Table row 0 holds the headers, and table row 1 is model row 0. Table column c is view column
    // c - 1, so table column 0 is never checked.
    void Check_Grid(Grid_View& grid) {
        Grid_Table& table = grid.Table();
        for (int col = 1; col < table.Col_Count(); ++col) {
            // The columns shown whole.
            const int left = grid.columnViewportPosition(col - 1);
            // Columns hidden, scrolled off on the left or cut at the right edge are skipped, since
            // the grab shows only what is in the viewport.
            if (grid.isColumnHidden(col - 1) || left < 0 ||
                left + grid.columnWidth(col - 1) > grid.viewport()->width())
                continue;
            const std::string header = table.Text(0, col);
            // An empty or single-space header draws nothing to measure.
            if (!header.empty() && header != " ")
                Check(*grid.horizontalHeader()->viewport(), "column header",
                      [&grid, &table, col, header](bool on) {
                          table.Set_Text(0, col, on ? header : std::string());
                          grid.Refresh();
                      });
            if (grid.Model().Is_Check_Cell(1, col)) {
                const bool was =
                    grid.Model().index(0, col - 1).data(Qt::CheckStateRole) == Qt::Checked;
                Check(*grid.viewport(), "check cell", [&grid, col](bool on) {
                    grid.Model().setData(grid.Model().index(0, col - 1),
                                         on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                });
                // Puts the first check state back so the next column and later checks see the grid
                // as it was.
                grid.Model().setData(grid.Model().index(0, col - 1),
                                     was ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            } else {
                const std::string cell = table.Text(1, col);
                Check(*grid.viewport(), "cell", [&grid, &table, col, cell](bool on) {
                    table.Set_Text(1, col, on ? (cell.empty() ? "Wg80" : cell) : std::string());
                    grid.Refresh();
                });
                table.Set_Text(1, col, cell);
            }
        }
        // Redraws with every restored text, since the last Set_Text was made without a refresh.
        grid.Refresh();
    }

    QWidget& window_;
    QStringList faults_;
};

// What a dark desktop theme sets: the application's palette and the ones of
// single widget kinds.
void Apply_Dark_Theme() {
    QPalette dark;
    // Light text on a near-black base gives roughly 14 : 1 by Contrast, so a fault points to
    // colours the look replaces.
    const QColor window(46, 46, 46), base(30, 30, 30), text(238, 238, 236);
    for (auto [role, colour] : {std::pair{QPalette::Window, window},
                                {QPalette::WindowText, text},
                                {QPalette::Base, base},
                                {QPalette::AlternateBase, window},
                                {QPalette::Text, text},
                                {QPalette::Button, QColor(60, 60, 60)},
                                {QPalette::ButtonText, text},
                                {QPalette::Light, QColor(80, 80, 80)},
                                {QPalette::Midlight, QColor(70, 70, 70)},
                                {QPalette::Mid, QColor(40, 40, 40)},
                                {QPalette::Dark, QColor(20, 20, 20)},
                                {QPalette::Shadow, QColor(0, 0, 0)},
                                {QPalette::Highlight, QColor(21, 83, 158)},
                                {QPalette::HighlightedText, QColor(255, 255, 255)}})
        dark.setColor(role, colour);
    QApplication::setPalette(dark);
    // Widgets of these classes take their class palette over the application one. The look must
    // therefore win over both for the check to pass.
    for (const char* kind :
         {"QAbstractButton", "QCheckBox", "QHeaderView", "QAbstractItemView", "QLabel", "QLineEdit",
          "QComboBox", "QTabBar", "QToolButton", "QTextEdit", "QPlainTextEdit", "QMenu"})
        QApplication::setPalette(dark, kind);
}

} // namespace

class Dark_Theme_Test : public QObject {
    Q_OBJECT

private slots:
    // The theme goes first, as on a desktop where it is in place before the program sets its look.
    void initTestCase() {
        Apply_Dark_Theme();
        Apply_Look();
    }

    void every_window_is_readable_under_a_dark_theme() {
        test::Every_Window every;
        QStringList faults;
        for (QWidget* window : every.All()) {
            // Look_At_Pages runs the checker on each page a window shows. A fresh Checker per page
            // keeps faults from piling up across pages.
            QVERIFY(test::Look_At_Pages(*window, [&] {
                Checker checker(*window);
                checker.Check_Visible_Controls();
                faults << checker.Faults();
            }));
        }
        // Controls seen on several pages report the same fault more than once.
        faults.removeDuplicates();
        // Every fault is also logged, apart from the failure message.
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(Dark_Theme_Test)
#include "dark_theme.moc"
