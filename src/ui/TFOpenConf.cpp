/*
 * Lets the user pick an existing configuration or bring one in from an archive, and leaves the
 * chosen name in name_conf_ for the caller to read after OK. Each showing reloads the names, sorts
 * them in a locale-aware natural order, fills the list with its signals blocked, and preselects
 * one through Preselect_Conf. Selection changes keep name_conf_ in step with the list.
 * Unpack_Archive unpacks into a copy of the workspace and retries under a free name when the
 * archive's own name is taken.
 */
#include "ui/TFOpenConf.h"

#include "app/config_pack.h"
#include "app/open_conf.h"
#include "app/workspace.h"
#include "text/ui_texts.h"
#include "ui/dialog_service.h"
#include "ui/grid/table_window.h"
#include "util/error.h"

#include <QCollator>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vantorel::ui {

TFOpenConf::TFOpenConf(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFOpenConf", parent), Label1(new QLabel(Body())),
      ListBox1(new QListWidget(Body())), Btn_Archive(Add_Button("Btn_Archive")),
      Btn_OK(Add_Button("Btn_OK")), Btn_Cancel(Add_Button("Btn_Cancel")) {
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    auto* body = new QVBoxLayout(Body());
    body->setContentsMargins(16, 6, 16, 8);
    body->setSpacing(4);
    body->addWidget(Label1);
    body->addWidget(ListBox1, 1);

    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(Btn_Archive, &QPushButton::clicked, this, &TFOpenConf::Btn_ArchiveClick);
    // OK accepts at once: name_conf_ already holds the row set by the preselection or by the last
    // selection change.
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Enter opens the selected entry through the default button.
    connect(ListBox1, &QListWidget::itemDoubleClicked, Btn_OK, &QPushButton::click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Default_Button(Btn_OK);
    Set_Client_Size(377, 351, Border::Resizable);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    setWindowTitle(Ctx.Text(200));
    L_SW_Desc->setText(Ctx.Text(201));
    Label1->setText(Ctx.Text(202));
    Btn_OK->setText(Ctx.Text(203));
    Btn_Cancel->setText(Ctx.Text(204));
    ListBox1->setToolTip(Ctx.Text(205));
    Btn_OK->setToolTip(Ctx.Text(206));
    Btn_Cancel->setToolTip(Ctx.Text(207));
    Btn_Archive->setText(Ctx.Text(1260));
    Btn_Archive->setToolTip(Ctx.Text(1261));
}

void TFOpenConf::Form_Show() {
    SL = Load_Existing_Configuration(Ctx.ws.Projects_Dir);
    // In the user's alphabet, numbers by their value: "9-first" before
    // "10-second", "Ärger" among the A.
    // The C locale has no alphabet: the root one's order, which English has.
    const QLocale user;
    QCollator collator(user.language() == QLocale::C ? QLocale(QLocale::English) : user);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps names that compare equal, such as ones differing only in case, in their
    // loaded order.
    std::stable_sort(SL.begin(), SL.end(), [&collator](const std::string& a, const std::string& b) {
        return collator.compare(To_Q(a), To_Q(b)) < 0;
    });
    // With signals blocked, clear and setCurrentRow do not call ListBox1Click, so name_conf_ is
    // set below from the same index.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (const std::string& name : SL)
        ListBox1->addItem(To_Q(name));
    const int selected = Preselect_Conf(SL, Ctx.ws);
    ListBox1->setCurrentRow(selected);
    // A negative index from Preselect_Conf means no row, and the name is left empty.
    name_conf_ = selected >= 0 ? SL[static_cast<std::size_t>(selected)] : std::string();
}

void TFOpenConf::ListBox1Click(int row) {
    // A row of -1 (no current item) or one past the list leaves the previous name in place.
    if (row >= 0 && row < static_cast<int>(SL.size()))
        name_conf_ = SL[static_cast<std::size_t>(row)];
}

void TFOpenConf::Btn_ArchiveClick() {
    // The filter is text 1262 followed by the extension pattern in parentheses, for example
    // "<text> (*.vcfg)" when Pack_Extension is ".vcfg".
    const std::string filter = Ctx.texts[1262] + " (*" + std::string(Pack_Extension) + ")";
    const auto archive =
        Ctx.dialogs.Open_File_Name(Ctx.texts[1260], QDir::homePath().toStdString(), filter);
    // A cancelled file dialog yields no path, and the window stays as it was.
    if (!archive)
        return;
    // The main window opens it after OK.
    if (std::string name = Unpack_Archive(Ctx, *archive); !name.empty()) {
        name_conf_ = std::move(name);
        accept();
    }
}

std::string Unpack_Archive(App_Context& ctx, const std::filesystem::path& archive) {
    constexpr int Text_Name_Exists = 106;
    constexpr int Text_Other_Name = 1565;
    // Unpacking fills a copy of the workspace, and its Conf_Name is what the function returns at
    // the end.
    Workspace made = ctx.ws;
    // The first name tried is the archive's file name without its extension, so plant.vcfg gives
    // plant.
    const std::string name = archive.stem().string();
    try {
        Pack_Refusal refusal = Unpack_Configuration(made, archive, name);
        // A name in use: the archive may come in under a free one.
        if (refusal.text == Text_Name_Exists) {
            const std::string other = Free_Configuration_Name(ctx.ws, name);
            // When no free name can be found, the original refusal is reported.
            if (other.empty()) {
                ctx.dialogs.Error(Refusal_Text(ctx.texts, refusal));
                return {};
            }
            // Text 1565 is filled with the taken name and the offered one; declining ends with no
            // configuration and no further message.
            if (!ctx.dialogs.Confirm(Format_Texts(ctx.texts[Text_Other_Name], {name, other})))
                return {};
            refusal = Unpack_Configuration(made, archive, other);
        }
        // Any refusal left from either attempt is reported, and a File_Error from either attempt
        // becomes a message through the catch below.
        if (refusal) {
            ctx.dialogs.Error(Refusal_Text(ctx.texts, refusal));
            return {};
        }
    } catch (const File_Error& e) {
        ctx.dialogs.Error(File_Error_Text(ctx, e));
        return {};
    }
    return made.Conf_Name;
}

} // namespace vantorel::ui
