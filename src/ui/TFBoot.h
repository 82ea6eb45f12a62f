#pragma once

#include "image/ping_loop.h"
#include "platform/start_program.h"
#include "ui/background_work.h"
#include "ui/step_window.h"

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vantorel::ui {

class Input_Blocker;
class TFTry_Emulator;

// The device update window: the device's address (or serial port) and what
// to update.
class TFBoot : public Step_Window {
    Q_OBJECT
public:
    explicit TFBoot(App_Context& ctx, QWidget* parent = nullptr);
    ~TFBoot() override;

    void Set_Lang() override;

    // 0 over a serial port, 1 over Ethernet (UDP), 2 over USB; the caller
    // sets it before every showing.
    int Form_Type = 1;
    // Outcome of the last echo request: 0 none, 1 reply with data, 2 without.
    int ping_res = 0;

    // Tests answer the echo requests themselves.
    void Set_Echo(Icmp_Echo& echo) { echo_ = &echo; }
    // The folder beside the executable, where the updater is looked for after
    // the program folder. Tests point it elsewhere.
    void Set_Exe_Folder(std::filesystem::path folder) { exe_folder_ = std::move(folder); }
    // The clock of the reachability check; tests run it faster.
    void Set_Clock(std::function<std::chrono::milliseconds()> now) { clock_now_ = std::move(now); }
    // How long the updater may go without a sign of progress before it is
    // stopped; tests shorten it.
    void Set_Updater_Quiet_Limit(std::chrono::milliseconds limit) { updater_quiet_limit_ = limit; }

    // A reachability check or an updater run is under way; Execute is blocked.
    // Both run away from the GUI thread and end in the window's event loop.
    bool Busy() const { return busy_; }

protected:
    void Form_Show() override;
    // Cancel, Escape or closing the window during the check cancels the check.
    void done(int result) override;

private:
    void Btn_UpdateClick();
    void Set_Busy(bool busy);
    // Looks for the device; calls reached once it answered. Its outcome is
    // told in a box otherwise, and nothing at all after a cancel.
    void Check_Device(const std::string& ip, std::function<void()> reached);
    std::optional<std::filesystem::path> Find_Updater() const;
    void Run_Updater();
    void Report_Updater_End(const std::filesystem::path& updater, Program_Run run, int status);
    void update_ComPort();
    std::string Entered_IP() const;

    std::unique_ptr<Icmp_Echo> own_echo_;
    Icmp_Echo* echo_;
    std::filesystem::path exe_folder_;
    std::function<std::chrono::milliseconds()> clock_now_;
    // The updater tells of every step and every time-out; its longest silence
    // on a moving transfer is one wait, a few seconds even over a satellite.
    std::chrono::milliseconds updater_quiet_limit_ = std::chrono::seconds(60);
    bool busy_ = false;
    std::atomic<bool> cancel_ = false; // read by the check's thread
    std::unique_ptr<Input_Blocker> blocker_;

    QWidget* P_IP_Address;
    QLabel* L_IP_Address;
    std::array<QLineEdit*, 4> E_IP;
    QWidget* P_Serial;
    QLabel* L_COM_Port;
    QComboBox* CB_COM_Port;
    QPushButton* Btn_COM_List;
    QWidget* P_Options;
    QLabel* L_Update_Option;
    QComboBox* CB_Update_Options;
    QCheckBox* CB_Update_Option_Read_Back;
    QWidget* P_Eth_Search;
    QLabel* L_Eth_Search;
    QTreeWidget* LV_Devices;
    QPushButton* Btn_Search;
    QCheckBox* CB_Find_All;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Update;
    QProgressBar* PB_Check;
    QPushButton* Btn_Try_Emulator;
    TFTry_Emulator* FTry_Emulator = nullptr; // created at its first use
    Background_Work work_;                   // last: destroyed, and so waited for, first
};

} // namespace vantorel::ui
