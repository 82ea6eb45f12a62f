/*
 * Edits the EtherCAT slave's two variable tables, Slave To Master and Master To Slave, each shown
 * by a Grid_View on its own tab over tables_. Form_Show reloads both tables from the slave file
 * and clears the copy flags. An edit to the Enable, Type or Length column reapplies the length
 * rule and recomputes bit positions. OK saves only after Controllo_dati accepts the data. The row
 * buttons act on the grid of the shown tab, and which tab is shown also picks the column layout
 * and the position rule.
 */
#include "ui/TFEtherCATSlave.h"

#include "ethercat/ethercat_file.h"
#include "ui/dialog_service.h"
#include "ui/grid/grid_rows.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

// Tab indexes, in the order the tabs are added below.
constexpr int Page_StM = 0;
constexpr int Page_MtS = 1;

} // namespace

// tables_ is declared before the views, so it is built before they are handed its StM and MtS
// tables.
TFEtherCATSlave::TFEtherCATSlave(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFEtherCATSlave", parent), tables_(Make_EtherCAT_Tables(ctx.texts)),
      PageControl1(new QTabWidget(Body())), ASG_SlaveMaster(new Grid_View(tables_.StM, ctx.ws)),
      ASG_MasterSlave(new Grid_View(tables_.MtS, ctx.ws)) {
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ASG_SlaveMaster->setObjectName(QStringLiteral("ASG_SlaveMaster"));
    ASG_MasterSlave->setObjectName(QStringLiteral("ASG_MasterSlave"));
    PageControl1->addTab(Grid_Page("TS_SlaveToMaster", ASG_SlaveMaster), QString());
    PageControl1->addTab(Grid_Page("TS_MasterToSlave", ASG_MasterSlave), QString());
    // The Master To Slave table is filled only from a file: its tab stays hidden.
    PageControl1->setTabVisible(Page_MtS, false);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
    for (Grid_View* grid : {ASG_SlaveMaster, ASG_MasterSlave})
        connect(&grid->Model(), &Grid_Model::Cell_Changed, this,
                [this, grid](int row, int col) { Cell_Changed(*grid, row, col); });

    buttons_ = Table_Buttons::Create([this](const char* name) { return Add_Button(name); });
    connect(buttons_.Btn_DelRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_DelRowClick);
    // An inserted row has no Type yet and ends the table: nothing to recompute.
    connect(buttons_.Btn_InsRow, &QPushButton::clicked, this,
            [this] { Insert_Current_Row(Active_Grid(), true); });
    connect(buttons_.Btn_CopyRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_CopyRowClick);
    connect(buttons_.Btn_PasteRow, &QPushButton::clicked, this,
            &TFEtherCATSlave::Btn_PasteRowClick);
    connect(buttons_.Btn_OK, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_OKClick);
    connect(buttons_.Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Client_Size(1000, 420, Border::Resizable);
    Set_Lang();
    // Init_Table follows Set_Lang at creation and gives both tables the
    // Slave To Master headers.
    tables_ = Make_EtherCAT_Tables(ctx.texts);
    // Both views are refreshed because tables_ was just replaced under them.
    ASG_SlaveMaster->Refresh();
    ASG_MasterSlave->Refresh();
}

// The views read the table while the window closes, and the table goes
// before the base class closes the window.
TFEtherCATSlave::~TFEtherCATSlave() {
    delete ASG_SlaveMaster;
    delete ASG_MasterSlave;
}

void TFEtherCATSlave::Set_Lang() {
    setWindowTitle(Ctx.Text(1500));
    L_SW_Desc->setText(Ctx.Text(1501));
    buttons_.Set_Lang(Ctx, 1502, false);
    PageControl1->setTabText(Page_StM, Ctx.Text(1534));
    PageControl1->setTabText(Page_MtS, Ctx.Text(1535));
    Set_EtherCAT_Texts(tables_, Ctx.texts);
    ASG_SlaveMaster->Refresh();
    ASG_MasterSlave->Refresh();
}

void TFEtherCATSlave::Form_Show() {
    PageControl1->setCurrentIndex(Page_StM);
    Load_On_Show(*this, Ctx, [this] { Load_EtherCAT_Tables(Ctx.ws.File_EtherCAT, tables_); });
    ASG_SlaveMaster->Refresh();
    ASG_MasterSlave->Refresh();
    // A copy made in an earlier showing no longer counts for pasting.
    Do_Copy_StM = false;
    Do_Copy_MtS = false;
}

bool TFEtherCATSlave::Slave_To_Master_Shown() const {
    return PageControl1->currentIndex() == Page_StM;
}

Grid_View& TFEtherCATSlave::Active_Grid() {
    return Slave_To_Master_Shown() ? *ASG_SlaveMaster : *ASG_MasterSlave;
}

// Positions are computed with the rule of the shown tab, then the view is redrawn.
void TFEtherCATSlave::Recalc(Grid_View& grid) {
    Calc_Position_Bit(grid.Table(), Slave_To_Master_Shown());
    grid.Refresh();
}

void TFEtherCATSlave::Cell_Changed(Grid_View& grid, int row, int col) {
    const Var_Columns& layout = Var_Layout(Slave_To_Master_Shown());
    if (col == layout.Type) {
        // A copy: the length rule may rewrite cells of the row.
        const std::string type = grid.Table().Text(row, col);
        VarSetLength(grid.Table(), row, type);
    }
    // Only Enable, Type and Length feed the computed positions; edits to other columns trigger no
    // recompute.
    if (col == layout.Enable || col == layout.Type || col == layout.Length)
        Recalc(grid);
}

void TFEtherCATSlave::Btn_OKClick() {
    if (!Controllo_dati(tables_))
        return;
    if (File_Step(Ctx, [this] { Save_EtherCAT_Tables(Ctx.ws.File_EtherCAT, tables_); }))
        accept();
}

void TFEtherCATSlave::Btn_DelRowClick() {
    Grid_View& grid = Active_Grid();
    // Any %d in text 1533 becomes the current row number; for example, row 3 puts 3 in its place.
    const QString question =
        Ctx.Text(1533).replace(QStringLiteral("%d"), QString::number(grid.Table().Current_Row()));
    Delete_Current_Row(grid, Ctx, From_Q(question), true);
    Recalc(grid); // whichever the answer
}

void TFEtherCATSlave::Btn_CopyRowClick() {
    Copy_Current_Row(Active_Grid(), Ctx);
    // After a copy exactly one flag is true, naming the table the row came from.
    Do_Copy_StM = Slave_To_Master_Shown();
    Do_Copy_MtS = !Do_Copy_StM;
}

void TFEtherCATSlave::Btn_PasteRowClick() {
    Grid_View& grid = Active_Grid();
    // The shown table's flag tells Paste_Current_Row whether the last copy in this showing came
    // from that same table.
    Paste_Current_Row(grid, Ctx, Slave_To_Master_Shown() ? Do_Copy_StM : Do_Copy_MtS);
    const int row = grid.Table().Current_Row();
    // After pasting, the Type of the now current row is read back, and the length rule and
    // positions are applied as a Type edit would apply them.
    const std::string type = grid.Table().Text(row, Var_Layout(Slave_To_Master_Shown()).Type);
    VarSetLength(grid.Table(), row, type);
    Recalc(grid);
}

} // namespace vantorel::ui
