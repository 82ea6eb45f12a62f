/*
 * Tries the compiled image on a local emulator process and polls it as a Modbus TCP master. Start
 * validates the log, compiles and saves the bank, derives one rule row per converted rule, then
 * launches the emulator with port 0 everywhere. The emulator's stdout reveals its status page and
 * Modbus port, and the socket then connects. A 250 ms timer runs rounds of register reads, one
 * request in flight at a time, and each finished round updates the model and counters. Stop, Close
 * and the process's own end all tear down the reading state, and an old process may outlive its
 * run without touching the window.
 */
#include "ui/TFTry_Emulator.h"

#include "convert/register_map.h"
#include "device/diagnostics.h"
#include "image/bank.h"
#include "image/left_out.h"
#include "nmea/catalogue.h"
#include "ui/dialog_service.h"
#include "ui/grid/table_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace vantorel::ui {

namespace {

// The window's texts: its title (also the caption of the update window's
// button), then the log label, the file kinds, the column headers in column
// order and the three buttons.
constexpr int Text_Title = 1049;
constexpr int Text_Log = 1050;
constexpr int Text_Logs_Kind = 1051;
constexpr int Text_All_Files = 1052;
// Six consecutive texts, one per model column: 1053 for Rule through 1058 for Age, right before
// Text_Start.
constexpr int Text_First_Header = 1053;
constexpr int Text_Start = 1059;
constexpr int Text_Stop = 1060;
constexpr int Text_Close = 1061;
// Status lines and messages.
constexpr int Text_Choose_Log = 1062;
constexpr int Text_Starting = 1063;
constexpr int Text_Reading = 1064;
constexpr int Text_No_Answer = 1065;
constexpr int Text_Read_Failed = 1066;
constexpr int Text_Ended = 1067;
constexpr int Text_Ended_With = 1068;
constexpr int Text_No_Log = 1069;
constexpr int Text_Not_Started = 1070;
constexpr int Text_Open_Status = 1598;
// Why a log cannot be read, and what the emulator made of one.
constexpr int Text_Log_Missing = 1202;
constexpr int Text_Log_Folder = 1203;
constexpr int Text_Log_Not_File = 1204;
constexpr int Text_Counters = 1205;
constexpr int Text_Nothing_Matched = 1206;
// Indexed by channel 0 to 2, matched against the bits of the image's channel mask in
// Btn_StartClick.
constexpr std::array<const char*, 3> Channel_Options = {"--rs232", "--rs485-1", "--rs485-2"};

// The text of the error that keeps a log from being replayed; -1 for none.
int Log_Problem(const std::filesystem::path& log) {
    // An empty field is caught before the filesystem is asked anything.
    if (log.empty())
        return Text_No_Log;
    std::error_code ec;
    const auto status = std::filesystem::status(log, ec);
    if (!std::filesystem::exists(status))
        return Text_Log_Missing;
    if (std::filesystem::is_directory(status))
        return Text_Log_Folder;
    // A pipe or a device would never end, or block the emulator's start.
    if (!std::filesystem::is_regular_file(status))
        return Text_Log_Not_File;
    return -1;
}

} // namespace

void Emulator_Rules_Model::Set_Headers(QStringList headers) {
    headers_ = std::move(headers);
    // Tells the view that every column caption, 0 to Column_Count - 1, has changed, so a language
    // switch shows at once.
    emit headerDataChanged(Qt::Horizontal, 0, Column_Count - 1);
}

void Emulator_Rules_Model::Reset(std::unique_ptr<emu::Rule_Monitor> monitor) {
    // A full reset, because the number of rows can change with the new rule set.
    beginResetModel();
    monitor_ = std::move(monitor);
    endResetModel();
}

void Emulator_Rules_Model::Clear_Values() {
    if (monitor_)
        Reset(std::make_unique<emu::Rule_Monitor>(monitor_->Rules()));
}

void Emulator_Rules_Model::Update(const emu::Data_Array& data, emu::Slot_Ages ages) {
    if (!monitor_)
        return;
    monitor_->Update(data, ages);
    // Only the Value and Age columns change on an update, so only that block is signalled; with no
    // rows, index(-1, ...) would be invalid, hence the guard.
    if (rowCount() > 0)
        emit dataChanged(index(0, Value), index(rowCount() - 1, Age));
}

