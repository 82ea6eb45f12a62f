/*
 * Shows the program's message boxes, file dialogs and print dialog, all modal, and opens web
 * addresses through the desktop. Each box is parented to the open modal widget or else the active
 * window, and carries the program name as its title. Both file-name methods set up a QFileDialog
 * and share Chosen_File, which keeps the dialog on screen, runs it and turns an accepted pick into
 * a path.
 */
#include "ui/dialog_service.h"

#include "ui/qt_text.h"
#include "ui/step_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace vantorel::ui {

namespace {

// The program's name, which no window title carries after its own.
QString Box_Title() {
    return QStringLiteral("Vantorel");
}

} // namespace

// An open modal dialog comes first, so a box raised from inside it stacks on top of it; with no
// active window at all the box gets no parent.
QWidget* Dialog_Service::Parent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void Dialog_Service::Error(const std::string& text) {
    QMessageBox::critical(Parent(), Box_Title(), To_Q(text));
}

void Dialog_Service::Warning(const std::string& text) {
    QMessageBox::warning(Parent(), Box_Title(), To_Q(text));
}

bool Dialog_Service::Confirm(const std::string& text) {
    return QMessageBox::question(Parent(), Box_Title(), To_Q(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Unlike Confirm, No is the default button, so pressing Enter never agrees to losing data.
bool Dialog_Service::Confirm_Loss(const std::string& text) {
    return QMessageBox::question(Parent(), Box_Title(), To_Q(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

Answer Dialog_Service::Yes_No_Cancel(const std::string& text) {
    switch (QMessageBox::question(Parent(), Box_Title(), To_Q(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::No)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any other result, Cancel or closing the box, counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

std::optional<std::filesystem::path>
Dialog_Service::Save_File_Name(const std::string& title, const std::filesystem::path& folder,
                               const std::string& filter, const std::string& file_name) {
    QFileDialog dialog(Parent(), To_Q(title), QString::fromStdString(folder.string()),
                       To_Q(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Replacing an existing file is asked by the caller, after it has added any extension of its
    // own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Preselects file_name inside folder.
    dialog.selectFile(QString::fromStdString((folder / file_name).string()));
    return Chosen_File(dialog);
}

std::optional<std::filesystem::path>
Dialog_Service::Open_File_Name(const std::string& title, const std::filesystem::path& folder,
                               const std::string& filter) {
    QFileDialog dialog(Parent(), To_Q(title), QString::fromStdString(folder.string()),
                       To_Q(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Chosen_File(dialog);
}

std::optional<std::filesystem::path> Dialog_Service::Chosen_File(QFileDialog& dialog) {
    Keep_On_Screen(dialog);
    // A cancelled dialog and an accepted one without a selection both give nullopt; otherwise the
    // first selected file is the result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

bool Dialog_Service::Print_Setup(QPrinter& printer) {
    QPrintDialog dialog(&printer, Parent());
    // Its options make it larger while it is open.
    Keep_On_Screen(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void Dialog_Service::Open_Url(const std::string& url) {
    QDesktopServices::openUrl(QUrl(To_Q(url)));
}

} // namespace vantorel::ui
