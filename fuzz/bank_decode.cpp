// dump-bank decodes any file of the image's size: every image must decode,
// every rule slot with texts for its codes, and the texts must render as JSON.
#include "image/bank_decode.h"

#include "fuzz_support.h"
#include "util/json.h"

#include <algorithm>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace b = vantorel::bank;
    std::array<std::uint8_t, b::Image_Size> image{};
    std::copy_n(data, std::min(size, image.size()), image.begin());
    const b::Decoded_Bank d = b::Decode_Bank(image.data());
    if (d.rules.size() > b::Item_Slots || d.computed_checksum != b::Compute_Checksum(image.data()))
        __builtin_trap();
    for (const b::Decoded_Rule& r : d.rules)
        for (const std::string* text :
             {&r.sentence_id, &r.field_text, &r.channel_name, &r.post_op_text})
            (void)vantorel::Json_String(*text);
    for (const auto& [field, value] : d.general)
        (void)vantorel::Json_String(value);
    return 0;
}
