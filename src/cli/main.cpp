// vantorel-cli: the configurator's files from the command line.
#include "app/build_constants.h"
#include "app/language_copies.h"
#include "app/startup.h"
#include "cli/command.h"
#include "platform/program_folder.h"
#include "util/error.h"

#include <iostream>
#include <vector>

namespace vantorel::cli {

namespace fs = std::filesystem;

namespace {

// A function-local static is built on first use, so Registrar objects in other files can append
// during static initialisation whatever order the files initialise in.
std::vector<Setup>& Setups() {
    static std::vector<Setup> setups;
    return setups;
}

} // namespace

// Setups run in registration order, which sets the order of the sub-commands in --help.
Registrar::Registrar(Setup setup) {
    Setups().push_back(std::move(setup));
}

// A notice about newer languages goes to stderr and does not stop the command. A language error is
// thrown only after that notice.
void Context::Open(Folder_Use folders) {
    const std::string lang_error =
        Start_Workspace(ws, texts, Program_Folder(home_option), Shipped_Language_Folder(), folders);
    if (!ws.Newer_Languages.empty())
        std::cerr << "vantorel-cli: " << Newer_Languages_Text(texts, ws.Newer_Languages) << '\n';
    if (!lang_error.empty())
        throw Failure(lang_error);
}

void Context::Open_Configuration(const std::string& config) {
    constexpr int Text_Name_Refused = 105;
    const bool is_path = config.find('/') != std::string::npos;
    // The folder's own name obeys the rules of a new configuration's name, so
    // that ".", ".." or "a/.." never make the home or a parent a configuration
    // and nothing is written outside the folder named.
    const std::string name =
        is_path ? fs::path(config.substr(0, config.find_last_not_of('/') + 1)).filename().string()
                : config;
    if (!Is_Portable_Folder_Name(name))
        throw Failure(texts[Text_Name_Refused] + ": " + config);
    // A path is used as given, relative to the working folder. A bare name is looked up under the
    // projects folder.
    const fs::path dir = is_path ? fs::path(config) : ws.Projects_Dir / config;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        throw Failure("no configuration folder " + dir.string());
    // ws changes only after both checks pass, so a refused name leaves the workspace untouched.
    ws.Conf_Dir = dir;
    ws.Conf_Name = name;
    Set_Files(ws);
}

} // namespace vantorel::cli

// Every Setup is applied before parsing. Callbacks run inside parse, so their exceptions are
// caught here.
int main(int argc, char** argv) {
    using namespace vantorel;
    cli::Context ctx;
    CLI::App app{"Vantorel configurator, command line", "vantorel-cli"};
    app.set_version_flag("--version", "vantorel-cli " + std::string(build::SW_Version));
    app.add_option("--home", ctx.home_option,
                   "Program folder (default: VANTOREL_HOME, else the executable's folder)");
    app.require_subcommand(1);
    for (const cli::Setup& setup : cli::Setups())
        setup(app, ctx);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) { // --help or --version
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the parse error, and the status is always 2, whatever app.exit returns.
        app.exit(e);
        return 2;
    } catch (const cli::Failure& e) {
        std::cerr << "vantorel-cli: " << e.what() << '\n';
        // Failure is caught before std::exception because it derives from it, and it carries its
        // own status.
        return e.Status();
    } catch (const File_Error& e) {
        std::cerr << "vantorel-cli: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "vantorel-cli: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
