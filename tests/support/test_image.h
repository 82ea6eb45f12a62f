/*
 * Builds byte images of the device's data bank for tests, laid out at the offsets `bank` names.
 * Make_Image fills the channel mask, three baud rates, two copies of the Modbus port, the rule
 * count and one item per Test_Rule at Item_Offset of its index. It writes the checksum last, so
 * that it covers every field written before it.
 */
#pragma once

#include "image/bank.h"
#include "nmea/catalogue.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantorel::test {

// One rule as Make_Image writes it: the sentence is looked up in the catalogue, position takes two
// bytes, and field, channel, post_op, swaps and instance take one byte each, so values above 255
// keep only their low byte.
struct Test_Rule {
    std::string_view sentence; // catalogue identifier
    int field;
    int position;
    int channel = 0;
    int post_op = 0;
    int swaps = 0;
    int instance = 0;
};

// Writes the low `width` bytes of value, least significant first: 4800 with width 4 puts 0xC0,
// 0x12, 0, 0 at offset onwards. No bounds check beyond the image's own operator[].
inline void Put(bank::Image& image, std::size_t offset, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An image with all three channels enabled, the Modbus port given and the
// rules in their slots, with its checksum.
inline bank::Image Make_Image(const std::vector<Test_Rule>& rules, std::uint16_t port = 502) {
    bank::Image image{};
    image[bank::Channel_Mask] = Mask_All_Channels;
    Put(image, bank::RS232_Baud, 4800, 4);
    Put(image, bank::RS485_1_Baud, 38400, 4);
    Put(image, bank::RS485_2_Baud, 9600, 4);
    Put(image, bank::Modbus_Port, port, 2);
    Put(image, bank::Modbus_Port_Copy, port, 2);
    Put(image, bank::Rule_Count, static_cast<std::uint32_t>(rules.size()), 4);
    for (std::size_t k = 0; k < rules.size(); ++k) {
        const auto& r = rules[k];
        const std::size_t at = bank::Item_Offset(k);
        // The catalogue index of the sentence identifier, stored in two bytes.
        Put(image, at + bank::Item_Sentence, static_cast<std::uint32_t>(Find_Sentence(r.sentence)),
            2);
        Put(image, at + bank::Item_Position, static_cast<std::uint32_t>(r.position), 2);
        image[at + bank::Item_Channel] = static_cast<std::uint8_t>(r.channel);
        image[at + bank::Item_Field] = static_cast<std::uint8_t>(r.field);
        image[at + bank::Item_Post_Op] = static_cast<std::uint8_t>(r.post_op);
        image[at + bank::Item_Swaps] = static_cast<std::uint8_t>(r.swaps);
        image[at + bank::Item_Instance] = static_cast<std::uint8_t>(r.instance);
    }
    // Computed only after every field above is in place.
    Put(image, bank::Checksum, bank::Compute_Checksum(image.data()), 4);
    return image;
}

} // namespace vantorel::test
