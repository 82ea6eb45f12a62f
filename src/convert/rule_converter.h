#pragma once

#include "convert/nmea_sentence.h"
#include "convert/value_encoding.h"
#include "image/bank.h"
#include "nmea/field_places.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The converter's work on one line: find the rules of its channel and
// sentence, read their fields, and write the values into the data array.
namespace vantorel::emu {

inline constexpr std::size_t Data_Size = 2000;
using Data_Array = std::array<std::uint8_t, Data_Size>;

// A rule slot of the image, resolved against the catalogue.
struct Rule {
    int slot;     // from 0
    int sentence; // 1..63
    int field;
    int channel;
    int post_op;
    std::uint8_t swaps;
    int instance;
    int position;
    Field_Place place;
    Field_Format format;
    std::string sentence_id;
    std::string field_text;
};

// Every line lands in exactly one of matched, unmatched, bad_checksum,
// too_long and malformed.
struct Counters {
    std::uint64_t seen = 0;
    std::uint64_t matched = 0;   // a valid sentence at least one rule takes
    std::uint64_t unmatched = 0; // valid, but no rule of its channel takes it
    std::uint64_t bad_checksum = 0;
    std::uint64_t too_long = 0;
    std::uint64_t malformed = 0;
    std::uint64_t empty_fields = 0; // rule fields that were empty: old value kept
    std::uint64_t bad_values = 0;   // rule fields that did not read as their kind
};

// A value written by a rule: a number after the post operation, or the
// characters stored.
struct Value_Event {
    const Rule& rule;
    std::string_view raw; // the comma field's text
    bool is_number;
    double number;
    std::string_view text;
    bool changed; // the bytes in the data array changed

    std::string Value_Text() const { return is_number ? Number_Text(number) : std::string(text); }
};

class Converter {
public:
    // rules: the image's slots that the catalogue resolves; the rest are
    // listed in Inactive().
    explicit Converter(const bank::Image& image);

    // One line from a channel (0 RS232, 1 RS485 1, 2 RS485 2).
    void Convert(int channel, std::string_view line);
    // A line an input dropped for its length before it was whole.
    void Count_Too_Long() {
        ++counters_.seen;
        ++counters_.too_long;
    }

    using Listener = std::function<void(const Value_Event&)>;
    void Set_Listener(Listener listener) { listener_ = std::move(listener); }

    const Data_Array& Data() const { return data_; }
    const Counters& Counts() const { return counters_; }
    const std::vector<Rule>& Rules() const { return rules_; }
    const std::vector<int>& Inactive() const { return inactive_; } // slot numbers

    // Sentence number of a parsed sentence; -1 when the catalogue has none.
    static int Sentence_Number(const Sentence& sentence);

private:
    bool Apply(const Rule& rule, const Sentence& sentence);

    std::vector<Rule> rules_;
    std::vector<int> inactive_;
    // Rule indexes by channel and sentence number.
    std::array<std::array<std::vector<std::uint16_t>, 64>, 3> by_sentence_{};
    Data_Array data_{};
    Counters counters_;
    Listener listener_;
    Sentence sentence_;
};

} // namespace vantorel::emu
