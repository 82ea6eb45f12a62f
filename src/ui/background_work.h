#pragma once

#include <QObject>
#include <functional>
#include <thread>

namespace vantorel::ui {

// Blocking work (the network, another program) away from the GUI thread, one
// piece at a time. The work runs on a thread of its own and hands back what
// to do with its result; that runs on the GUI thread once the work has ended.
class Background_Work : public QObject {
public:
    using Then = std::function<void()>;

    explicit Background_Work(QObject* parent = nullptr);
    // Waits for work still running; what it hands back is dropped.
    ~Background_Work() override;

    // Starts work unless a piece is running; false then.
    bool Start(std::function<Then()> work);
    bool Running() const { return worker_.joinable(); }

private:
    std::thread worker_;
};

} // namespace vantorel::ui
