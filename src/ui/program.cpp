#include "ui/program.h"

#include <QtGlobal>
#include <cstdlib>

namespace vantorel::ui {

namespace {

// The one place the developer switches are read.
Developer_Options Developer_Options_From_Environment() {
    std::string warning;
    const Developer_Options options = Parse_Developer_Options(
        std::getenv("VANTOREL_VARIANT"), std::getenv("VANTOREL_SHOW_ALL_STEPS"), warning);
    if (!warning.empty())
        qWarning("%s", warning.c_str());
    return options;
}

} // namespace

Program::Program(const std::filesystem::path& exe_dir, Dialog_Service& dialogs,
                 std::function<bool()> check_version, Windows_At windows_at)
    : ctx_{ws_, texts_, dialogs, clipboard_, Developer_Options_From_Environment()},
      check_version_(std::move(check_version)),
      main_(std::make_unique<TFDiroruzuvFirmWare>(ctx_, exe_dir, check_version_)) {
    if (windows_at == Windows_At::Start)
        Create_Windows();
}

void Program::Create_Windows() {
    if (main_->Windows().FNew_Project == nullptr)
        ui::Create_Windows(ctx_, *main_, check_version_);
}

} // namespace vantorel::ui
