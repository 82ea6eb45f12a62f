/*
 * Runs one job on a worker thread, one job at a time, and hands its returned Then back to the
 * owning object's thread through the event queue.
 */
#include "ui/background_work.h"

#include <QMetaObject>

namespace vantorel::ui {

Background_Work::Background_Work(QObject* parent) : QObject(parent) {}

Background_Work::~Background_Work() {
    if (worker_.joinable())
        worker_.join();
}

bool Background_Work::Start(std::function<Then()> work) {
    // Refused while a worker is still joinable, meaning one is running or its result has not yet
    // been delivered.
    if (worker_.joinable())
        return false;
    worker_ = std::thread([this, work = std::move(work)] {
        Then then = work();
        // Queued to this object: dropped when it is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, then = std::move(then)] {
                // Joined on the owner's thread before then runs, so a new Start from inside then
                // is accepted.
                worker_.join();
                then();
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace vantorel::ui
