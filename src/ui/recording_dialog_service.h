#pragma once

#include "ui/dialog_service.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::ui {

enum class Box_Kind {
    Error,
    Warning,
    Confirm,
    Yes_No_Cancel,
    Save_File,
    Open_File,
    Print,
    Open_Url
};

// One box raised: its kind and text (the title for a save dialog, the
// address for Open_Url), and for a save dialog what it was opened with.
struct Box {
    Box_Kind Kind;
    std::string Text;
    std::filesystem::path Folder = {};
    std::string Filter = {};
    std::string File_Name = {};
    bool Default_No = false; // Enter answers No (a question that guards a loss)
};

// The dialog service of tests: records every box instead of showing it and
// answers from scripted queues; an empty queue gives the default answer.
class Recording_Dialog_Service : public Dialog_Service {
public:
    void Error(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    bool Confirm_Loss(const std::string& text) override;
    void Warning(const std::string& text) override;
    Answer Yes_No_Cancel(const std::string& text) override;
    std::optional<std::filesystem::path> Save_File_Name(const std::string& title,
                                                        const std::filesystem::path& folder,
                                                        const std::string& filter,
                                                        const std::string& file_name) override;
    std::optional<std::filesystem::path> Open_File_Name(const std::string& title,
                                                        const std::filesystem::path& folder,
                                                        const std::string& filter) override;
    bool Print_Setup(QPrinter& printer) override;
    void Open_Url(const std::string& url) override;

    // The next Confirm or Yes_No_Cancel answers this (Confirm: Yes is true).
    void Script(Answer answer) { answers_.push_back(answer); }
    // The next save or open dialog returns this (nullopt: the user cancels).
    void Script_Save(std::optional<std::filesystem::path> path) { saves_.push_back(path); }
    // The next print dialog chooses a PDF file (nullopt: the user cancels,
    // as does a print dialog with nothing scripted).
    void Script_Print(std::optional<std::filesystem::path> pdf) { prints_.push_back(pdf); }

    // Every box raised so far, in order.
    const std::vector<Box>& Boxes() const { return boxes_; }
    // The texts of the boxes of one kind, in order.
    std::vector<std::string> Texts(Box_Kind kind) const;
    void Clear() { boxes_.clear(); }

    Answer Default_Answer = Answer::Yes;

private:
    Answer Next_Answer();

    std::vector<Box> boxes_;
    std::deque<Answer> answers_;
    std::deque<std::optional<std::filesystem::path>> saves_;
    std::deque<std::optional<std::filesystem::path>> prints_;
};

} // namespace vantorel::ui
