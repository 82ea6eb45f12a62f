/*
 * Builds the main window, whose step buttons at fixed places lead to the other windows, and runs
 * the periodic check for a newer version. The constructor lays out the canvas, sizes it, starts
 * the workspace and then captions every control. The other windows arrive later through
 * Set_Windows, and Btn_Click ignores clicks until they have. Every step except new, open, info,
 * options and close needs an open configuration. Timer_Update first fires after one minute and
 * hands the check to checker_; Show_Version_Answer restarts it at two hours while the options keep
 * the check enabled, and closing or a quit signal saves the settings.
 */
#include "ui/TFDiroruzuvFirmWare.h"

#include "app/build_constants.h"
#include "app/language_copies.h"
#include "app/maker_web.h"
#include "app/open_conf.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "image/bank.h"
#include "image/left_out.h"
#include "nmea/catalogue.h"
#include "platform/program_folder.h"
#include "ui/TFAbout.h"
#include "ui/TFBoot.h"
#include "ui/TFEtherCATSlave.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFNMEA_0183_Set_Access.h"
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFParGen.h"
#include "ui/TFSoftOptions.h"
#include "ui/click_label.h"
#include "ui/dialog_service.h"
#include "ui/export_steps.h"
#include "ui/grid/table_window.h"
#include "ui/keyboard.h"
#include "ui/look.h"
#include "ui/qt_translation.h"
#include "ui/step_window.h"
#include "util/error.h"
#include "util/file_io.h"

#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>

namespace vantorel::ui {

namespace {

// 60000 ms, one minute: the wait before the first version check after start-up.
constexpr int First_Check_Ms = 60000;
// 7200000 ms, two hours: the wait between later checks, set once the first answer has come.
constexpr int Next_Check_Ms = 7200000;

// Indexes into Ctx.texts for the messages this window shows itself.
constexpr int Text_No_Project = 18;
constexpr int Text_New_Version = 19;
constexpr int Text_Folder_Not_Writable = 1201;

// A label on the canvas at a fixed place and size; its text is set later, by Set_Lang or from the
// workspace.
QLabel* Label(QWidget* parent, const char* name, QPoint pos, QSize size) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(QRect(pos, size));
    return label;
}

} // namespace

// Timer_Update is only configured here. Switch_Timer starts it further down, once Start_Workspace
// has loaded the settings that say whether the check is enabled.
TFDiroruzuvFirmWare::TFDiroruzuvFirmWare(App_Context& ctx, const std::filesystem::path& exe_dir,
                                         Version_Check check_version)
    : Ctx(ctx), checker_(new Version_Checker(std::move(check_version), this)),
      Timer_Update(new QTimer(this)) {
    setObjectName(QStringLiteral("TFDiroruzuvFirmWare"));
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    Timer_Update->setInterval(First_Check_Ms);
    connect(Timer_Update, &QTimer::timeout, this, &TFDiroruzuvFirmWare::Timer_UpdateTimer);
    // The checker answers later through Finished, so Timer_UpdateTimer returns at once and
    // Show_Version_Answer carries on from there.
    connect(checker_, &Version_Checker::Finished, this, &TFDiroruzuvFirmWare::Show_Version_Answer);

    // The program-wide set-up, in the order the other windows rely on.
    Lay_Out_352();
    if (Ctx.dev.show_all_steps)
        Lay_Out_Hidden_Steps();
    // A larger desktop font: the canvas grows with it.
    Scale_Placed(*canvas_);
    // Scale_Placed may have grown the canvas, so the window is fixed again at the canvas's new
    // size.
    Set_Canvas_Size(canvas_->size());
    // An empty string means the language loaded without error. Any error is shown only after the
    // title and labels below are set.
    const std::string lang_error =
        Start_Workspace(Ctx.ws, Ctx.texts, exe_dir, Shipped_Language_Folder());
    Switch_Timer();
    setWindowTitle(To_Q(Ctx.ws.Title_Text));
    L_SW_Code->setText(To_Q(Ctx.ws.SW_Code));
    L_SW_Desc->setText(To_Q(Ctx.ws.SW_Desc));
    Use_Qt_Translation(Ctx.ws.Lang_Name);
    if (!lang_error.empty())
        Ctx.dialogs.Error(lang_error);
    if (!Ctx.ws.Newer_Languages.empty())
        Ctx.dialogs.Warning(Newer_Languages_Text(Ctx.texts, Ctx.ws.Newer_Languages));
    if (!Can_Write_In(Ctx.ws.Exe_Dir) || !Can_Write_In(Ctx.ws.Projects_Dir))
        Ctx.dialogs.Warning(
            Format_Texts(Ctx.texts[Text_Folder_Not_Writable], {Ctx.ws.Exe_Dir.string()}));
    // Set_Lang needs the text table that Start_Workspace loaded, and it also fills the
    // configuration labels from Ctx.ws.
    Set_Lang();
    Ctx.clipboard = Row_Clipboard{};
    NMEA0183_Map();
}

