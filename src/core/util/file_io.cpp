#include "util/file_io.h"

#include "util/error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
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

// A save that could not create or put its file in place.
[[noreturn]] void Fail_Save(const fs::path& path, int error) {
    throw File_Error(path.string() + ": " + System_Message(error),
                     error == EACCES || error == EPERM || error == EROFS);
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

constexpr std::size_t Temp_Random_Length = 6;
constexpr std::string_view Temp_Suffix = ".tmp~";

// A save's temporary holds an exclusive lock on itself until the rename is
// done, so a save that cleans up leaves the temporaries of a save running at
// the same time alone; a crash releases the lock with the process.
struct Temp_File {
    fs::path path;
    int fd = -1;
};

std::string Random_Letters() {
    static constexpr std::string_view Letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 engine{std::random_device{}() ^
                                  (static_cast<std::uint64_t>(::getpid()) << 32)};
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    std::string letters(Temp_Random_Length, ' ');
    for (char& c : letters)
        c = Letters[pick(engine)];
    return letters;
}

Temp_File Create_Temporary(const fs::path& path, const fs::path& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Temp_File temp;
        temp.path = folder / ("." + path.filename().string() + "." + Random_Letters() +
                              std::string(Temp_Suffix));
        // Mode 0666 under the umask, as a new file gets; O_EXCL keeps it ours.
        temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temp.fd < 0) {
            if (errno == EEXIST)
                continue;
            Fail_Save(path, errno);
        }
        struct stat st {};
        if (::flock(temp.fd, LOCK_EX) != 0 || ::fstat(temp.fd, &st) != 0) {
            const int error = errno;
            ::unlink(temp.path.c_str());
            ::close(temp.fd);
            Fail(path, System_Message(error));
        }
        if (st.st_nlink > 0)
            return temp;
        // Another save took it for stale between its creation and the lock.
        ::close(temp.fd);
    }
    Fail(path, System_Message(EEXIST));
}

// Removes the temporaries of this file that no running save holds.
void Remove_Stale_Temporaries(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!Is_Save_Temporary(path, it->path().filename().string()))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
        ::close(fd);
    }
}

// Makes the rename itself durable. Some file systems cannot flush a folder.
void Sync_Folder(const fs::path& path, const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Fail(path, System_Message(errno));
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    if (!synced)
        Fail(path, System_Message(error));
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

bool Is_Save_Temporary(const fs::path& file, std::string_view name) {
    const std::string prefix = "." + file.filename().string() + ".";
    if (name.size() != prefix.size() + Temp_Random_Length + Temp_Suffix.size() ||
        !name.starts_with(prefix) || !name.ends_with(Temp_Suffix))
        return false;
    const std::string_view random = name.substr(prefix.size(), Temp_Random_Length);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void Write_File_Atomic(const fs::path& path, std::string_view bytes) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    Remove_Stale_Temporaries(path, folder);
    const Temp_File temp = Create_Temporary(path, folder);
    try {
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
            ::fchmod(temp.fd, target.st_mode & 07777) != 0)
            Fail(path, System_Message(errno));
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(temp.fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail(path, System_Message(n < 0 ? errno : EIO));
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(temp.fd) != 0)
            Fail(path, System_Message(errno));
        if (::rename(temp.path.c_str(), path.c_str()) != 0)
            Fail_Save(path, errno);
    } catch (const File_Error&) {
        ::unlink(temp.path.c_str());
        ::close(temp.fd);
        throw;
    }
    // The lock goes with the descriptor, once the temporary name is gone.
    ::close(temp.fd);
    Sync_Folder(path, folder);
}

bool Can_Write_In(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace vantorel
