#pragma once

// The whole program's windows for the tests that look at each of them: the
// program's own, and the emulator window, which the update window creates at
// its first use.

#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFTry_Emulator.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <vector>

namespace vantorel::test {

struct Every_Window {
    Temp_Dir home;
    ui::Recording_Dialog_Service dialogs;
    ui::Program program{home.path(), dialogs, [] { return false; }};
    ui::TFTry_Emulator emulator{program.Context(), program.Windows().FBoot};

    std::vector<QWidget*> All() {
        std::vector<QWidget*> windows = program.All_Windows();
        windows.push_back(&emulator);
        return windows;
    }
};

// Shows the window, calls look once for each visible page of its own tab
// pages (once when it has none) and hides it again; false when the window
// never showed.
inline bool Look_At_Pages(QWidget& window, const std::function<void()>& look) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTabWidget* tabs = nullptr;
    for (QTabWidget* candidate : window.findChildren<QTabWidget*>())
        if (candidate->window() == &window)
            tabs = candidate;
    for (int page = 0; page < (tabs != nullptr ? tabs->count() : 1); ++page) {
        if (tabs != nullptr) {
            if (!tabs->isTabVisible(page))
                continue;
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
        look();
    }
    window.hide();
    return true;
}

} // namespace vantorel::test
