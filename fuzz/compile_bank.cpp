// The image compiler reads two files users can edit by hand: any pair of
// files must give a well-formed image or a File_Error, never a crash or a
// write past the rule table. The input is split at its first zero byte into
// ParGen.xml and the access table; an empty part stands for a missing file.
#include "fuzz_support.h"
#include "image/bank.h"
#include "util/error.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    const Workspace& ws = fuzz::Configuration().ws();
    const auto [pargen, access] = fuzz::Split_At_Zero(fuzz::As_Text(data, size));
    fuzz::Fuzz_Configuration::Put(ws.File_ParGen, pargen);
    fuzz::Fuzz_Configuration::Put(ws.File_NMEA_Access, access);

    Bank_Result result;
    try {
        result = Compile_Bank(ws);
    } catch (const File_Error&) {
        return 0;
    }
    namespace b = vantorel::bank;
    const std::uint8_t* image = result.image.data();
    const auto count = b::Get(image, b::Rule_Count, 4);
    if (count > b::Item_Slots || count != static_cast<std::uint32_t>(result.accepted) ||
        result.over_table > result.skipped ||
        b::Get(image, b::Checksum, 4) != b::Compute_Checksum(image) ||
        (image[b::Channel_Mask] & ~7u) != 0 ||
        !std::all_of(image + b::Item_Offset(count), image + b::Image_Size,
                     [](std::uint8_t byte) { return byte == 0; }))
        __builtin_trap();
    return 0;
}
