/*
 * Temp_Dir owns a uniquely named folder for its whole lifetime, and operator/ and Write build
 * paths inside it. Copying is deleted because two copies would both remove the one folder.
 * Read_All reads a file back whole.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace vantorel::test {

// A fresh folder under the system's temporary folder, removed with its content.
class Temp_Dir {
public:
    Temp_Dir() {
        std::random_device rd;
        const auto base = std::filesystem::temp_directory_path();
        // create_directory returns false when the name already exists, so another random name is
        // tried until a new folder is made.
        do {
            path_ = base / ("vantorel-test-" + std::to_string(rd()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~Temp_Dir() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Temp_Dir(const Temp_Dir&) = delete;
    Temp_Dir& operator=(const Temp_Dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes bytes to a file below the folder, creating its parent folders.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string Read_All(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace vantorel::test
