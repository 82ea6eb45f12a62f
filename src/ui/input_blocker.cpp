/*
 * An application-wide event filter, installed on construction and removed on destruction, that
 * returns true for input and close events, so no widget receives them.
 */
#include "ui/input_blocker.h"

#include <QCoreApplication>
#include <QEvent>

namespace vantorel::ui {

Input_Blocker::Input_Blocker() {
    QCoreApplication::instance()->installEventFilter(this);
}

Input_Blocker::~Input_Blocker() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool Input_Blocker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Close:
        // Returning true consumes the event; paints, timers and all other types pass on to the
        // base filter.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace vantorel::ui
