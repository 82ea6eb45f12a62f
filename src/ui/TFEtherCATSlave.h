#pragma once

#include "ethercat/ethercat_vars.h"
#include "ui/grid/table_window.h"
#include "ui/step_window.h"

class QTabWidget;

namespace vantorel::ui {

class Grid_View;

// The EtherCAT slave's variable tables with their computed positions, loaded
// from the slave file at every showing and saved on OK.
class TFEtherCATSlave : public Step_Window {
    Q_OBJECT
public:
    explicit TFEtherCATSlave(App_Context& ctx, QWidget* parent = nullptr);
    ~TFEtherCATSlave() override;

    void Set_Lang() override;

    TEtherCAT_Tables& Tables() { return tables_; }

protected:
    void Form_Show() override;

private:
    bool Slave_To_Master_Shown() const;
    Grid_View& Active_Grid();
    void Recalc(Grid_View& grid);
    void Cell_Changed(Grid_View& grid, int row, int col);
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();

    TEtherCAT_Tables tables_;
    QTabWidget* PageControl1;
    Grid_View* ASG_SlaveMaster;
    Grid_View* ASG_MasterSlave;
    Table_Buttons buttons_;
    bool Do_Copy_StM = false;
    bool Do_Copy_MtS = false;
};

} // namespace vantorel::ui