// Step buttons start hidden and unplaced. Lay_Out_352 moves and shows five of them, and
// Lay_Out_Hidden_Steps shows the other six in the developer view. Each click goes to Btn_Click,
// which tells the buttons apart by pointer.
QPushButton* TFDiroruzuvFirmWare::Step_Button(const char* name, const char* icon) {
    auto* button = new QPushButton(canvas_);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("step", true);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(170, 36);
    button->hide();
    connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
    return button;
}

// Picture buttons sit in one row at the top right, 58 pixels apart (516, 574, 632), and are
// visible from the start.
QPushButton* TFDiroruzuvFirmWare::Picture_Button(const char* name, const char* icon, int left) {
    auto* button = new QPushButton(canvas_);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("picture", true);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    button->setIconSize(QSize(36, 36));
    button->setGeometry(left, 8, 50, 50);
    connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
    return button;
}

void TFDiroruzuvFirmWare::Lay_Out_352() {
    // The controls stand at fixed places on a canvas, which scrolls when the
    // screen is smaller than the window.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("Canvas"));
    scroll->setWidget(canvas_);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);

    L_SW_Code = Label(canvas_, "L_SW_Code", {16, 8}, {400, 32});
    L_SW_Desc = Label(canvas_, "L_SW_Desc", {16, 42}, {480, 18});
    L_Begin = Label(canvas_, "L_Begin", {16, 84}, {60, 18});
    L_Begin->setProperty("stepTitle", true);
    Shape2 = new QFrame(canvas_);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setGeometry(80, 70, 348, 36);
    L_Name_Conf = Label(canvas_, "L_Name_Conf", {87, 75}, {336, 14});
    L_Name_Conf_L2 = Label(canvas_, "L_Name_Conf_L2", {87, 88}, {336, 14});
    // Eight step titles, 44 pixels apart from y 128, so title i sits 16 pixels below the top of
    // the step-button row placed at 112 + 44 × i. For example, i = 2 gives y 216. Only the first
    // four are visible.
    for (int i = 0; i < 8; ++i) {
        L_Step[i] = Label(canvas_, "", {16, 128 + 44 * i}, {60, 18});
        L_Step[i]->setObjectName(QStringLiteral("L_Step_%1").arg(i + 1));
        L_Step[i]->setProperty("stepTitle", true);
        L_Step[i]->setVisible(i < 4);
    }

    Btn_Info = Picture_Button("Btn_Info", "information", 516);
    Btn_Opz = Picture_Button("Btn_Opz", "options", 574);
    Btn_Close = Picture_Button("Btn_Close", "close", 632);
    Btn_New = Step_Button("Btn_New", "new");
    Btn_Open = Step_Button("Btn_Open", "open");
    Btn_Prm_Gen = Step_Button("Btn_Prm_Gen", "communication");
    Btn_NMEA0183_Access = Step_Button("Btn_NMEA0183_Access", "nmea_access");
    Btn_CreateBin = Step_Button("Btn_CreateBin", "update_device");
    Btn_PROFINET_XML = Step_Button("Btn_PROFINET_XML", "profinet_xml");
    Btn_PROFINET_Map = Step_Button("Btn_PROFINET_Map", "objects_map");
    Btn_MQTT_Set_Topic = Step_Button("Btn_MQTT_Set_Topic", "mqtt_topics");
    Btn_EtherCAT_Set_Access = Step_Button("Btn_EtherCAT_Set_Access", "ethercat_access");
    Btn_EtherCAT_ESI_File = Step_Button("Btn_EtherCAT_ESI_File", "esi_file");
    Btn_NMEA0183_Sentences = Step_Button("Btn_NMEA0183_Sentences", "nmea_access");
    // New and Open share the first row. Communication, NMEA access and device update each take a
    // row 44 pixels lower, so Btn_CreateBin lands at y 244, the value the positions below are
    // derived from.
    for (auto [button, pos] : {std::pair{Btn_New, QPoint(80, 112)},
                               {Btn_Open, {258, 112}},
                               {Btn_Prm_Gen, {80, 156}},
                               {Btn_NMEA0183_Access, {80, 200}},
                               {Btn_CreateBin, {80, 244}}}) {
        button->move(pos);
        button->show();
    }

    L_Tarvex = new Click_Label(canvas_);
    L_Tarvex->setObjectName(QStringLiteral("L_Tarvex"));
    L_Tarvex->setText(QStringLiteral("Tarvex"));
    // Aligned with the fourth step title, at y 260.
    L_Tarvex->setGeometry(565, L_Step[3]->y(), 110, 24);
    connect(L_Tarvex, &Click_Label::clicked, this,
            [this] { Ctx.dialogs.Open_Url(Home_Page_Url()); });

    Shape1 = new QFrame(canvas_);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::HLine);
    // 51 pixels under the last default step button: 244 + 51 = 295.
    Shape1->setGeometry(10, Btn_CreateBin->y() + 51, 674, 1);

    // The update link sits 12 pixels under the line (y 307) and stays hidden until a version check
    // reports a newer one.
    LL_Update = Label(canvas_, "LL_Update", {80, Shape1->y() + 12}, {520, 18});
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this,
            [this](const QString& link) { Ctx.dialogs.Open_Url(From_Q(link)); });

    // Canvas height 244 + 152 = 396 for the default layout. Lay_Out_Hidden_Steps recomputes it the
    // same way from its own last button.
    Set_Canvas_Size({694, Btn_CreateBin->y() + 152});

    // The steps first, in their order, then the three picture buttons.
    QWidget* previous = Btn_New;
    // setTabOrder is chained pair by pair, so focus follows this list; the buttons hidden outside
    // the developer view are in the chain too.
    for (QWidget* next : std::initializer_list<QWidget*>{
             Btn_Open, Btn_Prm_Gen, Btn_NMEA0183_Access, Btn_CreateBin, Btn_PROFINET_Map,
             Btn_NMEA0183_Sentences, Btn_MQTT_Set_Topic, Btn_EtherCAT_Set_Access,
             Btn_EtherCAT_ESI_File, Btn_PROFINET_XML, Btn_Info, Btn_Opz, Btn_Close}) {
        setTabOrder(previous, next);
        previous = next;
    }
    Btn_New->setFocus();
    Enter_Presses_Buttons(*this);
}

