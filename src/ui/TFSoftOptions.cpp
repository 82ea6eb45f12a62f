/*
 * Implements an options dialog with three tab pages. The first lists the languages found in the
 * language directory as pages of clickable flag-and-label slots. The second handles the internet
 * connection and the update check. The third holds two settings. Form_Show reloads every control
 * from Ctx.ws each time the window shows. Edits stay in the widgets and in Language_In_Use until
 * OK writes them back to Ctx.ws. Picking a language loads its texts at once, though.
 * Version_Checker runs the update check, and its Finished signal shows the answer as a link or as
 * a message.
 */
#include "ui/TFSoftOptions.h"

#include "app/lang_list.h"
#include "app/maker_web.h"
#include "ui/click_label.h"
#include "ui/dialog_service.h"
#include "ui/look.h"
#include "ui/qt_translation.h"
#include "util/error.h"
#include "util/file_io.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

// Flag pictures and their labels: left column, then right column.
constexpr std::array<QPoint, Lang_Slots> Picture_Pos{
    {{24, 40}, {26, 94}, {24, 148}, {254, 40}, {254, 94}, {254, 148}}};
// Each label sits beside its 48-pixel flag. For slot 0, the picture spans x 24 to 72, and its
// label starts at x 80, 16 pixels lower (40 to 56).
constexpr std::array<QPoint, Lang_Slots> Label_Pos{
    {{80, 56}, {80, 110}, {80, 164}, {310, 56}, {310, 110}, {310, 164}}};

// Check boxes share the left edge 24 and the width 460; only the top varies. Scale_Placed later
// scales these fixed places.
QCheckBox* Check_Box(QWidget* page, const char* name, int top) {
    auto* box = new QCheckBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(24, top, 460, 22);
    return box;
}

// With autoDefault off, a focused page button does not take Enter away from the window's default
// button.
QPushButton* Page_Button(QWidget* page, const char* name, QRect geometry) {
    auto* button = new QPushButton(page);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

// The flag through the program's one file reader, so that a FIFO or a huge
// file in LANGUAGE cannot stall the page; a flag that cannot be read is not shown.
QPixmap Flag_Pixmap(const std::filesystem::path& file) {
    // On a File_Error the picture stays null, and the caller then leaves the slot's picture
    // hidden.
    QPixmap picture;
    try {
        const std::string bytes = Read_File_Bytes(file);
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                             static_cast<uint>(bytes.size()));
    } catch (const File_Error&) {
    }
    return picture;
}

} // namespace

// The pages are built with fixed geometry first, and Scale_Placed then rescales them. Set_Lang
// runs last because it needs the buttons. The page selected here is replaced by the language page
// at each Form_Show.
TFSoftOptions::TFSoftOptions(App_Context& ctx, Version_Check check_version,
                             std::function<void()> change_language, QWidget* parent)
    : Step_Window(ctx, "TFSoftOptions", parent),
      checker_(new Version_Checker(std::move(check_version), this)),
      change_language_(std::move(change_language)), PC_Options(new QTabWidget(Body())),
      TS_Language(new QWidget), TS_Con_Options(new QWidget), TS_Soft_Settings(new QWidget) {
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    TS_Language->setObjectName(QStringLiteral("TS_Language"));
    TS_Con_Options->setObjectName(QStringLiteral("TS_Con_Options"));
    TS_Soft_Settings->setObjectName(QStringLiteral("TS_Soft_Settings"));
    PC_Options->addTab(TS_Language, QString());
    PC_Options->addTab(TS_Con_Options, QString());
    PC_Options->addTab(TS_Soft_Settings, QString());
    auto* body = new QVBoxLayout(Body());
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(PC_Options);
    Build_Language_Page(TS_Language);
    Build_Connection_Page(TS_Con_Options);
    Build_Settings_Page(TS_Soft_Settings);
    for (QWidget* page : {TS_Language, TS_Con_Options, TS_Soft_Settings})
        Scale_Placed(*page);

    Btn_OK = Add_Button("Btn_OK");
    Btn_Cancel = Add_Button("Btn_Cancel");
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Default_Button(Btn_OK);
    Set_Client_Size(509, 373, Border::Fixed);
    PC_Options->setCurrentWidget(TS_Con_Options);
    Set_Lang();
}

