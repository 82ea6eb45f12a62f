#include "ui/step_window.h"

#include "ui/keyboard.h"
#include "ui/look.h"
#include "ui/wheel_guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

constexpr int Title_Height = 69;
constexpr int Button_Band_Height = 40;

} // namespace

Step_Window::Step_Window(App_Context& ctx, const char* class_name, QWidget* parent)
    : QDialog(parent), Ctx(ctx), P_Title(new QFrame(this)), L_SW_Code(new QLabel(P_Title)),
      L_SW_Desc(new QLabel(P_Title)), P_Button(new QFrame(this)), scroll_(new QScrollArea(this)),
      body_(new QWidget), buttons_(new QHBoxLayout(P_Button)) {
    setObjectName(QString::fromLatin1(class_name));
    setModal(true);

    P_Title->setObjectName(QStringLiteral("P_Title"));
    P_Title->setFixedHeight(Title_Height);
    L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
    L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
    L_SW_Code->setText(To_Q(Ctx.ws.SW_Code));
    auto* title = new QVBoxLayout(P_Title);
    title->setContentsMargins(16, 4, 16, 6);
    title->setSpacing(0);
    title->addWidget(L_SW_Code);
    title->addWidget(L_SW_Desc);

    body_->setObjectName(QStringLiteral("P_Body"));
    // The body scrolls only when the window had to be made smaller than it
    // (a screen smaller than the window); otherwise it fills the area.
    scroll_->setObjectName(QStringLiteral("P_Body_Scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(body_);
    scroll_->viewport()->setAutoFillBackground(false);
    body_->setAutoFillBackground(false);

    P_Button->setObjectName(QStringLiteral("P_Button"));
    P_Button->setFixedHeight(Button_Band_Height);
    buttons_->setContentsMargins(8, 6, 8, 6);
    buttons_->addStretch(1);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(P_Title);
    frame->addWidget(scroll_, 1);
    frame->addWidget(P_Button);

    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { Focus_Changed(now); });
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (QPushButton* ok = Own_Button("Btn_OK"))
                Press(*ok);
        });
    }
}

QPushButton* Step_Window::Own_Button(const char* name) const {
    for (QPushButton* button : findChildren<QPushButton*>(QString::fromLatin1(name)))
        if (button->window() == this)
            return button;
    return nullptr;
}

// Keeps the control the user worked in last, a table for its cell editor,
// and scrolls a control that gets the focus into view.
void Step_Window::Focus_Changed(QWidget* now) {
    if (now == nullptr || now->window() != this || !body_->isAncestorOf(now))
        return;
    QWidget* input = now;
    for (QWidget* w = now->parentWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            input = view;
        else if (auto* area = qobject_cast<QScrollArea*>(w))
            area->ensureWidgetVisible(input, 8, 8);
    }
    if (qobject_cast<QPushButton*>(input) == nullptr)
        last_input_ = input;
}

// OK that did not close the window (an error, or No to its question) hands
// the focus back to where the user was: Enter there must not close it.
void Step_Window::Back_To_Input() {
    if (isVisible() && last_input_ != nullptr && last_input_->isVisible() &&
        last_input_->isEnabled())
        last_input_->setFocus(Qt::OtherFocusReason);
}

void Step_Window::Set_Default_Button(QPushButton* button) {
    button->setDefault(true);
}

QPushButton* Step_Window::Add_Button(const char* name) {
    auto* button = new QPushButton(P_Button);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    buttons_->addWidget(button);
    return button;
}

void Step_Window::Set_Client_Size(int width, int height, Border border) {
    width = Scaled(width);
    height = Scaled(height);
    if (border == Border::Fixed) {
        setFixedSize(width, height);
    } else {
        // No explicit minimum: the layout's own keeps the controls from
        // overlapping when the user shrinks the window.
        resize(width, height);
    }
}

void Step_Window::showEvent(QShowEvent* event) {
    // After the window's own handlers of OK, which the constructor connected.
    if (QPushButton* ok = Own_Button("Btn_OK"); ok != nullptr && !ok_followed_) {
        connect(ok, &QPushButton::clicked, this, &Step_Window::Back_To_Input);
        ok_followed_ = true;
    }
    last_input_ = nullptr;
    Form_Show();
    Guard_Wheel(*this);
    Enter_Presses_Buttons(*this);
    // Enter in a field presses the window's default button or nothing, not
    // the first button the dialog finds (a "..." beside the field).
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->window() == this && !button->isDefault())
            button->setAutoDefault(false);
    // Once shown: a control its layout has yet to show cannot take the focus.
    QMetaObject::invokeMethod(this, &Step_Window::Focus_First_Input, Qt::QueuedConnection);
    Fit_To_Screen(*this, *body_);
    Centre_On_Screen(*this);
    QDialog::showEvent(event);
}

