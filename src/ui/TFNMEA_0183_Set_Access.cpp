/*
 * Edits the simple access table in a grid. Rows are loaded from the access and general-parameter
 * files at each showing, edited through grid cells and the row buttons, checked, and saved back on
 * OK. The table holds the grid data, and sga displays and edits it. After each row action,
 * Enable_Index_Cell runs again so the Index cells follow the rows now in place. Copy sets
 * Do_Copy_Listener, which Paste hands to Paste_Current_Row, and each showing clears it.
 */
#include "ui/TFNMEA_0183_Set_Access.h"

#include "ui/dialog_service.h"
#include "ui/grid/grid_rows.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::ui {

TFNMEA_0183_Set_Access::TFNMEA_0183_Set_Access(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFNMEA_0183_Set_Access", parent),
      sga(new Grid_View(table_.Grid(), ctx.ws, Body())) {
    sga->setObjectName(QStringLiteral("sga"));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(sga);
    // One colour per column, in column order; the first entry is a default-constructed colour.
    sga->Model().Set_Column_Colours({{},
                                     Vcl_Colour(11589887),
                                     Vcl_Colour(16710368),
                                     Vcl_Colour(16710368),
                                     Vcl_Colour(11075496),
                                     Qt::white});
    // Every cell edit reaches sgaComboChange, which ignores every column but the sentence one.
    connect(&sga->Model(), &Grid_Model::Cell_Changed, this,
            &TFNMEA_0183_Set_Access::sgaComboChange);

    buttons_ = Table_Buttons::Create([this](const char* name) { return Add_Button(name); });
    connect(buttons_.Btn_DelRow, &QPushButton::clicked, this,
            &TFNMEA_0183_Set_Access::Btn_DelRowClick);
    connect(buttons_.Btn_InsRow, &QPushButton::clicked, this,
            &TFNMEA_0183_Set_Access::Btn_InsRowClick);
    // Copy has no method of its own: it copies the current row and arms the paste that may follow.
    connect(buttons_.Btn_CopyRow, &QPushButton::clicked, this, [this] {
        Copy_Current_Row(*sga, Ctx);
        Do_Copy_Listener = true;
    });
    connect(buttons_.Btn_PasteRow, &QPushButton::clicked, this,
            &TFNMEA_0183_Set_Access::Btn_PasteRowClick);
    connect(buttons_.Btn_OK, &QPushButton::clicked, this, &TFNMEA_0183_Set_Access::Btn_OKClick);
    connect(buttons_.Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Client_Size(750, 337, Border::Resizable);
    Set_Lang();
}

// The views read the table while the window closes, and the table goes
// before the base class closes the window.
TFNMEA_0183_Set_Access::~TFNMEA_0183_Set_Access() {
    delete sga;
}

void TFNMEA_0183_Set_Access::Set_Lang() {
    setWindowTitle(Ctx.Text(600));
    L_SW_Desc->setText(Ctx.Text(601));
    buttons_.Set_Lang(Ctx, 602, false);
    table_.Set_Lang(Ctx.texts);
    sga->Refresh();
}

void TFNMEA_0183_Set_Access::Form_Show() {
    // After the load, the Index cells follow the loaded rows, and a copy made in an earlier
    // showing can no longer be pasted.
    Load_On_Show(*this, Ctx, [this] { table_.Load(Ctx.ws.File_NMEA_Access, Ctx.ws.File_ParGen); });
    table_.Enable_Index_Cell();
    Do_Copy_Listener = false;
    sga->Refresh();
    // A non-empty warning from the table is shown after loading; the window stays open either way.
    if (const std::string warning = table_.Over_Table_Warning(Ctx.texts); !warning.empty())
        Ctx.dialogs.Warning(warning);
}

void TFNMEA_0183_Set_Access::sgaComboChange(int row, int col) {
    // Only a sentence change decides whether that row's Index cell may be typed in: a sentence for
    // which Simple_Index_Editable is false makes the cell read-only.
    if (col != Sim_Col_Sentence)
        return;
    table_.Grid().Cell(row, Sim_Col_Index).Read_Only =
        !Simple_Index_Editable(table_.Grid().Text(row, col));
}

void TFNMEA_0183_Set_Access::Btn_OKClick() {
    // Three gates in order: any data error stops here, then a non-empty fewer-rules question must
    // be confirmed, then the file is written; accept runs only when File_Step reports success.
    const std::string error = table_.Controllo_dati(Ctx.texts);
    if (!error.empty()) {
        Ctx.dialogs.Error(error);
        return;
    }
    if (const std::string question = table_.Fewer_Rules_Question(Ctx.texts);
        !question.empty() && !Ctx.dialogs.Confirm_Loss(question))
        return;
    if (File_Step(Ctx, [this] { table_.Save(Ctx.ws.File_NMEA_Access); }))
        accept();
}

void TFNMEA_0183_Set_Access::Btn_DelRowClick() {
    const int row = table_.Grid().Current_Row();
    // The confirmation text is text 627 followed by the row number, so row 3 appends "3"; the
    // Index cells are reset only when Delete_Current_Row returns true.
    if (Delete_Current_Row(*sga, Ctx, Ctx.texts[627] + std::to_string(row), false))
        table_.Enable_Index_Cell();
}

void TFNMEA_0183_Set_Access::Btn_InsRowClick() {
    // Insert and paste move rows, so the Index cells are reset after each whatever the routine
    // returned.
    Insert_Current_Row(*sga, true);
    table_.Enable_Index_Cell();
}

void TFNMEA_0183_Set_Access::Btn_PasteRowClick() {
    Paste_Current_Row(*sga, Ctx, Do_Copy_Listener);
    table_.Enable_Index_Cell();
}

} // namespace vantorel::ui
