// update: the update window's work without the window, for scripts.
#include "cli/command.h"
#include "image/bank.h"
#include "image/left_out.h"
#include "image/updater_param.h"
#include "platform/program_folder.h"
#include "text/ip_address.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace vantorel::cli {

namespace fs = std::filesystem;

namespace {

// Before the updater runs nothing has been sent: the updater's own status
// for that, so that a script tells it from a device that failed.
constexpr int Nothing_Sent = 2;

// The updater in the program folder, else beside this program, as the update
// window looks for it.
fs::path Find_Updater(const fs::path& program_folder) {
    for (const fs::path& folder : {program_folder, Executable_Folder()}) {
        const fs::path program = Updater_Program(folder);
        std::error_code ec;
        if (fs::is_regular_file(program, ec) && access(program.c_str(), X_OK) == 0)
            return program;
    }
    throw Failure("no updater " + Updater_Program("").string() + " in " + program_folder.string() +
                      " or " + Executable_Folder().string(),
                  Nothing_Sent);
}

void Setup_Update(CLI::App& app, Context& ctx) {
    static std::string config, ip, firmware;
    static bool no_read_back = false, anyway = false;
    static std::uint16_t port = 0;
    CLI::App* cmd = app.add_subcommand(
        "update", "Compile CONFIG and send it to the device at ADDRESS with the updater");
    cmd->add_option("CONFIG", config, "Configuration name, or a folder path containing \"/\"")
        ->required();
    cmd->add_option("--ip", ip, "The device's address, four decimal octets")
        ->required()
        ->type_name("ADDRESS");
    cmd->add_option("--firmware", firmware, "Send this firmware image before the configuration")
        ->type_name("FILE");
    cmd->add_flag("--no-read-back", no_read_back, "Do not read every byte back to compare it");
    cmd->add_option("--port", port, "The device's boot port (default: 2008, then 2007)")
        ->check(CLI::Range(1, 65535))
        ->type_name("N");
    cmd->add_flag("--anyway", anyway,
                  "Send an image that leaves out rules the user enabled, as the window does "
                  "when asked");
    cmd->callback([&ctx] {
        ctx.Open();
        if (!Parse_Four_Octets(ip))
            throw Failure("--ip " + ip + " is not an IPv4 address of four decimal octets",
                          Nothing_Sent);
        Updater_Params params{
            ip, Update_Option::Configuration, !no_read_back, ctx.ws.Master_Dir, {}};
        Updater_Choices choices;
        choices.Port = port;
        if (!firmware.empty()) {
            std::error_code ec;
            if (!fs::is_regular_file(firmware, ec))
                throw Failure("--firmware " + firmware + " is not a regular file", Nothing_Sent);
            params.Option = Update_Option::Firmware_And_Configuration;
            choices.Firmware_File = fs::absolute(firmware);
        }
        try {
            ctx.Open_Configuration(config);
            params.Conf_Dir = fs::absolute(ctx.ws.Conf_Dir);
            // As Update Device: a fresh image, and none that leaves out
            // enabled rules unless asked.
            const Bank_Result bank = Compile_Bank(ctx.ws);
            if (!Send_Question(ctx.texts, bank).empty()) {
                std::cerr << Left_Out_Report(ctx.texts, bank) << '\n';
                if (!anyway)
                    throw Failure("nothing was sent; --anyway sends the image as it is",
                                  Nothing_Sent);
            }
            Save_Bank(ctx.ws, bank.image);
            std::cout << Bank_File(ctx.ws).string() << ": " << bank.accepted << " rules accepted, "
                      << bank.skipped << " skipped\n";
            std::error_code ignored; // a folder that cannot be made fails the write
            fs::create_directories(ctx.ws.Exe_Dir, ignored);
            Compile_XML_Parameter(ctx.ws.Exe_Dir, params, choices);
        } catch (const std::exception& e) {
            throw Failure(e.what(), Nothing_Sent);
        }
        const fs::path updater = Find_Updater(ctx.ws.Exe_Dir);
        const std::string param_file = (ctx.ws.Exe_Dir / Updater_Param_File).string();
        std::cout << param_file << ": written, " << updater.string() << " sends it" << std::endl;
        // The updater's lines and exit status become this command's.
        const char* argv[] = {"Ethernet_Update", "--console", "--param", param_file.c_str(),
                              nullptr};
        execv(updater.c_str(), const_cast<char* const*>(argv));
        throw Failure(updater.string() + " cannot start: " + std::strerror(errno), Nothing_Sent);
    });
}

const Registrar update_cmd{Setup_Update};

} // namespace

} // namespace vantorel::cli
