/*
 * Runs a job in a dialog. The constructor lays out a label and a bar per operation, and Start
 * launches Run_Job on a worker thread whose events post every widget change back to the dialog's
 * thread, where Finished shows the outcome. While running_ is set, closing and Escape are refused,
 * so the dialog ends only through the Close button or the timer armed after a confirmed run. The
 * destructor joins the worker.
 */
#include "updater/update_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantorel::updater {

namespace {

constexpr int Close_After_Success_Ms = 3000;

} // namespace

Update_Window::Update_Window(const Job& job, QWidget* parent) : QDialog(parent), job_(job) {
    setObjectName(QStringLiteral("Update_Window"));
    setWindowTitle(QString::fromStdString(job.Title()));
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < job.operations.size(); ++i) {
        layout->addWidget(new QLabel(QString::fromStdString(Operation_Line(job, i))));
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("PB_Operation%1").arg(i + 1));
        bar->setRange(0, 100);
        bar->setValue(0);
        layout->addWidget(bar);
        bars_.push_back(bar);
    }
    L_Phase = new QLabel;
    L_Phase->setObjectName(QStringLiteral("L_Phase"));
    L_Result = new QLabel;
    L_Result->setObjectName(QStringLiteral("L_Result"));
    L_Result->setWordWrap(true);
    // Room for a two-line result, so that the window need not grow at the end.
    L_Result->setMinimumHeight(3 * L_Result->fontMetrics().lineSpacing());
    Btn_Close = new QPushButton(QStringLiteral("Close"));
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    // The button is enabled only in Finished, so it cannot end the dialog mid-transfer.
    Btn_Close->setEnabled(false);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(L_Phase);
    layout->addWidget(L_Result);
    layout->addWidget(Btn_Close, 0, Qt::AlignRight);
    setMinimumWidth(520);
}

Update_Window::~Update_Window() {
    // The thread stays joinable after the run ends, so the destructor joins it in every case once
    // Start was called.
    if (worker_.joinable())
        worker_.join();
}

void Update_Window::Start(Progress_Signal* signal) {
    running_ = true;
    signal_ = signal;
    Run_Events events;
    // Called on the worker thread: hand every change to the window's thread.
    events.started = [this](std::size_t i, const Operation&) {
        // invokeMethod with a functor and this as context queues the call to the dialog's thread
        // when it is made from the worker.
        QMetaObject::invokeMethod(
            this, [this, i] { L_Phase->setText(QString::fromStdString(Operation_Line(job_, i))); });
    };
    // last holds the previous phase and percent combined; for example, a phase of value 2 at 37%
    // gives 2037. Only a change of either one posts a repaint.
    events.progress = [this, last = -1](std::size_t i, const boot::Progress& p) mutable {
        const int percent = p.total == 0 ? 100 : static_cast<int>(p.done * 100 / p.total);
        const int key = static_cast<int>(p.phase) * 1000 + percent;
        if (key == last)
            return;
        last = key;
        QMetaObject::invokeMethod(this, [this, i, p, percent] {
            const bool counted = p.phase == boot::Phase::Write || p.phase == boot::Phase::Read_Back;
            L_Phase->setText(
                QStringLiteral("%1 %2: %3")
                    .arg(QString::number(i + 1),
                         QString::fromStdString(job_.operations[i].file.filename().string()),
                         QString::fromLatin1(boot::Phase_Text(p.phase))));
            // For example, Write at 60% sets 30, and Read_Back at 60% sets 80 for an operation
            // that reads back, else 60. Without read-back the bar stops at 50 until ended sets
            // 100.
            if (counted)
                bars_[i]->setValue(p.phase == boot::Phase::Write  ? percent / 2
                                   : job_.operations[i].read_back ? 50 + percent / 2
                                                                  : percent);
        });
    };
    events.note = [this](const std::string& line) {
        QMetaObject::invokeMethod(
            this, [this, line] { L_Result->setText(QString::fromStdString(line)); });
    };
    events.ended = [this](std::size_t i, const boot::Transfer_Result& r) {
        // Only a written operation jumps to 100; a failed one keeps the last value it reached.
        if (r.Written())
            QMetaObject::invokeMethod(this, [this, i] { bars_[i]->setValue(100); });
    };
    // Watch calls Moving before each started and progress callback set above.
    if (signal_)
        events = signal_->Watch(events);
    // events is copied into the thread, together with each callback's own state such as last.
    worker_ = std::thread([this, events] {
        const Run_Outcome outcome = Run_Job(job_, events);
        QMetaObject::invokeMethod(this, [this, outcome] { Finished(outcome); });
    });
}

void Update_Window::Finished(const Run_Outcome& outcome) {
    // Cleared first, so closing and Escape work again once the result is shown.
    running_ = false;
    exit_code_ = outcome.exit_code;
    L_Phase->clear();
    L_Result->setText(QString::fromStdString(outcome.summary));
    // Written but not started is neither a success nor a failure.
    L_Result->setStyleSheet(outcome.exit_code == Exit_Confirmed
                                ? QStringLiteral("font-weight: bold; color: rgb(0, 128, 0);")
                            : outcome.exit_code == Exit_Run_Unacknowledged
                                ? QStringLiteral("font-weight: bold; color: rgb(176, 96, 0);")
                                : QStringLiteral("font-weight: bold; color: rgb(192, 0, 0);"));
    Btn_Close->setEnabled(true);
    Btn_Close->setFocus();
    if (signal_)
        signal_->Done(); // the user reads the result as long as he likes
    // Only a confirmed run closes by itself; a failed or unacknowledged run waits for the user.
    if (outcome.exit_code == Exit_Confirmed)
        QTimer::singleShot(Close_After_Success_Ms, this, &QDialog::accept);
}

void Update_Window::closeEvent(QCloseEvent* event) {
    // A transfer cut off halfway leaves the device without a valid file.
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Escape calls reject, which is ignored while the transfer runs.
void Update_Window::reject() {
    if (!running_)
        QDialog::reject();
}

} // namespace vantorel::updater
