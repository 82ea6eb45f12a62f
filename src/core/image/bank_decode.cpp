/*
 * Turns an image back into readable form. Each General_Fields entry is rendered as a decimal
 * number or a dotted address. Bytes of the general record that no field covers are checked for
 * nonzero content. Both the stored and the recomputed checksum are reported. Slots are decoded up
 * to the rule count, and slots past it are only checked for leftover nonzero bytes. Decode_Rule
 * maps codes to catalogue texts, and Rule_Text formats one decoded rule.
 */
#include "image/bank_decode.h"

#include "nmea/catalogue.h"

#include <algorithm>

namespace vantorel::bank {

Decoded_Rule Decode_Rule(const std::uint8_t* item) {
    Decoded_Rule r{};
    r.sentence = static_cast<int>(Get(item, Item_Sentence, 2));
    r.position = static_cast<int>(Get(item, Item_Position, 2));
    r.channel = item[Item_Channel];
    r.field = item[Item_Field];
    r.post_op = item[Item_Post_Op];
    r.swaps = item[Item_Swaps];
    r.index = item[Item_Instance];
    // Sentence codes index NMEA0183_Sentences from 1, so 0 or anything above Sentence_Count shows
    // "?".
    const bool known = r.sentence >= 1 && r.sentence <= Sentence_Count;
    r.sentence_id = known ? std::string(NMEA0183_Sentences[r.sentence - 1].Sentence) : "?";
    // When Sentence_Field finds no field, the text becomes "?".
    const TFieldSentence* field = Sentence_Field(r.sentence, r.field);
    r.field_text = field ? field->Field : "?";
    // Channel and post-operation codes come from single bytes and cannot be negative, so only the
    // upper bound is checked.
    r.channel_name = r.channel < static_cast<int>(Serial_Channel_Names.size())
                         ? std::string(Serial_Channel_Names[r.channel])
                         : "?";
    r.post_op_text = r.post_op < static_cast<int>(Post_Operations.size())
                         ? std::string(Post_Operations[r.post_op])
                         : "?";
    return r;
}

std::string Rule_Text(const Decoded_Rule& r) {
    auto yes_no = [](bool b) { return b ? "yes" : "no"; };
    return r.sentence_id + " (" + std::to_string(r.sentence) + "), field " +
           std::to_string(r.field) + " \"" + r.field_text + "\", channel " + r.channel_name +
           ", post operation \"" + r.post_op_text + "\", swap bytes " +
           yes_no(r.swaps & Swap_Bytes) + ", swap words " + yes_no(r.swaps & Swap_Words) +
           ", index " + std::to_string(r.index) + ", position " + std::to_string(r.position);
}

Decoded_Bank Decode_Bank(const std::uint8_t* image) {
    Decoded_Bank d;
    // This marks the bytes that fields cover; the reserved scan then stops before the checksum
    // field.
    std::vector<bool> used(General_Size, false);
    for (const General_Field& f : General_Fields) {
        std::string value;
        if (f.octets) {
            for (std::size_t i = 0; i < 4; ++i)
                value += (i ? "." : "") + std::to_string(image[f.offset + i]);
        } else {
            value = std::to_string(Get(image, f.offset, f.width));
        }
        d.general.emplace_back(&f, value);
        for (std::size_t i = 0; i < f.width; ++i)
            used[f.offset + i] = true;
    }
    for (std::size_t i = 0; i < Checksum; ++i) {
        if (!used[i] && image[i] != 0)
            d.nonzero_reserved.push_back(i);
    }
    d.stored_checksum = Get(image, Checksum, 4);
    d.computed_checksum = Compute_Checksum(image);
    // The count is clamped to 128, so a stored count of 500 decodes all 128 slots and never reads
    // past the table.
    const std::size_t count = std::min<std::size_t>(Get_Field(image, Rule_Count), Item_Slots);
    for (std::size_t k = 0; k < Item_Slots; ++k) {
        const std::uint8_t* item = image + Item_Offset(k);
        if (k < count)
            d.rules.push_back(Decode_Rule(item));
        else if (std::any_of(item, item + Item_Size, [](std::uint8_t b) { return b != 0; }))
            d.nonzero_unused_slots.push_back(k);
    }
    return d;
}

} // namespace vantorel::bank
