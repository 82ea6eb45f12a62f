#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vantorel::test {

// Files no reader may take for a regular file, or that are too big to read.
enum class Special { Fifo, Folder, Device, Link_To_Device, Link_To_Fifo, Huge };

struct Special_Case {
    const char* label;
    Special kind;
    const char* reason; // what the one-line error says
};

inline const std::vector<Special_Case>& Special_Cases() {
    static const std::vector<Special_Case> cases{
        {"FIFO", Special::Fifo, "FIFO"},
        {"folder", Special::Folder, "folder"},
        {"device", Special::Device, "device"},
        {"link to a device", Special::Link_To_Device, "device"},
        {"link to a FIFO", Special::Link_To_Fifo, "FIFO"},
        {"file over the size limit", Special::Huge, "MiB"},
    };
    return cases;
}

// Puts the special file at path (its parent must exist), in place of any
// file there. A device cannot be made without privileges, so Device is
// /dev/zero itself: the path to use is returned, which is path for every
// other kind.
inline std::filesystem::path Make_Special(Special kind, const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    if (kind != Special::Device)
        fs::remove_all(path); // in place of what is there
    switch (kind) {
    case Special::Fifo:
        ::mkfifo(path.c_str(), 0600);
        break;
    case Special::Folder:
        fs::create_directory(path);
        break;
    case Special::Device:
        return "/dev/zero";
    case Special::Link_To_Device:
        fs::create_symlink("/dev/zero", path);
        break;
    case Special::Link_To_Fifo: {
        const fs::path fifo = path.parent_path() / (path.filename().string() + ".fifo");
        ::mkfifo(fifo.c_str(), 0600);
        fs::create_symlink(fifo, path);
        break;
    }
    case Special::Huge: {
        // Sparse: one byte past 64 MiB costs no disk space.
        { std::ofstream(path, std::ios::binary); }
        fs::resize_file(path, (std::uintmax_t{64} << 20) + 1);
        break;
    }
    }
    return path;
}

} // namespace vantorel::test