void TFSoftOptions::Build_Language_Page(QWidget* page) {
    L_Sel_Lang = new QLabel(page);
    L_Sel_Lang->setObjectName(QStringLiteral("L_Sel_Lang"));
    L_Sel_Lang->setGeometry(24, 12, 460, 20);
    // k is captured by value, so the picture and the label of each slot both report that slot's
    // own index. LangClick then maps the index to a list entry.
    for (int k = 0; k < Lang_Slots; ++k) {
        Lang_Slot& slot = slots_[static_cast<std::size_t>(k)];
        slot.Picture = new Click_Label(page);
        slot.Picture->setObjectName(QStringLiteral("I_L%1").arg(k + 1));
        slot.Picture->setGeometry(QRect(Picture_Pos[static_cast<std::size_t>(k)], QSize(48, 48)));
        slot.Picture->setScaledContents(true);
        slot.Label = new Click_Label(page);
        slot.Label->setObjectName(QStringLiteral("L_L%1").arg(k + 1));
        slot.Label->setGeometry(QRect(Label_Pos[static_cast<std::size_t>(k)], QSize(160, 18)));
        connect(slot.Picture, &Click_Label::clicked, this, [this, k] { LangClick(k); });
        connect(slot.Label, &Click_Label::clicked, this, [this, k] { LangClick(k); });
    }
    L_Page_Lang = new QLabel(page);
    L_Page_Lang->setObjectName(QStringLiteral("L_Page_Lang"));
    L_Page_Lang->setGeometry(24, 198, 200, 20);
    Btn_Prev = Page_Button(page, "Btn_Prev", {254, 194, 100, 26});
    Btn_Next = Page_Button(page, "Btn_Next", {364, 194, 100, 26});
    // Both buttons share one handler and differ only in the direction flag.
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
}

void TFSoftOptions::Build_Connection_Page(QWidget* page) {
    CB_En_Con = Check_Box(page, "CB_En_Con", 20);
    CB_Update = Check_Box(page, "CB_Update", 50);
    Btn_Check_Update = Page_Button(page, "Btn_Check_Update", {24, 86, 220, 28});
    LL_Check_Update = new QLabel(page);
    LL_Check_Update->setObjectName(QStringLiteral("LL_Check_Update"));
    LL_Check_Update->setGeometry(24, 126, 460, 20);
    // Rich text lets the update answer be a link; activating it opens the URL through the dialog
    // service.
    LL_Check_Update->setTextFormat(Qt::RichText);
    connect(LL_Check_Update, &QLabel::linkActivated, this,
            [this](const QString& link) { Ctx.dialogs.Open_Url(From_Q(link)); });
    // Both boxes re-run Update_CheckBox, so the enable state chains from the connection box to the
    // update box to the check button.
    connect(CB_En_Con, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    connect(CB_Update, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(checker_, &Version_Checker::Finished, this, &TFSoftOptions::Show_Check_Answer);
}

void TFSoftOptions::Build_Settings_Page(QWidget* page) {
    CB_Soft_Set_Jump_Table = Check_Box(page, "CB_Soft_Set_Jump_Table", 20);
    CB_DoubleClick_Auto_Size = Check_Box(page, "CB_DoubleClick_Auto_Size", 50);
}

// These labels are composed from the texts and the page state, so they are rebuilt on every
// language change.
void TFSoftOptions::Set_Lang() {
    setWindowTitle(Ctx.Text(300));
    L_SW_Desc->setText(Ctx.Text(301));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), Ctx.Text(302));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), Ctx.Text(303));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), Ctx.Text(319));
    Show_Page_Labels();
    Btn_Prev->setText(Ctx.Text(307));
    Btn_Next->setText(Ctx.Text(308));
    CB_En_Con->setText(Ctx.Text(309));
    CB_Update->setText(Ctx.Text(310));
    Btn_Check_Update->setText(Ctx.Text(311));
    Btn_OK->setText(Ctx.Text(312));
    Btn_Cancel->setText(Ctx.Text(313));
    CB_Soft_Set_Jump_Table->setText(Ctx.Text(320));
    CB_DoubleClick_Auto_Size->setText(Ctx.Text(321));
}

// Language_In_Use is reset from ws at each showing, so a pick made in a visit that ended with
// Cancel is not carried over.
void TFSoftOptions::Form_Show() {
    Language_In_Use = Ctx.ws.Lang_Name;
    Create_Lang_List();
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    // Setting the boxes would fire toggled and run Update_CheckBox once per box. Blocked here, a
    // single direct call at the end brings the enable state in line instead.
    const QSignalBlocker quiet_con(CB_En_Con);
    const QSignalBlocker quiet_update(CB_Update);
    CB_En_Con->setChecked(Ctx.ws.Enable_Internet);
    CB_Update->setChecked(Ctx.ws.Enable_Update);
    CB_Soft_Set_Jump_Table->setChecked(Ctx.ws.Enable_Jump_Field);
    CB_DoubleClick_Auto_Size->setChecked(Ctx.ws.Enable_Auto_Size);
    Update_CheckBox();
}

