#include "platform/program_folder.h"

#include <cstdlib>
#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

fs::path Executable_Folder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

fs::path Program_Folder(const std::string& home_option) {
    if (!home_option.empty())
        return fs::absolute(home_option);
    if (const char* env = std::getenv("VANTOREL_HOME"); env != nullptr && *env != '\0')
        return fs::absolute(env);
    return Executable_Folder();
}

} // namespace vantorel
