/*
 * Runs the blocking check_ through Background_Work. The continuation it returns emits Finished
 * with the answer.
 */
#include "ui/version_checker.h"

namespace vantorel::ui {

Version_Checker::Version_Checker(Version_Check check, QObject* parent)
    : QObject(parent), check_(std::move(check)) {}

void Version_Checker::Start() {
    work_.Start([this]() -> Background_Work::Then {
        const bool newer = check_();
        return [this, newer] { emit Finished(newer); };
    });
}

bool Version_Checker::Running() const {
    return work_.Running();
}

} // namespace vantorel::ui