// The list is re-read from the language directory at every showing and always opens on page 1.
void TFSoftOptions::Create_Lang_List() {
    SL_Languages = vantorel::Create_Lang_List(Ctx.ws.Language_Dir);
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::Show_Page_Labels() {
    L_Sel_Lang->setText(To_Q(Selected_Lang_Text(Ctx.texts, Language_In_Use)));
    L_Page_Lang->setText(To_Q(Page_Lang_Text(Ctx.texts, Show_Page, pages_)));
}

// pages_ is stored before the labels are drawn, so the page count they show is current. Every
// picture is hidden first and shown again only when its flag loads. Labels are shown only for the
// slots that hold a language on this page.
void TFSoftOptions::Update_Lang_Page(int num_page) {
    const Lang_Page page = vantorel::Update_Lang_Page(SL_Languages, num_page);
    pages_ = page.Pages;
    Show_Page_Labels();
    Btn_Prev->setVisible(page.Prev_Visible);
    Btn_Next->setVisible(page.Next_Visible);
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        const Lang_Slot& slot = slots_[k];
        const bool shown = k < page.Languages.size();
        slot.Label->setVisible(shown);
        slot.Picture->setVisible(false);
        if (!shown)
            continue;
        slot.Label->setText(To_Q(page.Languages[k]));
        const auto flag = Flag_Picture(Ctx.ws.Language_Dir, page.Languages[k]);
        const QPixmap picture = flag ? Flag_Pixmap(*flag) : QPixmap();
        if (!picture.isNull()) {
            slot.Picture->setPixmap(picture);
            slot.Picture->show();
        }
    }
}

void TFSoftOptions::Btn_NextClick(bool forward) {
    Show_Page = Turn_Lang_Page(Show_Page, pages_, forward);
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
    // Slots count from 0 and pages from 1. With Lang_Slots of 6, slot 1 on page 2 maps to entry
    // (2-1)*6+1 = 7.
    const std::size_t entry = static_cast<std::size_t>((Show_Page - 1) * Lang_Slots + slot);
    // A slot past the end of the list is ignored.
    if (entry >= SL_Languages.size())
        return;
    const std::string name = Lang_Of_Entry(SL_Languages[entry]);
    if (!Ctx.dialogs.Confirm(Change_Lang_Question(Ctx.texts, Language_In_Use, name)))
        return;
    // Load_Lang reads the language name from ws, so the new name is set only for the load and the
    // Qt translation. The old name is then restored, so ws keeps it until OK.
    Language_In_Use = name;
    // The table follows the picked language now; Lang_Name only on OK.
    const std::string kept = Ctx.ws.Lang_Name;
    Ctx.ws.Lang_Name = name;
    try {
        Load_Lang(Ctx.ws, Ctx.texts);
    } catch (const File_Error& e) {
        Ctx.dialogs.Error(e.what());
    }
    Use_Qt_Translation(Ctx.ws.Lang_Name);
    Ctx.ws.Lang_Name = kept;
    // This runs the callback given at construction, and then refreshes this window's composed
    // labels.
    change_language_();
    Show_Page_Labels();
}

// For example, with the connection box unticked, the update box is disabled, and so is the check
// button, even if the update box stays ticked.
void TFSoftOptions::Update_CheckBox() {
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

// The previous answer stays hidden until Finished arrives with the new one.
void TFSoftOptions::Btn_Check_UpdateClick() {
    LL_Check_Update->hide();
    checker_->Start();
}

// Both texts are escaped because the label is rich text. Only a newer version gets a link to the
// download page.
void TFSoftOptions::Show_Check_Answer(bool newer) {
    if (newer) {
        LL_Check_Update->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(To_Q(Download_Page_Url()), Ctx.Text(314).toHtmlEscaped()));
    } else {
        LL_Check_Update->setText(Ctx.Text(315).toHtmlEscaped());
    }
    LL_Check_Update->show();
}

// Every control is written back to ws here, and the language name takes effect in ws only at this
// point.
void TFSoftOptions::Btn_OKClick() {
    Ctx.ws.Lang_Name = Language_In_Use;
    Ctx.ws.Enable_Internet = CB_En_Con->isChecked();
    Ctx.ws.Enable_Update = CB_Update->isChecked();
    Ctx.ws.Enable_Jump_Field = CB_Soft_Set_Jump_Table->isChecked();
    Ctx.ws.Enable_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

} // namespace vantorel::ui
