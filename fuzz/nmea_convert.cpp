// One line against a fixed image with rules on many sentences, instances,
// post operations, swaps and the end of the data array: whatever the line,
// the counters account for it and nothing is written outside the array.
#include "convert/rule_converter.h"
#include "test_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

vantorel::bank::Image Fuzz_Image() {
    using vantorel::test::Test_Rule;
    return vantorel::test::Make_Image({
        {"GGA", 0, 0},
        {"GGA", 4, 2},
        {"GGA", 6, 4, 0, 3, 3},
        {"RMC", 15, 8},
        {"RMC", 18, 10},
        {"GSV", 3, 12, 0, 0, 0, 7},
        {"GSV", 5, 14, 0, 6, 1, 9},
        {"GSV", 7, 16},
        {"GSV", 1, 17, 0, 0, 0, 2},
        {"VDM", 4, 20, 0, 0, 1, 1},
        {"XDR", 1, 90, 0, 8, 2, 3},
        {"XDR", 3, 94, 0, 0, 3, 2},
        {"ZDA", 7, 120},
        {"$PAPS", 20, 122},
        {"$VTHA4", 0, 124, 0, 0, 0, 255},
        {"MWV", 0, 1996, 0, 8, 3},
        {"DTM", 7, 1998},
        {"MWD", 1, 130},
        {"MWD", 0, 132, 0, 4},
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel::emu;
    static Converter converter(Fuzz_Image());
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const Counters before = converter.Counts();
    converter.Convert(0, line);
    const Counters& after = converter.Counts();
    const auto landed = (after.matched - before.matched) + (after.unmatched - before.unmatched) +
                        (after.bad_checksum - before.bad_checksum) +
                        (after.too_long - before.too_long) + (after.malformed - before.malformed);
    if (after.seen != before.seen + 1 || landed != 1)
        std::abort();
    return 0;
}
