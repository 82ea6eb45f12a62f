// The device side of the boot protocol reads datagrams from anyone on the
// network: no sequence of datagrams may crash it, make it keep a file that
// does not match its CRC-32, or make it answer with something that is not a
// well-formed reply. The input is a sequence of datagrams, each preceded by
// its length as two bytes, low byte first.
#include "boot/crc32.h"
#include "boot/receiver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace vantorel::boot;

// Checks every file the receiver hands over.
class Checking_Store : public Memory_Store {
public:
    // Small banks keep each run quick; the limits are checked all the same.
    Checking_Store() : Memory_Store(0x5A3, {{1, 0x8000, 64 * 1024}, {2, 0x68000, 4096}}) {}
    Verdict Apply(const Session_Info& info, std::span<const std::uint8_t> file,
                  const Css_Write& css) override {
        if (file.size() != info.size || Crc32(file) != info.file_crc)
            std::abort();
        return Memory_Store::Apply(info, file, css);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Checking_Store store;
    Receiver receiver(store);
    std::span<const std::uint8_t> rest(data, size);
    while (rest.size() >= 2) {
        const std::size_t n = std::min<std::size_t>(rest[0] | rest[1] << 8, rest.size() - 2);
        const auto datagram = rest.subspan(2, n);
        rest = rest.subspan(2 + n);
        Message request;
        const Decode_Result decoded = Decode(datagram, request);
        for (const Datagram& reply : receiver.Handle(datagram)) {
            Message answer;
            if (Decode(reply, answer) != Decode_Result::Ok || !answer.reply ||
                decoded == Decode_Result::Foreign)
                std::abort();
        }
    }
    return 0;
}
