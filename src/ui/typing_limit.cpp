#include "ui/typing_limit.h"

#include <QLineEdit>
#include <QValidator>

namespace vantorel::ui {

namespace {

class Typing_Limit : public QValidator {
public:
    Typing_Limit(QLineEdit& edit, int max_length)
        : QValidator(&edit), edit_(edit), max_length_(max_length) {}

    State validate(QString& input, int& /*pos*/) const override {
        if (input.size() <= max_length_ || input.size() <= edit_.text().size())
            return Acceptable;
        return Invalid;
    }

private:
    QLineEdit& edit_;
    int max_length_;
};

} // namespace

void Limit_Typing(QLineEdit& edit, int max_length) {
    edit.setValidator(new Typing_Limit(edit, max_length));
}

} // namespace vantorel::ui
