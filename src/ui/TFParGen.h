#pragma once

#include "comm/pargen.h"
#include "comm/pargen_panels.h"
#include "ui/step_window.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vantorel::ui {

// The widgets of one panel row; those its kind has not stay null.
struct Par_Row_Widgets {
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QCheckBox* box = nullptr;
    QComboBox* list = nullptr;
    QPlainTextEdit* rich = nullptr;
    std::array<QLineEdit*, 4> octets = {};
    std::array<QLabel*, 3> dots = {};
    QWidget* Input() const;
};

// A panel the variant never shows has no widgets: panel is null, rows empty.
struct Par_Panel_Widgets {
    const Par_Panel_Spec* spec;
    QWidget* panel;
    QToolButton* title;
    QWidget* content;
    std::vector<Par_Row_Widgets> rows;
    int height = 0; // when open
};

// The communication settings window: one collapsible panel per parameter
// group of the converter family, of which the variant shows its own,
// numbered, in its order. The variant is the built one unless the developer
// options name another.
class TFParGen : public Step_Window {
    Q_OBJECT
public:
    explicit TFParGen(App_Context& ctx, QWidget* parent = nullptr);
    ~TFParGen() override;

    void Set_Lang() override;

    // Panel order and titles of the window's variant.
    void Order_TAB_Panels();
    void Order_TAB_Panels_120();
    void Order_TAB_Panels_236();
    void Order_TAB_Panels_352();
    void Order_TAB_Panels_584();
    void Order_TAB_Panels_4C2B7();
    void Order_TAB_Panels_40691();
    // Row places, enabled rows and panel heights of the window's variant.
    void Move_GroupBoxs();
    void RePosition_Objects_120();
    void RePosition_Objects_236();
    void RePosition_Objects_352();
    void RePosition_Objects_584();
    void RePosition_Objects_4C2B7();
    void RePosition_Objects_40691();

protected:
    void Form_Show() override;

private:
    void Order_Panels(Par_Variant variant);
    void RePosition_Objects(Par_Variant variant);
    // The row's widgets; none when its panel is not built.
    Par_Row_Widgets* Find_Row(std::string_view name);
    void Bind_Octet_Keys();
    void Btn_OKClick();
    void Show_Settings(const TParGen_Settings& s);
    // Marks the serial line controls that show what the image does not hold
    // until OK: a line ticked whose key was never saved, a baud rate off the list.
    void Mark_Unsaved_Lines();
    TParGen_Settings Entered_Settings() const;

    Par_Variant variant_;
    std::vector<Par_Panel_Widgets> panels_;
    QScrollArea* CPG;
    QWidget* group_; // the panels, in CPG from the first showing
    QVBoxLayout* stack_;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    TParGen_Settings loaded_; // groups the variant does not show pass through unchanged
    std::array<Unsaved_Line, 3> unsaved_{};
    std::array<int, 3> loaded_baud_{}; // the list entries shown on loading
};

} // namespace vantorel::ui
