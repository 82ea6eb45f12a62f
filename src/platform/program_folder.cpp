/*
 * Finds where the program keeps its shipped files and its user files. It tells a build or portable
 * layout from a system install by looking at the executable's folder. An option or an environment
 * variable can override the user folder.
 */
#include "platform/program_folder.h"

#include "app/build_constants.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

fs::path Executable_Folder() {
    std::error_code ec;
    // /proc/self/exe names the running binary; when it cannot be read, the current folder is used.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

Program_Layout Layout_Of(const fs::path& exe_dir) {
    const fs::path shared = exe_dir.parent_path() / "share" / "vantorel";
    std::error_code ec;
    // Example: /usr/bin with no LANGUAGE folder beside it and with /usr/share/vantorel present is
    // a system install; anything else keeps both folders at exe_dir.
    if (exe_dir.filename() == "bin" && !fs::is_directory(exe_dir / build::Language_Folder, ec) &&
        fs::is_directory(shared, ec))
        return {shared, User_Data_Folder()};
    return {exe_dir, exe_dir};
}

fs::path User_Data_Folder() {
    // XDG base directory rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = Env("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "vantorel";
    const char* home = Env("HOME");
    if (home == nullptr) {
        const passwd* entry = getpwuid(getuid());
        // With no HOME, the password entry's home is used, and / when even that is missing.
        home = entry != nullptr ? entry->pw_dir : "/";
    }
    return fs::path(home) / ".local" / "share" / "vantorel";
}

fs::path Program_Folder(const std::string& home_option) {
    if (!home_option.empty())
        return fs::absolute(home_option);
    if (const char* env = Env("VANTOREL_HOME"))
        return fs::absolute(env);
    return Layout_Of(Executable_Folder()).user_default;
}

fs::path Shipped_Language_Folder() {
    return Layout_Of(Executable_Folder()).shipped / build::Language_Folder;
}

} // namespace vantorel
