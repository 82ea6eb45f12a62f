#include "ui/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace vantorel::ui {

namespace {

class Wheel_Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->hasFocus())
            return false;
        // Handled here but not accepted: Qt passes the wheel on to the parent.
        event->ignore();
        return true;
    }
};

QObject& Filter() {
    static auto* filter = new Wheel_Filter(qApp);
    return *filter;
}

template <class Control> void Guard(QWidget& window) {
    for (Control* control : window.findChildren<Control*>()) {
        // The wheel must not give the focus either, or the next turn changes the value.
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(&Filter());
    }
}

} // namespace

void Guard_Wheel(QWidget& window) {
    Guard<QComboBox>(window);
    Guard<QAbstractSpinBox>(window);
}

} // namespace vantorel::ui
