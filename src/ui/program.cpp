#include "ui/program.h"

namespace vantorel::ui {

Program::Program(const std::filesystem::path& exe_dir, Dialog_Service& dialogs,
                 std::function<bool()> check_version)
    : ctx_{ws_, texts_, dialogs, clipboard_},
      main_(std::make_unique<TFDiroruzuvFirmWare>(ctx_, exe_dir, check_version)) {
    Create_Windows(ctx_, *main_, std::move(check_version));
}

} // namespace vantorel::ui
