/*
 * Converts NMEA lines into values in the data array. The constructor decodes each rule from a bank
 * image and puts the unusable ones in inactive_. It indexes the rest by channel and sentence
 * number. Convert parses a line into the reused sentence_ member, finds the sentence number from
 * the address and passes the sentence to each rule indexed under it. Apply then finds that rule's
 * comma field, encodes the value into data_ and tells the listener. Every view in sentence_ and in
 * the event points into the caller's line, so these views are valid only during the call.
 */
#include "convert/rule_converter.h"

#include "image/bank_decode.h"
#include "nmea/catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantorel::emu {
namespace {

// Sentence numbers by address: standard formatters in a table indexed by
// their three letters, the few proprietary addresses compared one by one.
struct Sentence_Index {
    // Indexed by Slot of a three-letter formatter; 0 means no sentence, since sentence numbers
    // start at 1.
    std::array<std::int8_t, 26 * 26 * 26> standard{};
    std::vector<std::pair<std::string_view, int>> proprietary; // address without "$"
    // Lets a lookup skip the linear search when no proprietary address starts with that letter.
    std::array<bool, 256> proprietary_first{};

    // Every character must be A to Z, and the first three give the index. For example, "GGA" gives
    // (6*26 + 6)*26 + 0 = 4212.
    static int Slot(std::string_view f) {
        for (char c : f)
            if (c < 'A' || c > 'Z')
                return -1;
        return ((f[0] - 'A') * 26 + (f[1] - 'A')) * 26 + (f[2] - 'A');
    }

    Sentence_Index() {
        for (int n = 1; n <= Sentence_Count; ++n) {
            const std::string_view id = NMEA0183_Sentences[n - 1].Sentence;
            if (id.starts_with('$')) {
                proprietary.emplace_back(id.substr(1), n);
                proprietary_first[static_cast<unsigned char>(id[1])] = true;
            } else {
                standard[static_cast<std::size_t>(Slot(id))] = static_cast<std::int8_t>(n);
            }
        }
    }
};

// Built once on first use; a function-local static is initialised only once even when threads race
// to it.
const Sentence_Index& Index() {
    static const Sentence_Index index;
    return index;
}

// Whether a field's text is the number n (leading zeros allowed).
bool Field_Is(std::string_view text, std::size_t n) {
    // Six digits at most, so v cannot overflow; an empty field never matches.
    if (text.empty() || text.size() > 6)
        return false;
    std::size_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::size_t>(c - '0');
    }
    return v == n;
}

// The comma field a rule reads, or npos when this sentence does not carry it.
std::size_t Comma_Of(const Rule& rule, const Sentence& s) {
    const Field_Place& p = rule.place;
    const std::size_t n = rule.instance > 0 ? static_cast<std::size_t>(rule.instance - 1) : 0;
    switch (p.instance) {
    case Field_Instance::None:
        return p.comma;
    case Field_Instance::Group:
        return p.comma + n * p.stride;
    case Field_Instance::Fragment:
        if (rule.instance > 0 && !Field_Is(s.Field(1), static_cast<std::size_t>(rule.instance)))
            return std::string_view::npos;
        return p.comma;
    case Field_Instance::Satellite: {
        // Four satellites to a sentence: the n-th is in sentence n / 4 + 1.
        if (!Field_Is(s.Field(1), n / 4 + 1))
            return std::string_view::npos;
        return p.comma + (n % 4) * p.stride;
    }
    case Field_Instance::Signal_Id:
        // Present when the fields after the satellite blocks leave one over.
        if (s.field_count < 4 || (s.field_count - p.comma) % p.stride != 1)
            return std::string_view::npos;
        return s.field_count - 1;
    }
    return std::string_view::npos;
}

} // namespace