int Emulator_Rules_Model::rowCount(const QModelIndex& parent) const {
    // A flat table: child indexes have no rows, and without a monitor there are none at all.
    return parent.isValid() || !monitor_ ? 0 : static_cast<int>(monitor_->Rules().size());
}

int Emulator_Rules_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column_Count;
}

QVariant Emulator_Rules_Model::data(const QModelIndex& index, int role) const {
    // The tooltip returns the same text as the display, so a cut-off cell can be read in full on
    // hover.
    if (!index.isValid() || !monitor_ || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const auto& rule = monitor_->Rules()[static_cast<std::size_t>(index.row())];
    const auto& reading = monitor_->Readings()[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case Rule:
        // Slots count from 0 internally but are shown from 1, so slot 0 appears as rule 1.
        return rule.slot + 1;
    case Sentence:
        return To_Q(rule.sentence_id);
    case Field:
        return To_Q(rule.field_text);
    case Position:
        return rule.position;
    case Value:
        return To_Q(reading.value);
    case Age:
        // An absent age leaves the cell blank rather than showing 0.
        if (!reading.age)
            return {};
        // Seconds with one decimal, for example an age of 2340 ms shows as 2.3.
        return QString::number(std::chrono::duration<double>(*reading.age).count(), 'f', 1);
    default:
        return {};
    }
}

QVariant Emulator_Rules_Model::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    // Sections outside the captions given, or any request before Set_Headers, return an empty
    // caption.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= headers_.size())
        return {};
    return headers_[section];
}

// The timer and socket are parented to the window, so Qt deletes them with it.
TFTry_Emulator::TFTry_Emulator(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFTry_Emulator", parent), poll_timer_(new QTimer(this)),
      socket_(new QTcpSocket(this)) {
    auto* column = new QVBoxLayout(Body());
    auto* row = new QHBoxLayout;
    L_Log = new QLabel;
    L_Log->setObjectName(QStringLiteral("L_Log"));
    E_Log = new QLineEdit;
    E_Log->setObjectName(QStringLiteral("E_Log"));
    Btn_Browse = new QPushButton(QStringLiteral("..."));
    Btn_Browse->setObjectName(QStringLiteral("Btn_Browse"));
    Btn_Browse->setFixedWidth(40);
    row->addWidget(L_Log);
    row->addWidget(E_Log, 1);
    row->addWidget(Btn_Browse);
    column->addLayout(row);
    // The rules the image leaves out, above the rules it converts.
    L_Left_Out = new QLabel;
    L_Left_Out->setObjectName(QStringLiteral("L_Left_Out"));
    L_Left_Out->setWordWrap(true);
    L_Left_Out->setTextInteractionFlags(Qt::TextSelectableByMouse);
    L_Left_Out->hide();
    column->addWidget(L_Left_Out);
    TV_Rules = new QTableView;
    TV_Rules->setObjectName(QStringLiteral("TV_Rules"));
    TV_Rules->setModel(&model_);
    TV_Rules->verticalHeader()->hide();
    // Only the Field column stretches; the others stay Interactive, which Set_Lang's width loop
    // relies on.
    TV_Rules->horizontalHeader()->setSectionResizeMode(Emulator_Rules_Model::Field,
                                                       QHeaderView::Stretch);
    TV_Rules->setSelectionBehavior(QAbstractItemView::SelectRows);
    column->addWidget(TV_Rules, 1);
    L_Status = new QLabel;
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setWordWrap(true);
    column->addWidget(L_Status);
    L_Counters = new QLabel;
    L_Counters->setObjectName(QStringLiteral("L_Counters"));
    L_Counters->setWordWrap(true);
    // Room for the counters and the hint below them from the start, so that
    // the table does not shrink when the hint comes.
    L_Counters->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Three lines of height reserved up front; the label is top-aligned so short text does not
    // float in the middle.
    L_Counters->setMinimumHeight(3 * L_Counters->fontMetrics().lineSpacing());
    column->addWidget(L_Counters);

    Btn_Start = Add_Button("Btn_Start");
    Btn_Stop = Add_Button("Btn_Stop");
    Btn_Status = Add_Button("Btn_Status");
    // Enabled only once the running emulator prints where its status page is.
    Btn_Status->setEnabled(false);
    Btn_Close = Add_Button("Btn_Close");
    connect(Btn_Browse, &QPushButton::clicked, this, &TFTry_Emulator::Btn_BrowseClick);
    connect(Btn_Start, &QPushButton::clicked, this, &TFTry_Emulator::Btn_StartClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &TFTry_Emulator::Stop);
    connect(Btn_Status, &QPushButton::clicked, this,
            [this] { Ctx.dialogs.Open_Url(status_url_.toStdString()); });
    // Closing goes through done, which stops the emulator.
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(poll_timer_, &QTimer::timeout, this, &TFTry_Emulator::Poll);
    // Once connected, the status shows the emulator's port, polling starts every 250 ms, and one
    // poll runs right away so values appear without waiting a tick.
    connect(socket_, &QTcpSocket::connected, this, [this] {
        L_Status->setText(To_Q(Format_Numbers(Ctx.texts[Text_Reading], {socket_->peerPort()})));
        poll_timer_->start(250);
        Poll();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &TFTry_Emulator::Read_Reply);
    // A socket error while polling means a live connection broke, so it is a read failure; before
    // polling, the connection was never made and the emulator gave no answer.
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        if (poll_timer_->isActive())
            Read_Failed(socket_->errorString());
        else
            L_Status->setText(Ctx.Text(Text_No_Answer));
    });
    Set_Client_Size(760, 480, Border::Resizable);
    Set_Lang();
}

