#pragma once

#include "device/ping_loop.h"
#include "ui/step_window.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vantorel::ui {

class TFTry_Emulator;

// The device update window: the device's address (or serial port) and what
// to update.
class TFBoot : public Step_Window {
    Q_OBJECT
public:
    explicit TFBoot(App_Context& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    // 0 over a serial port, 1 over Ethernet (UDP), 2 over USB; the caller
    // sets it before every showing.
    int Form_Type = 1;
    // Outcome of the last echo request: 0 none, 1 reply with data, 2 without.
    int ping_res = 0;

    // Tests answer the echo requests themselves.
    void Set_Echo(Icmp_Echo& echo) { echo_ = &echo; }

protected:
    void Form_Show() override;

private:
    void Btn_UpdateClick();
    void update_ComPort();
    std::string Entered_IP() const;

    std::unique_ptr<Icmp_Echo> own_echo_;
    Icmp_Echo* echo_;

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
    QPushButton* Btn_Try_Emulator;
    TFTry_Emulator* FTry_Emulator = nullptr; // created at its first use
};

} // namespace vantorel::ui
