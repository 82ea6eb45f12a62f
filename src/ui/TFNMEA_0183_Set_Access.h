#pragma once

#include "nmea/simple_table.h"
#include "ui/grid/table_window.h"
#include "ui/step_window.h"

namespace vantorel::ui {

class Grid_View;

// The older one-table sentence window: each row enables one whole sentence on
// one serial channel; saved as version 1.007 of the access file.
class TFNMEA_0183_Set_Access : public Step_Window {
    Q_OBJECT
public:
    explicit TFNMEA_0183_Set_Access(App_Context& ctx, QWidget* parent = nullptr);
    ~TFNMEA_0183_Set_Access() override;

    void Set_Lang() override;

    Simple_Access_Table& Table() { return table_; }

protected:
    void Form_Show() override;

private:
    void sgaComboChange(int row, int col);
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_PasteRowClick();

    Simple_Access_Table table_;
    Grid_View* sga;
    Table_Buttons buttons_;
    bool Do_Copy_Listener = false;
};

} // namespace vantorel::ui
