#pragma once

#include "convert/plc_map.h"
#include "ui/step_window.h"

#include <vector>

class QTextBrowser;

namespace vantorel::ui {

// The register map of the rules in the access window, for the PLC programmer:
// shown as the printable HTML table, printed, or saved as CSV, JSON,
// Markdown or HTML by the file name's extension.
class TFRegister_Map : public Step_Window {
    Q_OBJECT
public:
    explicit TFRegister_Map(App_Context& ctx, QWidget* parent = nullptr);

    void Set_Lang() override;

    // The lines to show at the next showing.
    void Set_Lines(std::vector<emu::Register_Line> lines);

private:
    std::string Map(emu::Map_Format format) const;
    void Show_Map();
    void Btn_PrintClick();
    void Btn_SaveClick();

    std::vector<emu::Register_Line> lines_;
    QTextBrowser* TB_Map;
    QPushButton* Btn_Print;
    QPushButton* Btn_Save;
    QPushButton* Btn_Close;
};

} // namespace vantorel::ui