TFTry_Emulator::~TFTry_Emulator() {
    // Every emulator, the running one and those still ending, goes with the
    // window (QProcess kills it) and tells the window nothing on its way.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        // Disconnected first, so the finished and error handlers cannot run against a window that
        // is being destroyed.
        disconnect(process, nullptr, this, nullptr);
        delete process;
    }
}

void TFTry_Emulator::Set_Lang() {
    setWindowTitle(Ctx.Text(Text_Title));
    L_SW_Desc->setText(Ctx.Text(Text_Title));
    L_Log->setText(Ctx.Text(Text_Log));
    QStringList headers;
    for (int column = 0; column < Emulator_Rules_Model::Column_Count; ++column)
        headers << Ctx.Text(Text_First_Header + column);
    model_.Set_Headers(std::move(headers));
    // Each column at least as wide as its header in this language and font.
    QHeaderView& header = *TV_Rules->horizontalHeader();
    for (int column = 0; column < Emulator_Rules_Model::Column_Count; ++column)
        if (header.sectionResizeMode(column) == QHeaderView::Interactive)
            header.resizeSection(
                column, std::max(header.defaultSectionSize(), header.sectionSizeHint(column)));
    Btn_Start->setText(Ctx.Text(Text_Start));
    Btn_Stop->setText(Ctx.Text(Text_Stop));
    Btn_Status->setText(Ctx.Text(Text_Open_Status));
    Btn_Close->setText(Ctx.Text(Text_Close));
}

std::filesystem::path TFTry_Emulator::Device_Program(const std::filesystem::path& exe_dir) {
    const std::filesystem::path name = "vantorel-device";
    std::error_code ec;
    // The error code is ignored, so an unreadable path counts as absent and the application
    // directory is used instead; that fallback is not checked, and a missing program shows up
    // later as a start failure.
    if (std::filesystem::is_regular_file(exe_dir / name, ec))
        return exe_dir / name;
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name;
}

void TFTry_Emulator::Form_Show() {
    L_Status->setText(Ctx.Text(Text_Choose_Log));
}

void TFTry_Emulator::done(int result) {
    // Every way out of the dialog passes through done, so no emulator or socket outlives the
    // window's use.
    Stop();
    Step_Window::done(result);
}

