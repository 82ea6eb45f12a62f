#include "util/file_io.h"

#include "util/error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string System_Message(int code) {
    return std::generic_category().message(code);
}

[[noreturn]] void Fail(const fs::path& path, const std::string& what) {
    throw File_Error(path.string() + ": " + what);
}

} // namespace

std::string Read_File_Bytes(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        Fail(path, System_Message(errno));
    std::string data;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    const int read_errno = errno;
    std::fclose(f);
    if (failed)
        Fail(path, System_Message(read_errno != 0 ? read_errno : EIO));
    return data;
}

void Write_File_Atomic(const fs::path& path, std::string_view bytes) {
    fs::path temp = path;
    temp += ".tmp~";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr)
        Fail(path, System_Message(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int write_errno = errno;
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        Fail(path, System_Message(write_errno != 0 ? write_errno : EIO));
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        Fail(path, ec.message());
    }
}

} // namespace vantorel
