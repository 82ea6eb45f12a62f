#include "util/file_io.h"

#include "util/error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string System_Message(int code) {
    return std::generic_category().message(code);
}

[[noreturn]] void Fail(const fs::path& path, const std::string& what) {
    throw File_Error(path.string() + ": " + what);
}

const char* File_Kind(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

std::string Too_Large() {
    return "larger than " + std::to_string(Max_Read_Size >> 20) + " MiB, not read";
}

} // namespace

std::string Read_File_Bytes(const fs::path& path) {
    // Non-blocking, so that opening a FIFO returns at once; no controlling
    // terminal from a serial device. The type is checked on the descriptor
    // itself, so nothing can be swapped in between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Fail(path, System_Message(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        Fail(path, System_Message(errno));
    if (!S_ISREG(st.st_mode))
        Fail(path, std::string("not a regular file but ") + File_Kind(st.st_mode));
    if (st.st_size > static_cast<off_t>(Max_Read_Size))
        Fail(path, Too_Large());
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(path, System_Message(errno));
        }
        // A file that grows while it is read stops at the same limit.
        if (data.size() + static_cast<std::size_t>(n) > Max_Read_Size)
            Fail(path, Too_Large());
        data.append(buffer, static_cast<std::size_t>(n));
    }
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
