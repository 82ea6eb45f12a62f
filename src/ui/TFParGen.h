#pragma once

#include "comm/pargen.h"
#include "ui/step_window.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantorel::ui {

struct Par_Panel;

// The communication settings window: one collapsible panel per parameter
// group of the converter family, of which the built variant shows its own,
// numbered, in its order.
class TFParGen : public Step_Window {
    Q_OBJECT
public:
    explicit TFParGen(App_Context& ctx, QWidget* parent = nullptr);
    ~TFParGen() override;

    void Set_Lang() override;

protected:
    void Form_Show() override;

private:
    void Order_TAB_Panels();
    void Order_TAB_Panels_352();
    void Move_GroupBoxs();
    void Bind_Octet_Keys();
    QLineEdit* Edit(const QString& name) const;
    QCheckBox* Box(const QString& name) const;
    QComboBox* List(const QString& name) const;
    void Btn_OKClick();
    void Show_Settings(const TParGen_Settings& s);
    TParGen_Settings Entered_Settings() const;

    std::vector<Par_Panel> panels_;
    QScrollArea* CPG;
    QVBoxLayout* stack_;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    TParGen_Settings loaded_; // groups this build does not show pass through unchanged
};

} // namespace vantorel::ui