// The window and the canvas get the same fixed size, so the user cannot resize the window and the
// scroll area holds exactly the canvas.
void TFDiroruzuvFirmWare::Set_Canvas_Size(QSize size) {
    canvas_->setFixedSize(size);
    setFixedSize(size);
}

// The developer view: the steps the sibling variants show, in a second column.
void TFDiroruzuvFirmWare::Lay_Out_Hidden_Steps() {
    // Starts at the communication row (y 156) in Open's column. The six buttons take y 156 to 376
    // and top ends at 420, so last is 376, the line moves to 427, the link to 439 and the canvas
    // height becomes 528.
    int top = Btn_Prm_Gen->y();
    for (QPushButton* button : {Btn_PROFINET_Map, Btn_NMEA0183_Sentences, Btn_MQTT_Set_Topic,
                                Btn_EtherCAT_Set_Access, Btn_EtherCAT_ESI_File, Btn_PROFINET_XML}) {
        button->move(Btn_Open->x(), top);
        button->show();
        top += 44;
    }
    const int last = top - 44;
    Shape1->move(Shape1->x(), last + 51);
    LL_Update->move(LL_Update->x(), Shape1->y() + 12);
    Set_Canvas_Size({canvas_->width(), last + 152});
}

// Text indexes 0 to 8 caption the begin and step titles. Each step button takes a caption index
// and a tooltip index from the table below.
void TFDiroruzuvFirmWare::Set_Lang() {
    L_Begin->setText(Ctx.Text(0));
    for (int i = 0; i < 8; ++i)
        L_Step[i]->setText(Ctx.Text(1 + i));
    Btn_Info->setToolTip(Ctx.Text(12));
    Btn_Opz->setToolTip(Ctx.Text(13));
    Btn_Close->setToolTip(Ctx.Text(14));
    struct Caption {
        QPushButton* button;
        int text;
        int hint;
    };
    // Btn_NMEA0183_Sentences shares caption 21 with Btn_NMEA0183_Access and differs only in its
    // tooltip.
    const Caption steps[] = {{Btn_New, 15, 22},
                             {Btn_Open, 16, 23},
                             {Btn_CreateBin, 17, 26},
                             {Btn_Prm_Gen, 20, 24},
                             {Btn_NMEA0183_Access, 21, 25},
                             {Btn_PROFINET_XML, 27, 28},
                             {Btn_PROFINET_Map, 29, 30},
                             {Btn_MQTT_Set_Topic, 32, 33},
                             {Btn_EtherCAT_Set_Access, 34, 35},
                             {Btn_EtherCAT_ESI_File, 36, 37},
                             {Btn_NMEA0183_Sentences, 21, 600}};
    for (const Caption& step : steps) {
        step.button->setText(Ctx.Text(step.text));
        step.button->setToolTip(Ctx.Text(step.hint));
    }
    // The configuration labels are worded from the text table too, so a language change must redo
    // them.
    Show_Conf_Labels();
}

