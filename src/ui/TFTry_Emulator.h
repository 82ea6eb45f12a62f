#pragma once

#include "convert/register_map.h"
#include "convert/rule_monitor.h"
#include "ui/step_window.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QProcess;
class QPushButton;
class QTableView;
class QTcpSocket;
class QTimer;

namespace vantorel::emu {
struct Read_Counters;
}

namespace vantorel::ui {

// The rules with what a master reads for them.
class Emulator_Rules_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Rule, Sentence, Field, Position, Value, Age, Column_Count };

    // The column captions, in column order.
    void Set_Headers(QStringList headers);
    void Reset(std::unique_ptr<emu::Rule_Monitor> monitor);
    // The same rules, none with a value.
    void Clear_Values();
    // A new copy of the data array and the ages of the slots' values.
    void Update(const emu::Data_Array& data, emu::Slot_Ages ages);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headers_;
    std::unique_ptr<emu::Rule_Monitor> monitor_;
};

// "Try on emulator": runs vantorel-device on 127.0.0.1 with the compiled
// image and a chosen NMEA log, and reads its registers over Modbus TCP as a
// PLC would, showing each rule's value and its age.
class TFTry_Emulator : public Step_Window {
    Q_OBJECT
public:
    explicit TFTry_Emulator(App_Context& ctx, QWidget* parent = nullptr);
    ~TFTry_Emulator() override;

    void Set_Lang() override;

    // The emulator program: in the program folder, else beside the executable.
    static std::filesystem::path Device_Program(const std::filesystem::path& exe_dir);

protected:
    void Form_Show() override;
    void done(int result) override;

private:
    void Btn_BrowseClick();
    void Btn_StartClick();
    void Start_Process(const std::filesystem::path& program, const QStringList& args);
    void Stop();
    void Stop_Reading();
    void Forget_Status_Page(); // the emulator that served it is gone
    void Read_Output();
    // The reads of one round, for the slots 0 to slot_count - 1.
    void Plan_Round(std::size_t slot_count);
    void Poll();
    void Send_Read();
    void Read_Reply();
    void End_Round();
    void Show_Counters(const emu::Read_Counters& read);
    void Read_Failed(const QString& why);

    QLabel* L_Log;
    QLineEdit* E_Log;
    QPushButton* Btn_Browse;
    QLabel* L_Left_Out;
    QLabel* L_Status;
    QLabel* L_Counters;
    QTableView* TV_Rules;
    QPushButton* Btn_Start;
    QPushButton* Btn_Stop;
    QPushButton* Btn_Status; // the emulator's status page in the browser
    QPushButton* Btn_Close;
    Emulator_Rules_Model model_;
    QProcess* process_ = nullptr; // the running emulator
    QTimer* poll_timer_;
    QString output_;
    QString status_url_; // the running emulator's status page, once it says where
    // The master's side: one round of read requests at a time, each answered
    // before the next is sent: the data array, the counters, the slots' ages.
    struct Read_Step {
        emu::Register_Table table;
        std::size_t first;
        std::size_t count;
    };
    QTcpSocket* socket_;
    QByteArray received_;
    std::vector<Read_Step> round_;
    std::size_t step_ = 0;
    std::vector<std::uint16_t> got_;
    std::uint16_t transaction_ = 0;
    bool in_round_ = false;
};

} // namespace vantorel::ui
