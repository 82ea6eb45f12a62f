#pragma once

#include "nmea/access_table.h"
#include "ui/grid/table_window.h"
#include "ui/step_window.h"

class QLabel;

namespace vantorel::ui {

class Grid_View;
class TFRegister_Map;

// The NMEA access window: one conversion rule per row, loaded from the access
// file at every showing and saved as version 1.117 after the checks pass.
class TFNMEA_0183_Set_Access2 : public Step_Window {
    Q_OBJECT
public:
    explicit TFNMEA_0183_Set_Access2(App_Context& ctx, QWidget* parent = nullptr);
    ~TFNMEA_0183_Set_Access2() override;

    void Set_Lang() override;

    Access_Table& Table() { return table_; }

protected:
    void Form_Show() override;
    // A new palette (a theme change) recolours the marked rows.
    void changeEvent(QEvent* event) override;

private:
    void ASGComboChange(int row, int col);
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    // After a row routine the Index cells take the editable state of the
    // rules now in their rows.
    void Follow_Moved_Rules();
    // Rows in use and bytes filled, below the table, and the rows whose
    // bytes overlap marked in colour.
    void Update_Status();
    void Btn_RegMapClick();

    Access_Table table_;
    Grid_View* ASG;
    QLabel* L_Status;
    QPushButton* Btn_RegMap;
    Table_Buttons buttons_;
    TFRegister_Map* map_;
    bool Do_Copy = false; // kept between showings
};

} // namespace vantorel::ui
