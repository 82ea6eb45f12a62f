#include "ui/step_window.h"

#include "ui/wheel_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

constexpr int Title_Height = 69;
constexpr int Button_Band_Height = 40;

} // namespace

Step_Window::Step_Window(App_Context& ctx, const char* class_name, QWidget* parent)
    : QDialog(parent), Ctx(ctx), P_Title(new QFrame(this)), L_SW_Code(new QLabel(P_Title)),
      L_SW_Desc(new QLabel(P_Title)), P_Button(new QFrame(this)), body_(new QWidget(this)),
      buttons_(new QHBoxLayout(P_Button)) {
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

    P_Button->setObjectName(QStringLiteral("P_Button"));
    P_Button->setFixedHeight(Button_Band_Height);
    buttons_->setContentsMargins(8, 6, 8, 6);
    buttons_->addStretch(1);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(P_Title);
    frame->addWidget(body_, 1);
    frame->addWidget(P_Button);
}

QPushButton* Step_Window::Add_Button(const char* name) {
    auto* button = new QPushButton(P_Button);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    buttons_->addWidget(button);
    return button;
}

void Step_Window::Set_Client_Size(int width, int height, Border border) {
    if (border == Border::Fixed) {
        setFixedSize(width, height);
    } else {
        // No explicit minimum: the layout's own keeps the controls from
        // overlapping when the user shrinks the window.
        resize(width, height);
    }
}

void Step_Window::showEvent(QShowEvent* event) {
    Form_Show();
    Guard_Wheel(*this);
    Centre_On_Screen(*this);
    QDialog::showEvent(event);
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