// Every showing starts at the window's first input (a page's, not the page
// tabs), unless its show logic chose one.
void Step_Window::Focus_First_Input() {
    // Neither the page tabs, the titles that fold a panel nor a scrolling
    // frame are inputs.
    const auto is_input = [this](const QWidget* w) {
        return body_->isAncestorOf(w) && qobject_cast<const QTabBar*>(w) == nullptr &&
               qobject_cast<const QToolButton*>(w) == nullptr &&
               qobject_cast<const QScrollArea*>(w) == nullptr;
    };
    if (QWidget* focus = focusWidget(); focus != nullptr && is_input(focus))
        return;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        // A control that hands its focus on (a page control to its tabs)
        // is passed over: the first input is further on.
        if (is_input(w) && w->focusProxy() == nullptr && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisible()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

namespace {

// The largest client size of window on its screen; empty without a screen.
QSize Screen_Limit(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return {};
    // Before its first showing a window has no frame yet: leave room for a
    // usual title bar and border.
    QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                   window.geometry().top() - window.frameGeometry().top(),
                   window.frameGeometry().right() - window.geometry().right(),
                   window.frameGeometry().bottom() - window.geometry().bottom());
    if (frame.isNull())
        frame = QMargins(4, 32, 4, 4);
    return screen->availableGeometry().size().shrunkBy(frame);
}

class Screen_Keeper final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window != nullptr && window->isWindow() &&
            (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
            const QSize limit = Screen_Limit(*window);
            if (limit.isValid() &&
                (window->width() > limit.width() || window->height() > limit.height())) {
                // Its own layout's minimum would keep it larger.
                window->setMinimumSize(window->minimumSize().boundedTo(limit));
                window->resize(window->size().boundedTo(limit));
            }
            Move_Inside_Screen(*window);
        }
        return false;
    }

private:
    static void Move_Inside_Screen(QWidget& window) {
        const QScreen* screen = window.screen();
        if (screen == nullptr)
            return;
        const QRect available = screen->availableGeometry();
        QRect frame = window.frameGeometry();
        if (frame.right() > available.right())
            frame.moveRight(available.right());
        if (frame.bottom() > available.bottom())
            frame.moveBottom(available.bottom());
        if (frame.left() < available.left())
            frame.moveLeft(available.left());
        if (frame.top() < available.top())
            frame.moveTop(available.top());
        if (frame.topLeft() != window.frameGeometry().topLeft())
            window.move(frame.topLeft());
    }
};

} // namespace

void Keep_On_Screen(QWidget& window) {
    window.installEventFilter(new Screen_Keeper(&window));
}

void Fit_To_Screen(QWidget& window, QWidget& content) {
    const QSize limit = Screen_Limit(window);
    if (!limit.isValid())
        return;
    const QSize wanted = window.size().expandedTo(window.minimumSize());
    if (wanted.width() <= limit.width() && wanted.height() <= limit.height())
        return;
    // The content keeps the size it was laid out for and scrolls; a content
    // placed without a layout, and a page of it so placed, keep the room of
    // their controls.
    const auto keep_room = [](QWidget& placed) {
        const QRect used = placed.childrenRect();
        placed.setMinimumSize(
            placed.minimumSize().expandedTo(QSize(used.right() + 1, used.bottom() + 1)));
    };
    if (content.layout() == nullptr)
        keep_room(content);
    for (QWidget* page : content.findChildren<QWidget*>())
        if (page->metaObject() == &QWidget::staticMetaObject && page->layout() == nullptr &&
            page->parentWidget() != nullptr && page->parentWidget()->inherits("QStackedWidget"))
            keep_room(*page);
    window.setMinimumSize(window.minimumSize().boundedTo(limit));
    window.setMaximumSize(window.maximumSize().expandedTo(window.minimumSize()));
    window.resize(wanted.boundedTo(limit));
}

void Centre_On_Screen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(available.center());
    // A window taller than the screen keeps its title bar on it.
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    window.move(frame.topLeft());
}

} // namespace vantorel::ui
