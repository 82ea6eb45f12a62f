/*
 * Renders the register lines given by Set_Lines in a text browser, prints them, or saves them to a
 * file whose extension selects the format. Every output goes through Map, which writes lines_ with
 * the current texts and the configuration name. The view, the printout and the file therefore
 * always come from the same lines. Set_Lang rebuilds the view, so a language change also
 * re-renders the table's texts.
 */
#include "ui/TFRegister_Map.h"

#include "ui/dialog_service.h"
#include "ui/grid/table_window.h"
#include "ui/html_print.h"
#include "util/file_io.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

constexpr int Text_Title = 1263;
constexpr int Text_Print = 1289;
constexpr int Text_Save = 1298;
constexpr int Text_Close = 1299;
constexpr int Text_No_Rule = 1564;
constexpr int Text_Overwrite = 31; // "The File already exists! ..."
// This is appended to the default name and to any chosen name whose extension names no format. For
// example, "plant" becomes "plant.html" and "plant.txt" becomes "plant.txt.html".
constexpr const char* Default_Extension = ".html";

} // namespace

TFRegister_Map::TFRegister_Map(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFRegister_Map", parent), TB_Map(new QTextBrowser(Body())) {
    TB_Map->setObjectName(QStringLiteral("TB_Map"));
    // A narrow column wraps at blanks, else the view scrolls sideways: a word
    // or a number is never cut in two.
    TB_Map->setWordWrapMode(QTextOption::WordWrap);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(TB_Map);
    Btn_Print = Add_Button("Btn_Print");
    Btn_Save = Add_Button("Btn_Save");
    Btn_Close = Add_Button("Btn_Close");
    connect(Btn_Print, &QPushButton::clicked, this, &TFRegister_Map::Btn_PrintClick);
    connect(Btn_Save, &QPushButton::clicked, this, &TFRegister_Map::Btn_SaveClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    Set_Client_Size(1100, 520, Border::Resizable);
    // Set_Lang also fills the view; with no lines set yet, it shows the no-rule text.
    Set_Lang();
}

void TFRegister_Map::Set_Lang() {
    setWindowTitle(Ctx.Text(Text_Title));
    L_SW_Desc->setText(Ctx.Text(Text_Title));
    Btn_Print->setText(Ctx.Text(Text_Print));
    Btn_Save->setText(Ctx.Text(Text_Save));
    Btn_Close->setText(Ctx.Text(Text_Close));
    Show_Map();
}

// The lines are moved in and the view is redrawn at once.
void TFRegister_Map::Set_Lines(std::vector<emu::Register_Line> lines) {
    lines_ = std::move(lines);
    Show_Map();
}

void TFRegister_Map::Show_Map() {
    // An empty table would leave the user guessing: the view says why.
    if (lines_.empty())
        TB_Map->setPlainText(Ctx.Text(Text_No_Rule));
    else
        TB_Map->setHtml(To_Q(Map(emu::Map_Format::Html)));
}

std::string TFRegister_Map::Map(emu::Map_Format format) const {
    return emu::Write_Register_Map(lines_, format, Ctx.texts, Ctx.ws.Conf_Name);
}

// Cancelling the print setup returns without printing. The document is built fresh from Map, so
// even with no lines the HTML map is printed, not the no-rule text the view shows.
void TFRegister_Map::Btn_PrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    Set_Html_Page(printer);
    if (!Ctx.dialogs.Print_Setup(printer))
        return;
    QTextDocument document;
    document.setHtml(To_Q(Map(emu::Map_Format::Html)));
    Print_Html(document, printer);
}

void TFRegister_Map::Btn_SaveClick() {
    // The same title serves as the dialog caption and as the label of the file filter.
    const std::string title = Ctx.texts[Text_Title];
    const auto chosen =
        Ctx.dialogs.Save_File_Name(title, Ctx.ws.Conf_Dir, title + " (*.html *.csv *.json *.md)",
                                   Ctx.ws.Conf_Name + Default_Extension);
    if (!chosen)
        return;
    std::filesystem::path file = *chosen;
    if (!emu::Map_Format_Of(file))
        file += Default_Extension;
    // With an error code, exists does not throw; on an error it returns false, so the file is
    // written without asking.
    std::error_code ec;
    if (std::filesystem::exists(file, ec) &&
        Ctx.dialogs.Yes_No_Cancel(Ctx.texts[Text_Overwrite]) != Answer::Yes)
        return;
    // By this point the extension names a format, either the user's own or .html, and that format
    // decides what Map writes.
    File_Step(Ctx, [&] { Write_File_Atomic(file, Map(*emu::Map_Format_Of(file))); });
}

} // namespace vantorel::ui
