#pragma once

#include "image/bank.h"

#include <cstdint>
#include <string>
#include <vector>

// bank.bin read back: the general record's fields, the checksum and the rule
// slots with the catalogue's texts, for inspecting an image.
namespace vantorel::bank {

// One rule slot with the texts its codes stand for; "?" for a code the
// catalogue does not know.
struct Decoded_Rule {
    int sentence, field, channel, post_op, swaps, index, position;
    std::string sentence_id, field_text, channel_name, post_op_text;
};

struct Decoded_Bank {
    // Each field of General_Fields with its value as shown (numbers in
    // decimal, addresses dotted).
    std::vector<std::pair<const General_Field*, std::string>> general;
    std::uint32_t stored_checksum = 0;
    std::uint32_t computed_checksum = 0;
    std::vector<std::size_t> nonzero_reserved; // offsets in the general record
    std::vector<Decoded_Rule> rules;           // the slots the rule count covers
    std::vector<std::size_t> nonzero_unused_slots;
};

Decoded_Rule Decode_Rule(const std::uint8_t* item);

// The rule in one line, as dump-bank prints it after the slot number.
std::string Rule_Text(const Decoded_Rule& rule);

// image: Image_Size bytes.
Decoded_Bank Decode_Bank(const std::uint8_t* image);

} // namespace vantorel::bank
