/*
 * Runs the device update window, where Form_Type picks the serial port panel or the four-octet
 * address panel, with the update options below. For Ethernet, Update first checks on a
 * Background_Work thread that the device answers echo requests. It then stores the settings,
 * writes the updater's parameter file and runs the updater as a child process, also off the GUI
 * thread. Each job returns a continuation that runs in the window's event loop, clears the busy
 * state and reports the outcome. The check's thread sees cancel_ through the clock's Cancelled
 * test.
 */
#include "ui/TFBoot.h"

#include "image/updater_param.h"
#include "platform/com_ports.h"
#include "platform/program_folder.h"
#include "platform/socket_icmp_echo.h"
#include "platform/start_program.h"
#include "text/ip_address.h"
#include "text/ui_texts.h"
#include "ui/TFTry_Emulator.h"
#include "ui/dialog_service.h"
#include "ui/grid/octet_keys.h"
#include "ui/grid/table_window.h"
#include "ui/input_blocker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel::ui {

namespace {

constexpr int Client_Width = 449;
constexpr int Check_Bar_Height = 8;
// UI texts of the hand-over to the updater.
constexpr int Text_Updater_Missing = 1071;
constexpr int Text_Updater_Not_Started = 1072;
constexpr int Text_Updater_Killed = 1551;
constexpr int Text_Updater_Strange_Exit = 1552;
constexpr int Text_Updater_Stalled = 1559;
// The updater's documented exit statuses: confirmed, failed, bad parameters,
// read-back mismatch, written but the start not acknowledged. It shows each
// outcome in its own window.
constexpr int Last_Updater_Exit = 4;

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <typename W> W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// The panel's layout() is this horizontal row, which is why callers add widgets through
// panel->layout().
QWidget* Panel(const char* name, QWidget* parent) {
    auto* panel = Named(new QWidget(parent), QString::fromLatin1(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 8, 16, 8);
    return panel;
}

} // namespace

// echo_ starts at the owned ICMP echo until Set_Echo replaces it; clock_now_ starts at the steady
// clock's Now until Set_Clock replaces it.
TFBoot::TFBoot(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFBoot", parent), own_echo_(std::make_unique<Socket_Icmp_Echo>()),
      echo_(own_echo_.get()), exe_folder_(Executable_Folder()),
      clock_now_(Steady_Ping_Clock().Now) {
    P_IP_Address = Panel("P_IP_Address", Body());
    L_IP_Address = Named(new QLabel, QStringLiteral("L_IP_Address"));
    P_IP_Address->layout()->addWidget(L_IP_Address);
    for (std::size_t i = 0; i < E_IP.size(); ++i) {
        if (i > 0)
            P_IP_Address->layout()->addWidget(new QLabel(QStringLiteral(".")));
        E_IP[i] = Named(new QLineEdit(QStringLiteral("0")), QStringLiteral("E_IP%1").arg(i + 1));
        E_IP[i]->setMaximumWidth(40);
        P_IP_Address->layout()->addWidget(E_IP[i]);
    }

    auto* dots = new Octet_Dot_Keys(this);
    // Each octet field is bound with the one after it, and the fourth with none.
    for (std::size_t i = 0; i < E_IP.size(); ++i)
        dots->Bind(E_IP[i], i + 1 < E_IP.size() ? E_IP[i + 1] : nullptr);

    P_Serial = Panel("P_Serial", Body());
    L_COM_Port = Named(new QLabel, QStringLiteral("L_COM_Port"));
    CB_COM_Port = Named(new QComboBox, QStringLiteral("CB_COM_Port"));
    Btn_COM_List = Named(new QPushButton, QStringLiteral("Btn_COM_List"));
    P_Serial->layout()->addWidget(L_COM_Port);
    P_Serial->layout()->addWidget(CB_COM_Port);
    P_Serial->layout()->addWidget(Btn_COM_List);

    P_Options = Panel("P_Options", Body());
    L_Update_Option = Named(new QLabel, QStringLiteral("L_Update_Option"));
    CB_Update_Options = Named(new QComboBox, QStringLiteral("CB_Update_Options"));
    CB_Update_Option_Read_Back = Named(new QCheckBox, QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->setChecked(true);
    P_Options->layout()->addWidget(L_Update_Option);
    P_Options->layout()->addWidget(CB_Update_Options);
    P_Options->layout()->addWidget(CB_Update_Option_Read_Back);

    // The device search panel is part of the design but never shown.
    P_Eth_Search = Panel("P_Eth_Search", Body());
    L_Eth_Search = Named(new QLabel, QStringLiteral("L_Eth_Search"));
    LV_Devices = Named(new QTreeWidget, QStringLiteral("LV_Devices"));
    LV_Devices->setColumnCount(2);
    Btn_Search = Named(new QPushButton, QStringLiteral("Btn_Search"));
    CB_Find_All = Named(new QCheckBox, QStringLiteral("CB_Find_All"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{L_Eth_Search, LV_Devices, Btn_Search, CB_Find_All})
        P_Eth_Search->layout()->addWidget(w);

    auto* body = new QVBoxLayout(Body());
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    for (QWidget* panel : {P_Serial, P_IP_Address, P_Options, P_Eth_Search})
        body->addWidget(panel);

    Btn_Cancel = Add_Button("Btn_Cancel");
    Btn_Update = Add_Button("Btn_Update");
    Btn_Try_Emulator = Add_Button("Btn_Try_Emulator");
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    // The emulator window is created on the first click and kept, so later clicks and Set_Lang
    // reach the same one.
    connect(Btn_Try_Emulator, &QPushButton::clicked, this, [this] {
        if (!FTry_Emulator)
            FTry_Emulator = new TFTry_Emulator(Ctx, this);
        FTry_Emulator->exec();
    });
    connect(Btn_COM_List, &QPushButton::clicked, this, &TFBoot::update_ComPort);

    // Shown while the device is being looked for: a strip along the top of
    // the button band, outside its layout, so that no caption gives up width
    // to it in any language.
    PB_Check = Named(new QProgressBar(P_Button), QStringLiteral("PB_Check"));
    // A range of 0 to 0 makes Qt show a moving busy indicator instead of a percentage.
    PB_Check->setRange(0, 0);
    PB_Check->setTextVisible(false);
    // The look's orange on a light track: a strip that moves can be seen.
    PB_Check->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background: rgb(226, 223, 210); }"
                       "QProgressBar::chunk { background: rgb(255, 128, 0); }"));
    PB_Check->hide();

    // The client area is fixed at 449 by 197 pixels (69 + 40 + 2 * 44); Set_Lang then fills every
    // caption before the first Form_Show.
    Set_Client_Size(Client_Width, 69 + 40 + 2 * 44, Border::Fixed);
    Set_Lang();
}

void TFBoot::Set_Lang() {
    // Titles and descriptions come in pairs per form type, so type 1 uses texts 802 and 803; any
    // other Form_Type keeps the last title.
    if (Form_Type >= 0 && Form_Type <= 2) {
        setWindowTitle(Ctx.Text(800 + 2 * Form_Type));
        L_SW_Desc->setText(Ctx.Text(801 + 2 * Form_Type));
    }
    L_IP_Address->setText(Ctx.Text(806));
    L_COM_Port->setText(Ctx.Text(826));
    L_Eth_Search->setText(Ctx.Text(809));
    Btn_Search->setText(Ctx.Text(810));
    LV_Devices->setHeaderLabels({Ctx.Text(811), Ctx.Text(812)});
    CB_Find_All->setText(Ctx.Text(813));
    L_Update_Option->setText(Ctx.Text(814));
    // Rebuilt on every call, which resets the choice to the first option; Form_Show restores the
    // saved choice after calling this.
    CB_Update_Options->clear();
    CB_Update_Options->addItems({Ctx.Text(815), Ctx.Text(816), Ctx.Text(817)});
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Option_Read_Back->setText(Ctx.Text(818));
    Btn_Cancel->setText(Ctx.Text(819));
    Btn_Update->setText(Ctx.Text(820));
    Btn_Try_Emulator->setText(Ctx.Text(1049));
    if (FTry_Emulator)
        FTry_Emulator->Set_Lang();
    for (std::size_t i = 0; i < E_IP.size(); ++i)
        E_IP[i]->setToolTip(Ctx.Text(821 + static_cast<int>(i)));
    Btn_COM_List->setToolTip(Ctx.Text(828));
    Btn_Search->setToolTip(Ctx.Text(829));
    LV_Devices->setToolTip(Ctx.Text(830));
    CB_Find_All->setToolTip(Ctx.Text(831));
    CB_Update_Options->setToolTip(Ctx.Text(832));
    CB_Update_Option_Read_Back->setToolTip(Ctx.Text(833));
    Btn_Cancel->setToolTip(Ctx.Text(834));
    Btn_Update->setToolTip(Ctx.Text(835));
}

void TFBoot::Form_Show() {
    Set_Lang();
    // Every panel is hidden first, and only the serial form (0) and the Ethernet form (1) then
    // show their address panel and the options, so form 2 or any other value shows none of them.
    for (QWidget* panel : {P_IP_Address, P_Serial, P_Options, P_Eth_Search})
        panel->hide();
    QWidget* address = Form_Type == 0 ? P_Serial : Form_Type == 1 ? P_IP_Address : nullptr;
    if (address == nullptr)
        return;
    address->show();
    P_Options->show();
    CB_Update_Options->setCurrentIndex(Ctx.ws.Upd_Option_Index);
    CB_Update_Option_Read_Back->setChecked(Ctx.ws.Upd_Read_Back);
    if (Form_Type == 1) {
        std::array<std::string, 4> octets;
        // A stored address that is empty or does not split into four parts leaves the fields
        // unchanged.
        if (!Ctx.ws.Last_IP.empty() && Split_IP_Address(Ctx.ws.Last_IP, octets)) {
            for (std::size_t i = 0; i < E_IP.size(); ++i)
                E_IP[i]->setText(To_Q(octets[i]));
        }
        E_IP[0]->setFocus();
    } else {
        // The port list is read again at each showing, so ports plugged in meanwhile appear.
        update_ComPort();
        CB_COM_Port->setFocus();
    }
}

void TFBoot::update_ComPort() {
    CB_COM_Port->clear();
    for (const std::string& port : List_COM_Ports())
        CB_COM_Port->addItem(To_Q(port));
    CB_COM_Port->setCurrentIndex(0);
}

std::string TFBoot::Entered_IP() const {
    std::string ip = From_Q(E_IP[0]->text());
    for (std::size_t i = 1; i < E_IP.size(); ++i)
        ip += "." + From_Q(E_IP[i]->text());
    return ip;
}

TFBoot::~TFBoot() {
    // A check still running ends at its next look; an updater is waited for.
    cancel_ = true;
}

void TFBoot::done(int result) {
    if (busy_)
        cancel_ = true;
    Step_Window::done(result);
}

void TFBoot::Btn_UpdateClick() {
    if (busy_)
        return;
    // The serial form only stores its options, the USB form does nothing here, and only the
    // Ethernet form goes on to the device check.
    if (Form_Type == 0) {
        Ctx.ws.Upd_Option_Index = CB_Update_Options->currentIndex();
        Ctx.ws.Upd_Read_Back = CB_Update_Option_Read_Back->isChecked();
    }
    if (Form_Type != 1)
        return;
    const std::string ip = Entered_IP();
    // The address is captured by value because the callback runs later, once the device has
    // answered; the settings are stored only then, so a failed check keeps the previous Last_IP.
    Check_Device(ip, [this, ip] {
        Ctx.ws.Last_IP = ip;
        Ctx.ws.Upd_Option_Index = CB_Update_Options->currentIndex();
        Ctx.ws.Upd_Read_Back = CB_Update_Option_Read_Back->isChecked();
        const Updater_Params params{ip, static_cast<Update_Option>(Ctx.ws.Upd_Option_Index),
                                    Ctx.ws.Upd_Read_Back, Ctx.ws.Master_Dir, Ctx.ws.Conf_Dir};
        // The updater starts only when File_Step reports that writing its parameter file
        // succeeded.
        if (File_Step(Ctx, [&] { Compile_XML_Parameter(Ctx.ws.Exe_Dir, params); }))
            Run_Updater();
    });
}

// Busy locks what would change or hide the running work but leaves Cancel enabled; Run_Updater
// disables Cancel separately, and it comes back only when busy ends.
void TFBoot::Set_Busy(bool busy) {
    busy_ = busy;
    // The emulator window would leave the work running unseen behind it.
    Btn_Update->setEnabled(!busy);
    Btn_Try_Emulator->setEnabled(!busy);
    // The address the work runs on stays as it was started.
    for (QLineEdit* octet : E_IP)
        octet->setReadOnly(busy);
    CB_COM_Port->setEnabled(!busy);
    if (!busy)
        Btn_Cancel->setEnabled(true);
}

void TFBoot::Check_Device(const std::string& ip, std::function<void()> reached) {
    Set_Busy(true);
    // Cleared for this run, since an earlier cancel may have left it set.
    cancel_ = false;
    PB_Check->setGeometry(0, 0, P_Button->width(), Check_Bar_Height);
    PB_Check->show();
    PB_Check->raise();
    // The check waits for the device on a thread of its own, so that the
    // window stays responsive and Cancel can stop it.
    Ping_Clock clock = Steady_Ping_Clock();
    clock.Now = clock_now_;
    clock.Cancelled = [this] { return cancel_.load(); };
    // ping_res is copied into the job and the result is copied back only in the continuation, so
    // the member itself is written only on the GUI thread.
    work_.Start([this, ip, clock, res = ping_res,
                 reached = std::move(reached)]() mutable -> Background_Work::Then {
        const bool found = Send_Ping(*echo_, ip, res, clock);
        return [this, found, res, reached] {
            PB_Check->hide();
            Set_Busy(false);
            ping_res = res;
            // After a cancel nothing is reported, even when the device answered.
            if (cancel_)
                return;
            if (found)
                reached();
            else if (ping_res == 2)
                Ctx.dialogs.Warning(Ctx.texts[836]);
            else
                Ctx.dialogs.Error(Ctx.texts[837]);
        };
    });
}

std::optional<std::filesystem::path> TFBoot::Find_Updater() const {
    // The program folder is searched first, then the folder beside the executable; the first
    // regular file there that the user may execute is used, and the error_code overload makes an
    // unreadable path count as not found instead of throwing.
    for (const std::filesystem::path& folder : {Ctx.ws.Exe_Dir, exe_folder_}) {
        const std::filesystem::path program = Updater_Program(folder);
        std::error_code ec;
        if (std::filesystem::is_regular_file(program, ec) && access(program.c_str(), X_OK) == 0)
            return program;
    }
    return std::nullopt;
}

void TFBoot::Run_Updater() {
    const std::optional<std::filesystem::path> updater = Find_Updater();
    if (!updater) {
        Ctx.dialogs.Error(Format_Texts(
            Ctx.texts[Text_Updater_Missing],
            {Updater_Program("").string(), Ctx.ws.Exe_Dir.string(), exe_folder_.string()}));
        return;
    }
    Set_Busy(true);
    // The updater cannot be stopped halfway: Cancel says so by its look.
    Btn_Cancel->setEnabled(false);
    // The windows repaint while the updater runs, but take no input.
    blocker_ = std::make_unique<Input_Blocker>();
    // Gives the updater VANTOREL_HOME and a progress pipe; it is stopped if it stays silent longer
    // than updater_quiet_limit_ before saying it is done, which returns Program_Run::Stopped.
    Run_Options options;
    options.environment = {"VANTOREL_HOME=" + Ctx.ws.Exe_Dir.string()};
    options.progress_variable = Updater_Progress_Variable;
    options.limit = updater_quiet_limit_;
    options.stop_at_limit = true;
    // The options are copied into the job so that ended can be set there; it writes the local
    // status, which the continuation takes by value and which stays 0 if ended is never called.
    work_.Start([this, program = *updater, options]() mutable -> Background_Work::Then {
        int status = 0;
        options.ended = [&status](int wait_status) { status = wait_status; };
        const Program_Run run = Start_Program(program, "", options);
        return [this, program, run, status] {
            blocker_.reset();
            Set_Busy(false);
            Report_Updater_End(program, run, status);
        };
    });
}

void TFBoot::Report_Updater_End(const std::filesystem::path& updater, Program_Run run, int status) {
    // An Ended run is reported only for a signal or an exit status above Last_Updater_Exit, since
    // the updater shows its other outcomes itself; Still_Running gets no message.
    if (run == Program_Run::Not_Started) {
        Ctx.dialogs.Error(Format_Texts(Ctx.texts[Text_Updater_Not_Started], {updater.string()}));
    } else if (run == Program_Run::Stopped) {
        const auto seconds = std::chrono::duration<double>(updater_quiet_limit_).count();
        char text[32];
        // %g drops needless digits: 60000 ms prints as "60" and 1500 ms as "1.5".
        std::snprintf(text, sizeof text, "%g", seconds);
        Ctx.dialogs.Error(Format_Texts(Ctx.texts[Text_Updater_Stalled], {text}));
    } else if (run == Program_Run::Ended) {
        // A crash leaves no window of the updater behind to say what happened.
        if (WIFSIGNALED(status)) {
            // sigabbrev_np gives the name without its prefix, e.g. "KILL" for signal 9, or null
            // for a number it does not know, in which case the bare number is shown.
            const char* name = sigabbrev_np(WTERMSIG(status));
            Ctx.dialogs.Error(Format_Texts(
                Ctx.texts[Text_Updater_Killed],
                {name != nullptr ? std::string("SIG") + name : std::to_string(WTERMSIG(status))}));
        } else if (WIFEXITED(status) && WEXITSTATUS(status) > Last_Updater_Exit) {
            Ctx.dialogs.Error(Format_Texts(Ctx.texts[Text_Updater_Strange_Exit],
                                           {std::to_string(WEXITSTATUS(status))}));
        }
    }
}

} // namespace vantorel::ui
