/*
 * Keyboard helpers for push buttons: Press clicks a button as a user would, Bind_Key routes a
 * window shortcut to Press, and one shared filter makes Enter act like Space on a focused button.
 */
#include "ui/keyboard.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace vantorel::ui {

namespace {

// Keypad Enter counts as Enter, since only the keypad modifier is masked out; Ctrl+Return or
// Shift+Enter do not.
bool Is_Enter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// One filter for every button of the program.
class Enter_Filter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (button == nullptr || !Is_Enter(*key))
            return false;
        if (type == QEvent::KeyPress) {
            // Auto-repeats are consumed without effect, so a held key clicks once, on release.
            if (!key->isAutoRepeat())
                button->setDown(true);
        } else if (!key->isAutoRepeat() && button->isDown()) {
            // The click runs after the key is up, so that a window it opens
            // gets the keys that follow.
            button->setDown(false);
            button->click();
        }
        return true;
    }
};

} // namespace

void Press(QPushButton& button) {
    if (!button.isVisible() || !button.isEnabled())
        return;
    button.setFocus(Qt::ShortcutFocusReason);
    button.click();
}

void Bind_Key(QPushButton& button, const QKeySequence& key) {
    auto* shortcut = new QShortcut(key, button.window());
    QObject::connect(shortcut, &QShortcut::activated, &button, [&button] { Press(button); });
}

void Enter_Presses_Buttons(QWidget& window) {
    static auto* const filter = new Enter_Filter;
    // findChildren also reaches buttons of child windows; those are left to their own window's
    // call.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->window() == &window)
            button->installEventFilter(filter);
}

} // namespace vantorel::ui
