#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel::test {

// The full path of a program found on PATH, or empty when it is not installed.
inline std::string Find_Program(std::string_view name) {
    const char* env = std::getenv("PATH");
    const std::string dirs = env != nullptr ? env : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        std::error_code ec;
        if (!dir.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(dir) / name;
            if (std::filesystem::is_regular_file(candidate, ec))
                return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

} // namespace vantorel::test
