#include "ui/program.h"

namespace vantorel::ui {

Program::Program(const std::filesystem::path& exe_dir, Dialog_Service& dialogs,
                 std::function<bool()> check_version, Windows_At windows_at)
    : ctx_{ws_, texts_, dialogs, clipboard_}, check_version_(std::move(check_version)),
      main_(std::make_unique<TFDiroruzuvFirmWare>(ctx_, exe_dir, check_version_)) {
    if (windows_at == Windows_At::Start)
        Create_Windows();
}

void Program::Create_Windows() {
    if (main_->Windows().FNew_Project == nullptr)
        ui::Create_Windows(ctx_, *main_, check_version_);
}

} // namespace vantorel::ui
