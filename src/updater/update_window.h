#pragma once

#include "updater/progress_signal.h"
#include "updater/update_run.h"

#include <QDialog>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantorel::updater {

// The updater's window: one progress bar per file, the phase, the result.
// The transfer runs on a thread of its own, so the window stays live; it
// closes by itself a few seconds after a confirmed update and stays open
// after a failure until the user closes it.
class Update_Window : public QDialog {
    Q_OBJECT
public:
    explicit Update_Window(const Job& job, QWidget* parent = nullptr);
    ~Update_Window() override;

    // The signal, when given, hears of every step and of the result.
    void Start(Progress_Signal* signal = nullptr);
    int Exit_Code() const { return exit_code_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Finished(const Run_Outcome& outcome);

    const Job& job_;
    std::vector<QProgressBar*> bars_;
    QLabel* L_Phase;
    QLabel* L_Result;
    QPushButton* Btn_Close;
    std::thread worker_;
    Progress_Signal* signal_ = nullptr;
    bool running_ = false;
    int exit_code_ = Exit_Failed;
};

} // namespace vantorel::updater
