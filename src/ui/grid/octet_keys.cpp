/*
 * Bind maps each line edit to its successor and installs this filter; the filter turns a typed dot
 * into a focus move.
 */
#include "ui/grid/octet_keys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vantorel::ui {

void Octet_Dot_Keys::Bind(QLineEdit* edit, QLineEdit* next) {
    // A rebound edit only gets its successor replaced; the filter is installed on the first
    // binding alone.
    if (next_.insert_or_assign(edit, next).second)
        edit->installEventFilter(this);
}

bool Octet_Dot_Keys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text() != ".")
        return false;
    const auto found = next_.find(watched);
    if (found == next_.end())
        return false;
    QLineEdit* next = found->second;
    if (next != nullptr && next->isVisible() && next->isEnabled())
        next->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace vantorel::ui
