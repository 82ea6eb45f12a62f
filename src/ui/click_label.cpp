/*
 * Emits clicked on a left-button release over the label, then lets QLabel handle the release as
 * usual.
 */
#include "ui/click_label.h"

#include <QMouseEvent>

namespace vantorel::ui {

Click_Label::Click_Label(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

void Click_Label::mouseReleaseEvent(QMouseEvent* event) {
    // Pressing inside and releasing outside the label does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace vantorel::ui
