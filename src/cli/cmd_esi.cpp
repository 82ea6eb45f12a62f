// esi: the EtherCAT device description of a configuration.
#include "cli/command.h"
#include "ethercat/esi_writer.h"

namespace vantorel::cli {

namespace {

// Registers "esi CONFIG FILE". Its callback opens the workspace before the configuration, because
// naming a configuration looks it up under the workspace's projects folder.
void Setup_Esi(CLI::App& app, Context& ctx) {
    static std::string config;
    static std::string file;
    CLI::App* cmd =
        app.add_subcommand("esi", "Write the EtherCAT ESI device description of a configuration");
    cmd->add_option("CONFIG", config, "Configuration name or folder")->required();
    cmd->add_option("FILE", file, "ESI file to write")->required();
    cmd->callback([&ctx] {
        ctx.Open();
        ctx.Open_Configuration(config);
        // Writes the ESI description of the opened configuration to FILE.
        Create_ESI_File(ctx.ws, file);
    });
}

const Registrar esi_cmd{Setup_Esi};

} // namespace

} // namespace vantorel::cli
