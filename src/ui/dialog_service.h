#pragma once

#include "text/prompt.h"

#include <filesystem>
#include <optional>
#include <string>

class QFileDialog;
class QPrinter;
class QWidget;

namespace vantorel::ui {

enum class Answer { Yes, No, Cancel };

// Every message box, file dialog and browser start of the program goes
// through this service, so that tests can replace it with a recorder
// (Recording_Dialog_Service) that answers scripted choices. Windows never
// call QMessageBox, QFileDialog or QDesktopServices themselves.
class Dialog_Service : public Prompt {
public:
    // An error box with one OK button.
    void Error(const std::string& text) override;
    // A confirmation box with Yes and No; true for Yes.
    bool Confirm(const std::string& text) override;
    bool Confirm_Loss(const std::string& text) override;
    // A warning box with one OK button.
    virtual void Warning(const std::string& text);
    // A box with Yes, No and Cancel; Enter gives No.
    virtual Answer Yes_No_Cancel(const std::string& text);
    // A save-file dialog opening in folder with file_name proposed. filter is
    // in Qt's form, e.g. "CSV (MS-DOS) (*.csv)". The caller asks about
    // overwriting itself. nullopt when the user cancels.
    virtual std::optional<std::filesystem::path> Save_File_Name(const std::string& title,
                                                                const std::filesystem::path& folder,
                                                                const std::string& filter,
                                                                const std::string& file_name);
    // An open-file dialog in folder; nullopt when the user cancels.
    virtual std::optional<std::filesystem::path> Open_File_Name(const std::string& title,
                                                                const std::filesystem::path& folder,
                                                                const std::string& filter);
    // The print dialog for printer; false when the user cancels.
    virtual bool Print_Setup(QPrinter& printer);
    // Opens a web address in the user's browser.
    virtual void Open_Url(const std::string& url);

private:
    static QWidget* Parent();
    static std::optional<std::filesystem::path> Chosen_File(QFileDialog& dialog);
};

} // namespace vantorel::ui
