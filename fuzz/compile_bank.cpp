// The image compiler reads two files users can edit by hand: any pair of
// files must give a well-formed image or a File_Error, never a crash or a
// write past the rule table. The input is split at its first zero byte into
// ParGen.xml and the access table; an empty part stands for a missing file.
#include "device/bank.h"
#include "util/error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Put_File(const fs::path& file, std::string_view bytes) {
    std::error_code ignored;
    fs::remove(file, ignored);
    if (!bytes.empty())
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A configuration folder of this process, removed at exit.
struct Fuzz_Configuration {
    vantorel::Workspace ws;
    Fuzz_Configuration() {
        ws.Conf_Dir =
            fs::temp_directory_path() / ("vantorel-fuzz-bank-" + std::to_string(getpid()));
        fs::create_directories(ws.Conf_Dir);
        vantorel::Set_Files(ws);
    }
    ~Fuzz_Configuration() {
        std::error_code ignored;
        fs::remove_all(ws.Conf_Dir, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fuzz_Configuration conf;
    const vantorel::Workspace& ws = conf.ws;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    Put_File(ws.File_ParGen, input.substr(0, split));
    Put_File(ws.File_NMEA_Access,
             split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

    vantorel::Bank_Result bank;
    try {
        bank = vantorel::Compile_Bank(ws);
    } catch (const vantorel::File_Error&) {
        return 0;
    }
    namespace b = vantorel::bank;
    const std::uint8_t* image = bank.image.data();
    const auto count = b::Get(image, b::Rule_Count, 4);
    if (count > b::Item_Slots || count != static_cast<std::uint32_t>(bank.accepted) ||
        bank.over_table > bank.skipped ||
        b::Get(image, b::Checksum, 4) != b::Compute_Checksum(image) ||
        (image[b::Channel_Mask] & ~7u) != 0 ||
        !std::all_of(image + b::Item_Offset(count), image + b::Image_Size,
                     [](std::uint8_t byte) { return byte == 0; }))
        __builtin_trap();
    return 0;
}
