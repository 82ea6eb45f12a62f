#pragma once

#include "ui/background_work.h"

#include <QObject>
#include <functional>

namespace vantorel::ui {

// Asks the maker's version service; true when a newer version exists. It
// blocks until the answer, so it runs on a worker thread.
using Version_Check = std::function<bool()>;

// Runs the version check away from the GUI thread, one at a time, and
// reports the answer on the GUI thread with Finished.
class Version_Checker : public QObject {
    Q_OBJECT
public:
    // Destroying it waits for a check still running: its answer is dropped.
    explicit Version_Checker(Version_Check check, QObject* parent = nullptr);

    // Starts a check unless one is running.
    void Start();
    bool Running() const;

signals:
    void Finished(bool newer);

private:
    Version_Check check_;
    Background_Work work_; // last: destroyed, and so waited for, first
};

} // namespace vantorel::ui
