// pack and unpack: a configuration as one file to mail.
#include "app/config_pack.h"
#include "cli/command.h"

#include <iostream>

namespace vantorel::cli {

namespace {

// "pack" reads only, so Open keeps its read-only default before the archive is written.
void Setup_Pack(CLI::App& app, Context& ctx) {
    static std::string config, file;
    CLI::App* cmd = app.add_subcommand("pack", "Write a configuration into one .vcfg archive");
    cmd->add_option("CONFIG", config, "Configuration name or folder")->required();
    cmd->add_option("FILE", file, "The archive to write (FILE.vcfg)")->required();
    cmd->callback([&ctx] {
        ctx.Open();
        ctx.Open_Configuration(config);
        Pack_Configuration(ctx.ws, file);
    });
}

void Setup_Unpack(CLI::App& app, Context& ctx) {
    static std::string file, name;
    CLI::App* cmd =
        app.add_subcommand("unpack", "Create a configuration under PROJECTS from a .vcfg archive");
    cmd->add_option("FILE", file, "The archive")->required();
    cmd->add_option("NAME", name, "Configuration name (default: the archive's name)");
    cmd->callback([&ctx] {
        // Creating folders is allowed because unpacking makes a new configuration under the
        // projects folder.
        ctx.Open(Folder_Use::Create);
        // Any refusal from unpacking is worded from the text table and ends the command with
        // status 1. On success, the workspace's Conf_Dir is printed.
        if (const Pack_Refusal refusal = Unpack_Configuration(ctx.ws, file, name))
            throw Failure(Refusal_Text(ctx.texts, refusal));
        std::cout << ctx.ws.Conf_Dir.string() << '\n';
    });
}

const Registrar pack_cmd{Setup_Pack};
const Registrar unpack_cmd{Setup_Unpack};

} // namespace

} // namespace vantorel::cli