void TFTry_Emulator::Btn_BrowseClick() {
    // Qt's filter syntax: a caption with patterns in parentheses, filters separated by ";;".
    const std::string filter =
        Ctx.texts[Text_Logs_Kind] + " (*.log *.txt *.nmea);;" + Ctx.texts[Text_All_Files] + " (*)";
    const auto file = Ctx.dialogs.Open_File_Name(Ctx.texts[Text_Title], Ctx.ws.Conf_Dir, filter);
    // A cancelled dialog leaves the field as it was.
    if (file)
        E_Log->setText(QString::fromStdString(file->string()));
}

void TFTry_Emulator::Btn_StartClick() {
    // Any earlier run and its reading end before the new log is checked.
    Stop();
    const std::filesystem::path log = E_Log->text().trimmed().toStdString();
    if (const int problem = Log_Problem(log); problem >= 0) {
        // The offending path fills the placeholder of whichever problem text was picked.
        Ctx.dialogs.Error(Format_Texts(Ctx.texts[problem], {log.string()}));
        return;
    }
    Bank_Result bank;
    // If compiling or saving the bank fails inside File_Step, nothing is started and the window
    // stays as it was.
    if (!File_Step(Ctx, [&] {
            bank = Compile_Bank(Ctx.ws);
            Save_Bank(Ctx.ws, bank.image);
        }))
        return;
    const std::string left_out = Left_Out_Report(Ctx.texts, bank);
    L_Left_Out->setText(To_Q(left_out).trimmed());
    // Hidden again when the image leaves nothing out, so a previous run's report does not linger.
    L_Left_Out->setVisible(!left_out.empty());
    std::vector<emu::Rule> rules = emu::Converter(bank.image).Rules();
    std::size_t slot_count = 0;
    for (const emu::Rule& rule : rules)
        slot_count = std::max(slot_count, static_cast<std::size_t>(rule.slot) + 1);
    Plan_Round(slot_count);
    model_.Reset(std::make_unique<emu::Rule_Monitor>(std::move(rules)));
    // The saved bank file is the first argument, and the channel options follow.
    QStringList args{QString::fromStdString(Bank_File(Ctx.ws).string())};
    const std::uint8_t mask = bank.image[bank::Channel_Mask];
    // Each channel whose bit is set in the mask replays the same log; for example bits for
    // channels 0 and 2 add --rs232 file:<log> and --rs485-2 file:<log>.
    for (int ch = 0; ch < 3; ++ch)
        if (mask & Channel_Mask_Bit(ch))
            args << QString::fromLatin1(Channel_Options[static_cast<std::size_t>(ch)])
                 << QStringLiteral("file:") + QString::fromStdString(log.string());
    // Port 0 lets the emulator pick free ports, which it reports on stdout for Read_Output to pick
    // up; the HTTP page is bound to loopback only.
    args << QStringLiteral("--port") << QStringLiteral("0") << QStringLiteral("--boot-port")
         << QStringLiteral("0") << QStringLiteral("--http") << QStringLiteral("127.0.0.1:0");
    // Cleared so that lines printed by an earlier run cannot be matched for this one.
    output_.clear();
    Start_Process(Device_Program(Ctx.ws.Exe_Dir), args);
}

// A process of its own for each run, so that a run that is still ending
// never holds up the next one, nor the window.
void TFTry_Emulator::Start_Process(const std::filesystem::path& program, const QStringList& args) {
    // Parented to the window, so the destructor's child search finds it, and ending runs are found
    // there too.
    process_ = new QProcess(this);
    connect(process_, &QProcess::readyReadStandardOutput, this, &TFTry_Emulator::Read_Output);
    // Only a failure to start is reported here; a crash or exit is reported by the finished
    // handler.
    connect(process_, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        L_Status->clear();
        Ctx.dialogs.Error(Format_Texts(Ctx.texts[Text_Not_Started], {program.string()}));
    });
    connect(process_, &QProcess::finished, this, [this] {
        // The emulator's own message, in its words, after ours.
        const std::string err =
            From_Q(QString::fromUtf8(process_->readAllStandardError()).trimmed());
        L_Status->setText(err.empty() ? Ctx.Text(Text_Ended)
                                      : To_Q(Format_Texts(Ctx.texts[Text_Ended_With], {err})));
        // With the emulator gone its port and page are gone, so reading stops and the status
        // button is disabled.
        Stop_Reading();
        Forget_Status_Page();
    });
    L_Status->setText(Ctx.Text(Text_Starting));
    process_->start(QString::fromStdString(program.string()), args);
}

