#pragma once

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

namespace vantorel::ui {

// The rules with what a master reads for them.
class Emulator_Rules_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Rule, Sentence, Field, Position, Value, Age, Column_Count };

    // The column captions, in column order.
    void Set_Headers(QStringList headers);
    void Reset(std::unique_ptr<emu::Rule_Monitor> monitor);
    // A new copy of the data array: the values and their ages.
    void Update(const emu::Data_Array& data);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headers_;
    std::unique_ptr<emu::Rule_Monitor> monitor_;
    std::chrono::steady_clock::time_point now_{};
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
    void Stop();
    void Read_Output();
    void Poll();
    void Send_Read();
    void Read_Reply();
    void Read_Failed(const QString& why);

    QLabel* L_Log;
    QLineEdit* E_Log;
    QPushButton* Btn_Browse;
    QLabel* L_Left_Out;
    QLabel* L_Status;
    QTableView* TV_Rules;
    QPushButton* Btn_Start;
    QPushButton* Btn_Stop;
    QPushButton* Btn_Close;
    Emulator_Rules_Model model_;
    QProcess* process_;
    QTimer* poll_timer_;
    QString output_;
    // The master's side: one round of read requests over the data array at a
    // time, each answered before the next is sent.
    QTcpSocket* socket_;
    QByteArray received_;
    emu::Data_Array reading_{};
    std::size_t next_register_ = 0;
    std::uint16_t transaction_ = 0;
    bool reading_round_ = false;
};

} // namespace vantorel::ui
