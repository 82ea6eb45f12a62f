#include "ui/typing_limit.h"

#include <QLineEdit>
#include <QValidator>

namespace vantorel::ui {

namespace {

class Typing_Limit : public QValidator {
public:
    Typing_Limit(QLineEdit& edit, int max_length)
        : QValidator(&edit), max_length_(max_length), shown_length_(edit.text().size()) {
        // The edit validates its new text before it reports the change, so
        // this still holds the length before the edit.
        connect(&edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { shown_length_ = text.size(); });
    }

    State validate(QString& input, int& /*pos*/) const override {
        if (input.size() <= max_length_ || input.size() <= shown_length_)
            return Acceptable;
        return Invalid;
    }

private:
    qsizetype max_length_;
    qsizetype shown_length_;
};

} // namespace

void Limit_Typing(QLineEdit& edit, int max_length) {
    edit.setValidator(new Typing_Limit(edit, max_length));
}

} // namespace vantorel::ui