void TFTry_Emulator::Read_Output() {
    // Output is accumulated because a line can arrive split across reads.
    output_ += QString::fromUtf8(process_->readAllStandardOutput());
    static const QRegularExpression page_line(
        QStringLiteral(R"(status page: (http://127\.0\.0\.1:\d+/))"));
    // Only the first page line is taken, since status_url_ is filled once per run.
    if (const auto page = page_line.match(output_); page.hasMatch() && status_url_.isEmpty()) {
        status_url_ = page.captured(1);
        Btn_Status->setEnabled(true);
    }
    // Any other socket state means a connection is already being made or is up, so the port line
    // is not acted on twice.
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        return;
    static const QRegularExpression port_line(QStringLiteral(R"(Modbus TCP: 127\.0\.0\.1:(\d+))"));
    const auto match = port_line.match(output_);
    if (match.hasMatch())
        socket_->connectToHost(QStringLiteral("127.0.0.1"),
                               static_cast<quint16>(match.captured(1).toUInt()));
}

// Splits each register block into reads of at most Max_Read_Registers; with a maximum of 125, a
// block of 300 would give reads of 125, 125 and 50 registers. A count of 0 adds no read.
void TFTry_Emulator::Plan_Round(std::size_t slot_count) {
    round_.clear();
    const auto add = [this](emu::Register_Table table, std::size_t first, std::size_t count) {
        for (std::size_t at = 0; at < count; at += emu::Max_Read_Registers)
            round_.push_back({table, first + at, std::min(emu::Max_Read_Registers, count - at)});
    };
    add(emu::Register_Table::Holding, 0, emu::Data_Registers);
    add(emu::Register_Table::Input, emu::Counters_Register, emu::Counter_Registers);
    add(emu::Register_Table::Input, emu::Ages_Register, slot_count);
}

