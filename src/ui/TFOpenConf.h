#pragma once

#include "ui/step_window.h"

#include <filesystem>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace vantorel::ui {

// Creates a configuration from a .vcfg archive under PROJECTS and returns its
// name; "" once a refusal or failure was reported. The caller opens it.
std::string Unpack_Archive(App_Context& ctx, const std::filesystem::path& archive);

// Step 1: lists the configurations and returns the one picked; the caller
// opens it.
class TFOpenConf : public Step_Window {
    Q_OBJECT
public:
    explicit TFOpenConf(App_Context& ctx, QWidget* parent = nullptr);
    void Set_Lang() override;

    // The configuration picked, read by the caller after OK.
    const std::string& Name_Conf() const { return name_conf_; }

protected:
    void Form_Show() override;

private:
    void ListBox1Click(int row);
    // Creates a configuration from a .vcfg archive and closes with it picked.
    void Btn_ArchiveClick();

    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Btn_Archive;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    std::vector<std::string> SL;
    std::string name_conf_;
};

} // namespace vantorel::ui
