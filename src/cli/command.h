#pragma once

#include "app/startup.h"
#include "app/workspace.h"
#include "text/ui_texts.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>
#include <string>

namespace vantorel::cli {

// A failure the command reports as one line on stderr, exit status 1 unless
// the command gives 1 a meaning of its own (diff: the two differ).
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what, int status = 1)
        : std::runtime_error(what), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

// What every command starts from: the program folder, the workspace read from
// its settings file and the text table in the workspace language.
struct Context {
    std::string home_option;
    Workspace ws;
    UI_Texts_Table texts;

    // Fills ws and texts from the program folder. Every command's callback
    // calls it first, so that --home is known. Only a command that makes
    // something under the working folders asks to create them.
    void Open(Folder_Use folders = Folder_Use::Read_Only);
    // A configuration name under PROJECTS, or a folder path when it holds "/".
    // Opens it in ws (Conf_Dir, Set_Files); throws Failure when it is no folder.
    void Open_Configuration(const std::string& config);
};

// Each command file registers its sub-commands through one of these.
using Setup = std::function<void(CLI::App& app, Context& ctx)>;

struct Registrar {
    explicit Registrar(Setup setup);
};

} // namespace vantorel::cli