// Only the first Item_Slots rules are read. A rule is set aside in inactive_ by slot number when
// its field has no placement, its sentence is unsupported, its channel is past Channel_RS485_2 or
// its position is past the array. The index is stored before push_back, so it equals the new
// rule's place in rules_.
Converter::Converter(const bank::Image& image) {
    const auto count = bank::Get_Field(image.data(), bank::Rule_Count);
    for (std::size_t k = 0; k < count && k < bank::Item_Slots; ++k) {
        const auto d = bank::Decode_Rule(image.data() + bank::Item_Offset(k));
        const Field_Place* place = Place_Of_Field(d.sentence, d.field);
        if (!place || !Sentence_Supported(d.sentence) || d.channel > Channel_RS485_2 ||
            d.position >= static_cast<int>(Data_Size)) {
            inactive_.push_back(static_cast<int>(k));
            continue;
        }
        const TFieldSentence& field = *Sentence_Field(d.sentence, d.field);
        Rule r{static_cast<int>(k),
               d.sentence,
               d.field,
               d.channel,
               d.post_op,
               static_cast<std::uint8_t>(d.swaps),
               d.index,
               d.position,
               *place,
               Format_Of(field.Field, field.Dimension),
               d.sentence_id,
               d.field_text};
        by_sentence_[r.channel][r.sentence].push_back(static_cast<std::uint16_t>(rules_.size()));
        rules_.push_back(std::move(r));
    }
}

// Proprietary addresses must match exactly. A standard address must be five characters; the two
// talker letters are skipped and the three formatter letters looked up, and addresses starting
// with P are never looked up there. Calling this only after a successful parse ensures that
// address[0] exists.
int Converter::Sentence_Number(const Sentence& s) {
    const auto& index = Index();
    if (index.proprietary_first[static_cast<unsigned char>(s.address[0])])
        for (const auto& [address, number] : index.proprietary)
            if (address == s.address)
                return number;
    if (s.address.size() == 5 && s.address[0] != 'P') {
        const int slot = Sentence_Index::Slot(s.address.substr(2));
        if (slot >= 0 && index.standard[static_cast<std::size_t>(slot)] > 0)
            return index.standard[static_cast<std::size_t>(slot)];
    }
    return -1;
}

// Each call adds to seen and to exactly one of bad_checksum, too_long, malformed, unmatched or
// matched.
void Converter::Convert(int channel, std::string_view line) {
    ++counters_.seen;
    switch (Parse_Sentence(line, sentence_)) {
    case Parse_Status::Bad_Checksum:
        ++counters_.bad_checksum;
        return;
    case Parse_Status::Too_Long:
        ++counters_.too_long;
        return;
    case Parse_Status::Malformed:
        ++counters_.malformed;
        return;
    case Parse_Status::Ok:
        break;
    }
    const int number = Sentence_Number(sentence_);
    // The channel is checked before by_sentence_ is indexed with it.
    if (number < 1 || channel < 0 || channel > Channel_RS485_2 ||
        by_sentence_[channel][number].empty()) {
        ++counters_.unmatched;
        return;
    }
    bool taken = false;
    for (const auto i : by_sentence_[channel][number])
        taken |= Apply(rules_[i], sentence_);
    // The line counts as matched when any rule found its field, even if that field was empty or
    // did not read as a number.
    ++(taken ? counters_.matched : counters_.unmatched);
}

// Returns true whenever the sentence carries the rule's field, even when the field is empty or
// unreadable; in those two cases data_ is left unchanged and no event is sent.
bool Converter::Apply(const Rule& rule, const Sentence& s) {
    const std::size_t comma = Comma_Of(rule, s);
    if (comma == std::string_view::npos)
        return false;
    const std::string_view raw = s.Field(comma);
    if (raw.empty()) {
        ++counters_.empty_fields;
        return true;
    }
    // Scratch space for one value, so format.size must not exceed 64.
    std::array<std::uint8_t, 64> bytes;
    const std::span<std::uint8_t> out(bytes.data(), static_cast<std::size_t>(rule.format.size));
    const bool is_number =
        rule.format.kind != Value_Kind::Character && rule.format.kind != Value_Kind::Text;
    double number = 0;
    std::string_view text;
    if (is_number) {
        const double read = Read_Number(raw, rule.place.part);
        if (std::isnan(read)) {
            ++counters_.bad_values;
            return true;
        }
        number = Post_Operate(read, rule.post_op);
        Encode_Number(number, rule.format, rule.swaps, out);
    } else {
        // Text is cut to the value's size before encoding.
        text = raw.substr(0, out.size());
        Encode_Text(text, rule.swaps, out);
    }
    // Values are a few bytes: plain loops beat library calls here.
    const std::size_t n = std::min(out.size(), Data_Size - static_cast<std::size_t>(rule.position));
    auto* target = data_.data() + rule.position;
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
        changed |= target[i] != out[i];
        target[i] = out[i];
    }
    // The listener hears every applied value, with changed telling whether any byte differed from
    // before.
    if (listener_)
        listener_(Value_Event{rule, raw, is_number, number, text, changed});
    return true;
}

} // namespace vantorel::emu
