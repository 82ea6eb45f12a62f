#pragma once

#include <QObject>
#include <map>

class QLineEdit;

namespace vantorel::ui {

// The dot key in the octet edits of an address row: it is never inserted; it
// moves the focus to the edit's successor when that one can take the focus
// (visible and enabled), and is only swallowed otherwise.
class Octet_Dot_Keys : public QObject {
    Q_OBJECT
public:
    explicit Octet_Dot_Keys(QObject* parent) : QObject(parent) {}

    // next may be null: the dot is then only swallowed.
    void Bind(QLineEdit* edit, QLineEdit* next = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<QObject*, QLineEdit*> next_;
};

} // namespace vantorel::ui
