// texts, new and list: the workspace commands.
#include "cli/command.h"

#include <algorithm>
#include <iostream>

namespace vantorel::cli {

namespace fs = std::filesystem;

namespace {

// Without --lang, the texts loaded by Open are printed. With it, the language name is changed in
// memory only and the table is reloaded before printing.
void Setup_Texts(CLI::App& app, Context& ctx) {
    static std::string lang;
    CLI::App* cmd = app.add_subcommand("texts", "Print the UI text table as a language file");
    cmd->add_option("--lang", lang, "Language name (default: the workspace language)");
    cmd->callback([&ctx] {
        ctx.Open();
        if (!lang.empty()) {
            ctx.ws.Lang_Name = lang;
            Load_Lang(ctx.ws, ctx.texts);
        }
        std::cout << Lang_File_Text(ctx.texts);
    });
}

void Setup_New(CLI::App& app, Context& ctx) {
    static std::string name;
    CLI::App* cmd = app.add_subcommand("new", "Create a configuration");
    cmd->add_option("NAME", name, "Configuration name")->required();
    cmd->callback([&ctx] {
        ctx.Open(Folder_Use::Create);
        // Zero means created. Any other value is an index into the text table, and that text is
        // printed with the name in front.
        if (const int refusal = Create_Configuration(ctx.ws, name); refusal != 0)
            throw Failure(ctx.texts[refusal] + ": " + name);
        std::cout << ctx.ws.Conf_Dir.string() << '\n';
    });
}

// Lists subdirectory names under the projects folder in sorted order. If the folder cannot be
// read, the error_code leaves the loop empty and nothing is printed.
void Setup_List(CLI::App& app, Context& ctx) {
    CLI::App* cmd = app.add_subcommand("list", "List the configurations");
    cmd->callback([&ctx] {
        ctx.Open();
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(ctx.ws.Projects_Dir, ec)) {
            if (entry.is_directory(ec))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names)
            std::cout << n << '\n';
    });
}

const Registrar texts_cmd{Setup_Texts};
const Registrar new_cmd{Setup_New};
const Registrar list_cmd{Setup_List};

} // namespace

} // namespace vantorel::cli
