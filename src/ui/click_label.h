#pragma once

#include <QLabel>

namespace vantorel::ui {

// A label that answers a mouse click, shown with a hand cursor.
class Click_Label : public QLabel {
    Q_OBJECT
public:
    explicit Click_Label(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace vantorel::ui
