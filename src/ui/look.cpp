#include "ui/look.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QLayout>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

// The icons and pictures are compiled into the static UI library, whose
// resource initialiser the linker would otherwise drop.
static void Init_Resources() {
    Q_INIT_RESOURCE(resources);
}

namespace vantorel::ui {

namespace {

const QColor Background(248, 247, 237);
constexpr int Look_Points = 8;
// Without the look (a test of a window alone) the windows keep their sizes.
bool look_applied = false;
const QColor Text_Colour(51, 51, 51);
const QColor Disabled_Text(160, 160, 160);

// The rules of the widgets the look styles beyond the palette: buttons, the
// button band and a few titles. Window backgrounds and greyed captions come
// from the palette.
QString Sheet_Of(const QWidget& widget) {
    // The default button (Enter) has a blue edge, the focused one a wide blue
    // edge, from the first showing on; the padding keeps the caption in place.
    if (qobject_cast<const QPushButton*>(&widget) != nullptr)
        return QStringLiteral(
            "QPushButton { background-color: rgb(255, 255, 255); color: rgb(51, 51, 51);"
            " border: 1px solid rgb(190, 186, 170); border-radius: 3px; padding: 3px 12px;"
            " min-width: 60px; min-height: 20px; }"
            "QPushButton:default { border-color: rgb(38, 99, 160);"
            " background-color: rgb(232, 241, 250); }"
            "QPushButton:hover { border-color: rgb(255, 128, 0); }"
            "QPushButton:focus { border: 2px solid rgb(38, 99, 160); padding: 2px 11px; }"
            "QPushButton:pressed { background-color: rgb(255, 128, 0); color: rgb(255, 255, 255); }"
            "QPushButton:disabled { color: rgb(160, 160, 160); border-color: rgb(214, 211, 196);"
            " background-color: rgb(248, 247, 237); }"
            "QPushButton[step=\"true\"] { text-align: left; padding-left: 6px; }"
            "QPushButton[step=\"true\"]:focus { padding-left: 5px; }"
            "QPushButton[picture=\"true\"] { padding: 0px; min-width: 0px; }");
    // A dark thumb on a light groove: the toolkit's own thumb is lighter than
    // its groove, and on this background the groove passed for the thumb.
    if (qobject_cast<const QScrollBar*>(&widget) != nullptr)
        return QStringLiteral(
            "QScrollBar { background: rgb(232, 230, 220); border: none; margin: 0px; }"
            "QScrollBar:vertical { width: 14px; }"
            "QScrollBar:horizontal { height: 14px; }"
            "QScrollBar::handle { background: rgb(140, 136, 122); border-radius: 4px;"
            " margin: 2px; }"
            "QScrollBar::handle:hover, QScrollBar::handle:pressed {"
            " background: rgb(90, 88, 80); }"
            "QScrollBar::handle:vertical { min-height: 24px; }"
            "QScrollBar::handle:horizontal { min-width: 24px; }"
            "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none;"
            " background: none; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    // The greys and the orange of the captions are dark enough for 4.5 : 1
    // on the background.
    static const QString grey_bold =
        QStringLiteral("QLabel { color: rgb(110, 110, 110); font-weight: bold; }");
    if (widget.property("stepTitle").toBool())
        return grey_bold;
    static const QHash<QString, QString> named = {
        {QStringLiteral("L_SW_Code"),
         QStringLiteral("QLabel { color: rgb(110, 110, 110); font-size: 18pt; }")},
        {QStringLiteral("L_SW_Desc"), grey_bold},
        {QStringLiteral("L_Tarvex"),
         QStringLiteral("QLabel { color: rgb(180, 80, 0); font-weight: bold; font-size: 11pt; }")},
        // Only the band itself: its controls get their own rules.
        {QStringLiteral("P_Button"),
         QStringLiteral("QFrame#P_Button { border-top: 1px solid rgb(214, 211, 196); }")},
    };
    return named.value(widget.objectName());
}

// Gives each widget the rules that select it when it is first polished. A
// sheet set on the application would make Qt keep style-sheet state for every
// widget of every window, opened or not. A widget's own sheet is parsed for it
// alone, hence only its rules. Set here rather than on the Polish event, the
// sheet's style polishes the widget once, not twice.
class Look_Style final : public QProxyStyle {
public:
    using QProxyStyle::polish;

    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        // The focus frame shows from the start, not only after the first Tab.
        if (widget->isWindow())
            widget->setAttribute(Qt::WA_KeyboardFocusChange);
        // The sheet's style polishes through this one: its own sheet is set by then.
        if (widget->styleSheet().isEmpty())
            if (const QString sheet = Sheet_Of(*widget); !sheet.isEmpty())
                widget->setStyleSheet(sheet);
    }
};

QPalette Look_Palette() {
    // Every role in every group: a role left out would come from the desktop
    // theme, and a dark theme's colours would mix with ours.
    const QColor white(255, 255, 255);
    const QColor button(242, 240, 230);
    const struct {
        QPalette::ColorRole role;
        QColor colour;
    } roles[] = {
        {QPalette::Window, Background},
        {QPalette::WindowText, Text_Colour},
        {QPalette::Base, white},
        {QPalette::AlternateBase, QColor(246, 244, 236)},
        {QPalette::Text, Text_Colour},
        {QPalette::PlaceholderText, QColor(128, 128, 128)},
        {QPalette::Button, button},
        {QPalette::ButtonText, Text_Colour},
        {QPalette::BrightText, white},
        {QPalette::Light, white},
        {QPalette::Midlight, QColor(250, 249, 244)},
        {QPalette::Mid, QColor(190, 186, 170)},
        {QPalette::Dark, QColor(160, 156, 140)},
        {QPalette::Shadow, QColor(110, 108, 100)},
        {QPalette::Highlight, QColor(38, 99, 160)},
        {QPalette::HighlightedText, white},
        {QPalette::Link, QColor(0, 80, 170)},
        {QPalette::LinkVisited, QColor(110, 40, 150)},
        {QPalette::ToolTipBase, QColor(255, 255, 225)},
        {QPalette::ToolTipText, QColor(0, 0, 0)},
    };
    QPalette palette;
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour);
    // A disabled control shows a greyed caption.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, Disabled_Text);
    palette.setColor(QPalette::Disabled, QPalette::Base, Background);
    return palette;
}

} // namespace