void TFTry_Emulator::Poll() {
    // A round still waiting for replies is not restarted by the next tick, so requests never
    // overlap.
    if (in_round_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    in_round_ = true;
    step_ = 0;
    got_.clear();
    Send_Read();
}

void TFTry_Emulator::Send_Read() {
    // step_ always stays below round_.size() here, since Poll starts at 0 and Read_Reply only
    // sends after checking the bound.
    const Read_Step& step = round_[step_];
    // Each request takes a fresh transaction id, which wraps from 65535 to 0, and Read_Reply
    // checks the reply against it.
    const auto request =
        emu::Read_Registers_Request(++transaction_, static_cast<std::uint16_t>(step.first),
                                    static_cast<std::uint16_t>(step.count), step.table);
    socket_->write(reinterpret_cast<const char*>(request.data()),
                   static_cast<qint64>(request.size()));
}

void TFTry_Emulator::Read_Reply() {
    // Bytes pile up until a whole frame is there, and the loop handles as many frames as arrived.
    received_ += socket_->readAll();
    while (!received_.isEmpty()) {
        // Bytes that arrive when no round is waiting cannot belong to a request.
        if (!in_round_)
            return Read_Failed(QStringLiteral("unexpected reply"));
        const Read_Step& step = round_[step_];
        const auto reply = emu::Parse_Read_Reply(
            std::span(reinterpret_cast<const std::uint8_t*>(received_.constData()),
                      static_cast<std::size_t>(received_.size())),
            step.table);
        using Status = emu::Read_Reply::Status;
        // Half a frame: the bytes stay in received_ until the next readyRead.
        if (reply.status == Status::Incomplete)
            return;
        if (reply.status == Status::Malformed)
            return Read_Failed(QStringLiteral("malformed reply"));
        // The frame is consumed before the exception check, so its bytes are never parsed again.
        received_.remove(0, static_cast<qsizetype>(reply.frame_size));
        if (reply.status == Status::Exception)
            return Read_Failed(QStringLiteral("exception %1").arg(reply.exception));
        // The reply must carry the id just sent and exactly the count asked for, or the round's
        // register layout would shift.
        if (reply.transaction != transaction_ || reply.registers.size() != step.count)
            return Read_Failed(QStringLiteral("unexpected reply"));
        got_.insert(got_.end(), reply.registers.begin(), reply.registers.end());
        // More steps send the next request; the last step closes the round, and any bytes after it
        // then fail as unexpected.
        if (++step_ < round_.size())
            Send_Read();
        else
            End_Round();
    }
}

// The round's registers in the order read: the data array, the counters,
// the ages of the slots.
void TFTry_Emulator::End_Round() {
    in_round_ = false;
    // got_ holds Data_Registers data words, then Counter_Registers counters, then one age per
    // slot, as Plan_Round laid them out.
    const std::span<const std::uint16_t> all(got_);
    emu::Data_Array data{};
    for (std::size_t r = 0; r < emu::Data_Registers; ++r)
        emu::Put_Register(data, r, all[r]);
    const auto counters = all.subspan(emu::Data_Registers).first<emu::Counter_Registers>();
    std::vector<std::optional<std::chrono::milliseconds>> ages;
    // Whatever follows the counters is one age per slot, in slot order.
    for (const std::uint16_t age : all.subspan(emu::Data_Registers + emu::Counter_Registers))
        ages.push_back(emu::Age_From_Register(age));
    model_.Update(data, ages);
    Show_Counters(emu::Counters_From_Registers(counters));
}

// What the emulator made of the log's lines, and a hint when no rule took
// any, as the table then stays empty.
void TFTry_Emulator::Show_Counters(const emu::Read_Counters& read) {
    const emu::Counters& c = read.counters;
    std::string shown =
        Format_Numbers(Ctx.texts[Text_Counters],
                       {static_cast<long long>(c.seen), static_cast<long long>(c.matched),
                        static_cast<long long>(c.unmatched), static_cast<long long>(c.bad_checksum),
                        static_cast<long long>(c.too_long), static_cast<long long>(c.malformed)});
    // The hint appears only when lines were seen and none matched; with no lines yet there is
    // nothing to explain.
    if (c.seen > 0 && c.matched == 0)
        shown += "\n" + Ctx.texts[Text_Nothing_Matched];
    L_Counters->setText(To_Q(shown));
}

void TFTry_Emulator::Read_Failed(const QString& why) {
    // The emulator keeps running; only the reading stops, and the reason goes into the status.
    Stop_Reading();
    L_Status->setText(To_Q(Format_Texts(Ctx.texts[Text_Read_Failed], {From_Q(why)})));
}

void TFTry_Emulator::Forget_Status_Page() {
    status_url_.clear();
    Btn_Status->setEnabled(false);
}

// Values that are no longer read would look live: they go with the reading.
void TFTry_Emulator::Stop_Reading() {
    poll_timer_->stop();
    // abort drops the connection at once, without waiting to flush, and returns the socket to
    // unconnected so that Read_Output can connect again.
    socket_->abort();
    received_.clear();
    in_round_ = false;
    // The rules stay listed, but their values and ages are blanked.
    model_.Clear_Values();
    L_Counters->clear();
}

void TFTry_Emulator::Stop() {
    Stop_Reading();
    Forget_Status_Page();
    if (process_ == nullptr)
        return;
    // The emulator ends within a second of SIGTERM; one that does not is
    // killed later. Either way the window goes on at once.
    QProcess* ending = std::exchange(process_, nullptr);
    // The run's own handlers use process_ and would now act on the wrong process, so they are
    // removed.
    disconnect(ending, nullptr, this, nullptr);
    if (ending->state() == QProcess::NotRunning) {
        // Already ended: it only needs deleting, later, outside any signal it may be in.
        ending->deleteLater();
        return;
    }
    connect(ending, &QProcess::finished, ending, &QObject::deleteLater);
    connect(ending, &QProcess::finished, this, [this] {
        // The ended text is only shown if no new run has taken over the status line.
        if (process_ == nullptr)
            L_Status->setText(Ctx.Text(Text_Ended));
    });
    ending->terminate();
    // The timer's context is the process, so if it ends and is deleted first the kill never fires.
    QTimer::singleShot(3000, ending, &QProcess::kill);
}

} // namespace vantorel::ui