// With no configuration open, texts 9 and 10 fill both lines; otherwise text 11 heads the
// configuration's name.
void TFDiroruzuvFirmWare::Show_Conf_Labels() {
    if (!Ctx.ws.Conf_Name.empty()) {
        L_Name_Conf->setText(Ctx.Text(11));
        L_Name_Conf_L2->setText(To_Q(Ctx.ws.Conf_Name));
    } else {
        L_Name_Conf->setText(Ctx.Text(9));
        L_Name_Conf_L2->setText(Ctx.Text(10));
    }
}

// The main window is captioned first, then each step window in the order Language_Order gives.
void TFDiroruzuvFirmWare::Change_Language() {
    Set_Lang();
    for (Step_Window* window : windows_.Language_Order())
        window->Set_Lang();
}

// New, Open, Close, Info and Options work with no configuration open. Every other step first needs
// one; without it the no-project message is shown and nothing opens.
void TFDiroruzuvFirmWare::Btn_Click(QPushButton* button) {
    if (windows_.FNew_Project == nullptr)
        return; // the windows are being created after the first showing
    if (button == Btn_New) {
        Create_New_Project();
    } else if (button == Btn_Open) {
        Open_Project();
    } else if (button == Btn_Close) {
        close();
    } else if (button == Btn_Info) {
        windows_.FAbout->exec();
    } else if (button == Btn_Opz) {
        // Settings are saved and the timer rechecked only when the options dialog is accepted;
        // cancelling changes neither.
        if (windows_.FSoftOptions->exec() == QDialog::Accepted) {
            if (const std::string error = Save_Settings(); !error.empty())
                Ctx.dialogs.Error(error);
            Switch_Timer();
        }
    } else if (!Ctx.ws.Is_Conf_Open()) {
        Ctx.dialogs.Error(Ctx.texts[Text_No_Project]);
    } else if (button == Btn_Prm_Gen) {
        windows_.FParGen->exec();
    } else if (button == Btn_NMEA0183_Access) {
        windows_.FNMEA_0183_Set_Access2->exec();
    } else if (button == Btn_NMEA0183_Sentences) {
        windows_.FNMEA_0183_Set_Access->exec();
    } else if (button == Btn_PROFINET_XML) {
        PROFINET_XML();
    } else if (button == Btn_PROFINET_Map) {
        ui::PROFINET_Map(Ctx);
    } else if (button == Btn_MQTT_Set_Topic) {
        windows_.FMQTT_Set_Topic->exec();
    } else if (button == Btn_EtherCAT_Set_Access) {
        windows_.FEtherCATSlave->exec();
    } else if (button == Btn_EtherCAT_ESI_File) {
        EtherCAT_ESI_File(Ctx);
    } else if (button == Btn_CreateBin) {
        Update_Device();
    }
}

void TFDiroruzuvFirmWare::Create_New_Project() {
    if (windows_.FNew_Project->exec() == QDialog::Accepted)
        Show_Conf_Labels();
}

