// vantorel-device: the converter as far as bank.bin defines it, for trying a
// configuration without the hardware or running a Linux box as the converter.
#include "app/build_constants.h"
#include "convert/rule_converter.h"
#include "device_options.h"
#include "device_program.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vantorel;

// The image file read with a bound on its size, whatever the path names.
emu::Image_Check Load_Image(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {std::nullopt, path + ": " + std::strerror(errno)};
    struct stat st {};
    std::string bytes(bank::Image_Size + 1, '\0');
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (!S_ISREG(st.st_mode))
        return {std::nullopt, path + ": not a regular file"};
    if (n < 0)
        return {std::nullopt, path + ": " + std::strerror(errno)};
    bytes.resize(static_cast<std::size_t>(n));
    auto check = emu::Check_Image(bytes);
    if (!check.image)
        check.error = path + ": " + check.error;
    return check;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    emu::Device_Options options;
    try {
        options = emu::Parse_Options(argc, argv);
        in_addr ignored{};
        if (::inet_pton(AF_INET, options.listen.c_str(), &ignored) != 1)
            throw std::invalid_argument("--listen: not an IPv4 address: " + options.listen);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vantorel-device: %s (see --help)\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(emu::Device_Usage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vantorel-device %s\n", std::string(build::SW_Version).c_str());
        return 0;
    }
    const auto check = Load_Image(options.bank);
    if (!check.image) {
        std::fprintf(stderr, "vantorel-device: %s\n", check.error.c_str());
        return 1;
    }
    try {
        emu::Device_Program program(options, *check.image);
        program.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorel-device: %s\n", e.what());
        return 1;
    }
    return 0;
}
