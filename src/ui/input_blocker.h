#pragma once

#include <QObject>

namespace vantorel::ui {

// While it lives, the program's windows repaint but take no input: mouse,
// keyboard, wheel, touch and close requests are dropped, not queued.
class Input_Blocker : public QObject {
public:
    Input_Blocker();
    ~Input_Blocker() override;
    Input_Blocker(const Input_Blocker&) = delete;
    Input_Blocker& operator=(const Input_Blocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantorel::ui
