/*
 * Stands in for real dialogs in tests. Every call appends a Box to boxes_ and then answers from a
 * scripted queue. answers_ serves Confirm, Confirm_Loss and Yes_No_Cancel. saves_ is shared by
 * save and open dialogs, and prints_ serves the print dialog. An empty answers_ gives
 * Default_Answer, while an empty saves_ or prints_ counts as a cancel.
 */
#include "ui/recording_dialog_service.h"

#include <QPrinter>

namespace vantorel::ui {

Answer Recording_Dialog_Service::Next_Answer() {
    if (answers_.empty())
        return Default_Answer;
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void Recording_Dialog_Service::Error(const std::string& text) {
    boxes_.push_back({Box_Kind::Error, text});
}

void Recording_Dialog_Service::Warning(const std::string& text) {
    boxes_.push_back({Box_Kind::Warning, text});
}

bool Recording_Dialog_Service::Confirm(const std::string& text) {
    boxes_.push_back({Box_Kind::Confirm, text});
    // Only Yes gives true: a scripted No or Cancel both return false.
    return Next_Answer() == Answer::Yes;
}

bool Recording_Dialog_Service::Confirm_Loss(const std::string& text) {
    // Recorded with the Confirm kind, with Default_No set to mark the guarded loss.
    boxes_.push_back({Box_Kind::Confirm, text, {}, {}, {}, true});
    return Next_Answer() == Answer::Yes;
}

Answer Recording_Dialog_Service::Yes_No_Cancel(const std::string& text) {
    boxes_.push_back({Box_Kind::Yes_No_Cancel, text, {}, {}, {}, true});
    return Next_Answer();
}

std::optional<std::filesystem::path>
Recording_Dialog_Service::Save_File_Name(const std::string& title,
                                         const std::filesystem::path& folder,
                                         const std::string& filter, const std::string& file_name) {
    boxes_.push_back({Box_Kind::Save_File, title, folder, filter, file_name});
    // Open_File_Name takes from this same queue, so a scripted path goes to whichever dialog comes
    // first.
    if (saves_.empty())
        return std::nullopt;
    auto path = saves_.front();
    saves_.pop_front();
    return path;
}

std::optional<std::filesystem::path> Recording_Dialog_Service::Open_File_Name(
    const std::string& title, const std::filesystem::path& folder, const std::string& filter) {
    boxes_.push_back({Box_Kind::Open_File, title, folder, filter});
    if (saves_.empty())
        return std::nullopt;
    auto path = saves_.front();
    saves_.pop_front();
    return path;
}

bool Recording_Dialog_Service::Print_Setup(QPrinter& printer) {
    boxes_.push_back({Box_Kind::Print, ""});
    if (prints_.empty())
        return false;
    const auto pdf = prints_.front();
    prints_.pop_front();
    // A scripted nullopt is a cancel, just as an empty queue is.
    if (!pdf)
        return false;
    // PDF output lets a test find the printed file at the scripted path.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf->string()));
    return true;
}

void Recording_Dialog_Service::Open_Url(const std::string& url) {
    boxes_.push_back({Box_Kind::Open_Url, url});
}

// Keeps the order in which the boxes were raised.
std::vector<std::string> Recording_Dialog_Service::Texts(Box_Kind kind) const {
    std::vector<std::string> texts;
    for (const Box& box : boxes_) {
        if (box.Kind == kind)
            texts.push_back(box.Text);
    }
    return texts;
}

} // namespace vantorel::ui
