#include "ui/version_checker.h"

#include <QMetaObject>

namespace vantorel::ui {

Version_Checker::Version_Checker(Version_Check check, QObject* parent)
    : QObject(parent), check_(std::move(check)) {}

Version_Checker::~Version_Checker() {
    if (worker_.joinable())
        worker_.join();
}

void Version_Checker::Start() {
    if (worker_.joinable())
        return;
    worker_ = std::thread([this] {
        const bool newer = check_();
        // Queued to this object: dropped when it is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, newer] {
                worker_.join();
                emit Finished(newer);
            },
            Qt::QueuedConnection);
    });
}

} // namespace vantorel::ui