void Apply_Look() {
    Init_Resources();
    QApplication::setStyle(new Look_Style);
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(Look_Points);
    QApplication::setFont(font);
    look_applied = true;

    const QPalette palette = Look_Palette();
    QApplication::setPalette(palette);
    // A desktop theme gives some widget kinds palettes of their own, which
    // win over the application's: ours replaces them.
    for (const char* kind : {"QAbstractButton",
                             "QToolButton",
                             "QCheckBox",
                             "QRadioButton",
                             "QHeaderView",
                             "QAbstractItemView",
                             "QMessageBoxLabel",
                             "QTabBar",
                             "QLabel",
                             "QGroupBox",
                             "QMenu",
                             "QMenuBar",
                             "QTextEdit",
                             "QTextControl",
                             "QLineEdit",
                             "QComboBox",
                             "QAbstractSpinBox",
                             "QPlainTextEdit",
                             "QScrollBar",
                             "QProgressBar",
                             "QTipLabel"})
        QApplication::setPalette(palette, kind);
}

qreal Font_Scale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!look_applied || screen == nullptr)
        return 1.0;
    return std::max<qreal>(1.0, QApplication::font().pointSizeF() * screen->logicalDotsPerInchY() /
                                    (Look_Points * 96.0));
}

int Scaled(int pixels) {
    return qRound(pixels * Font_Scale());
}

void Scale_Placed(QWidget& container) {
    const qreal f = Font_Scale();
    if (f <= 1.0)
        return;
    const auto scaled = [f](QRect r) {
        return QRect(qRound(r.x() * f), qRound(r.y() * f), qRound(r.width() * f),
                     qRound(r.height() * f));
    };
    const QLayout* layout = container.layout();
    for (QWidget* w : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || (layout != nullptr && layout->indexOf(w) >= 0))
            continue;
        const QRect place = scaled(w->geometry());
        // A control held at its size (the style may have lowered its minimum).
        if (w->maximumWidth() < QWIDGETSIZE_MAX)
            w->setMaximumWidth(place.width());
        if (w->maximumHeight() < QWIDGETSIZE_MAX)
            w->setMaximumHeight(place.height());
        w->setGeometry(place);
    }
    if (container.minimumSize() == container.maximumSize() && !container.minimumSize().isEmpty())
        container.setFixedSize(scaled(container.rect()).size());
}

} // namespace vantorel::ui