// The name chosen in FOpenConf is read only after acceptance, then opened in the workspace and
// shown in the labels.
void TFDiroruzuvFirmWare::Open_Project() {
    if (windows_.FOpenConf->exec() != QDialog::Accepted)
        return;
    Open_Configuration(Ctx.ws, windows_.FOpenConf->Name_Conf());
    Show_Conf_Labels();
}

// An empty name from Unpack_Archive means nothing was unpacked, and the open configuration stays
// as it was.
void TFDiroruzuvFirmWare::Open_Archive(const std::filesystem::path& archive) {
    const std::string name = Unpack_Archive(Ctx, archive);
    if (name.empty())
        return;
    Open_Configuration(Ctx.ws, name);
    Show_Conf_Labels();
}

void TFDiroruzuvFirmWare::PROFINET_XML() {
    ui::PROFINET_XML(Ctx, *windows_.FProfinetFileName);
}

void TFDiroruzuvFirmWare::Update_Device() {
    // A stale image must not reach the device: without a fresh one the
    // update window stays closed. Nor does one that leaves out rules the user
    // enabled, unless the user says so.
    try {
        // Compile_Bank and Save_Bank report failure by throwing File_Error. The catch turns it
        // into one error dialog and returns before the boot window opens.
        const Bank_Result bank = Compile_Bank(Ctx.ws);
        // An empty question means the image leaves nothing out. Otherwise a refusal from
        // Confirm_Loss returns here, before anything is saved.
        if (const std::string question = Send_Question(Ctx.texts, bank);
            !question.empty() && !Ctx.dialogs.Confirm_Loss(question))
            return;
        Save_Bank(Ctx.ws, bank.image);
    } catch (const File_Error& e) {
        Ctx.dialogs.Error(File_Error_Text(Ctx, e));
        return;
    }
    windows_.FBoot->Form_Type = 1;
    windows_.FBoot->exec();
}

void TFDiroruzuvFirmWare::Switch_Timer() {
    // A running countdown goes on: confirming the options must not put the
    // next check off.
    if (!Ctx.ws.Update_Timer_Enabled())
        Timer_Update->stop();
    else if (!Timer_Update->isActive())
        Timer_Update->start();
}

bool TFDiroruzuvFirmWare::Update_Timer_Active() const {
    return Timer_Update->isActive();
}

// The timer is stopped while the check runs, so no second check starts before an answer comes;
// Show_Version_Answer restarts it.
void TFDiroruzuvFirmWare::Timer_UpdateTimer() {
    Timer_Update->stop();
    checker_->Start();
}

// Each answer either replaces the link or hides it, so a "no newer version" answer removes a link
// shown earlier. The text is HTML-escaped because the label shows rich text. The link opens
// through the linkActivated connection made in Lay_Out_352.
void TFDiroruzuvFirmWare::Show_Version_Answer(bool newer) {
    if (newer) {
        LL_Update->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(To_Q(Download_Page_Url()), Ctx.Text(Text_New_Version).toHtmlEscaped()));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    // From now on checks are two hours apart. setInterval alone leaves a stopped timer stopped.
    Timer_Update->setInterval(Next_Check_Ms);
    // The options may have switched the check off meanwhile.
    if (Ctx.ws.Update_Timer_Enabled())
        Timer_Update->start();
}

void TFDiroruzuvFirmWare::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) { // not when restored from the task bar
        // The window is fitted and centred before the base class handles the show.
        Fit_To_Screen(*this, *canvas_);
        Centre_On_Screen(*this);
    }
    QWidget::showEvent(event);
}

// An empty string means the settings were saved; a File_Error becomes its message text.
std::string TFDiroruzuvFirmWare::Save_Settings() {
    try {
        Save_Setting(Ctx.ws);
    } catch (const File_Error& e) {
        return File_Error_Text(Ctx, e);
    }
    return {};
}

void TFDiroruzuvFirmWare::closeEvent(QCloseEvent* event) {
    // The program ends even when its settings cannot be kept.
    if (const std::string error = Save_Settings(); !error.empty())
        Ctx.dialogs.Error(error);
    event->accept();
}

void TFDiroruzuvFirmWare::Quit_By_Signal() {
    if (const std::string error = Save_Settings(); !error.empty())
        std::cerr << "vantorel: " << error << '\n';
}

} // namespace vantorel::ui
