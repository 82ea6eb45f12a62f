/*
 * Compares two workspaces by what their files mean and returns one text line per difference.
 * Diff_Configurations reads both settings files and access files and compiles each pair into rules
 * and a bank image. It then appends the settings differences, the rule differences and the image
 * differences. Last, it reports whether the two byte-compared files were added, removed or
 * changed. The helpers only append to the shared output vector, so its order is the order of these
 * calls.
 */
#include "app/config_diff.h"

#include "comm/pargen.h"
#include "image/bank.h"
#include "image/bank_decode.h"
#include "image/rule_meaning.h"
#include "nmea/access_file.h"
#include "util/ascii.h"
#include "util/file_io.h"
#include "util/json.h"

#include <algorithm>
#include <utility>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Quotes and escapes, so that a value with quotes or line breaks reads as one.
std::string Quoted(std::string_view text) {
    return Json_String(text);
}

// A key's text, or that it changed for a password or key.
std::string Shown(const ParGen_Key& key) {
    return key.secret ? std::string("(secret)") : Quoted(key.text);
}

// Every key as the configurator reads it, sibling groups included: a missing
// key reads as the value it means.
std::vector<ParGen_Key> Key_Meanings(TParGen_Settings settings) {
    // The settings are taken by value, so setting every Kept bit leaves the caller's settings as
    // they were.
    settings.Kept.set();
    return ParGen_Key_Texts(settings);
}

void Diff_Settings(const ParGen_File& fa, const ParGen_File& fb, const std::string& file,
                   std::vector<std::string>& out) {
    // The keys are compared even when one side's file is missing.
    if (fa.Exists != fb.Exists)
        out.push_back(file + (fa.Exists ? " removed" : " added"));
    const std::vector<ParGen_Key> ka = Key_Meanings(fa.Settings);
    const std::vector<ParGen_Key> kb = Key_Meanings(fb.Settings);
    // Keys are paired by index, up to the shorter list. A secret key reports only that it changed.
    for (std::size_t i = 0; i < ka.size() && i < kb.size(); ++i) {
        if (ka[i].text != kb[i].text)
            out.push_back(file + ": " + ka[i].name + " " +
                          (ka[i].secret ? "changed" : Shown(ka[i]) + " -> " + Shown(kb[i])));
    }
}

// The image fields that differ, by the names dump-bank prints.
void Diff_Images(const bank::Image& a, const bank::Image& b, std::vector<std::string>& out) {
    // Equal images skip decoding altogether.
    if (a == b)
        return;
    const bank::Decoded_Bank da = bank::Decode_Bank(a.data());
    const bank::Decoded_Bank db = bank::Decode_Bank(b.data());
    const std::string file = bank::Image_Path.filename().string() + ": ";
    // General fields are paired by index and named after a's entry; only their value texts are
    // compared.
    for (std::size_t i = 0; i < da.general.size(); ++i) {
        if (da.general[i].second != db.general[i].second)
            out.push_back(file + da.general[i].first->name + " " + da.general[i].second + " -> " +
                          db.general[i].second);
    }
    // Slots run to the longer rule list, so the extra slots of one side are reported as added or
    // removed.
    const std::size_t slots = std::max(da.rules.size(), db.rules.size());
    for (std::size_t k = 0; k < slots; ++k) {
        const std::string slot = file + "slot " + std::to_string(k);
        if (k >= db.rules.size())
            out.push_back(slot + " removed: " + bank::Rule_Text(da.rules[k]));
        else if (k >= da.rules.size())
            out.push_back(slot + " added: " + bank::Rule_Text(db.rules[k]));
        else if (bank::Rule_Text(da.rules[k]) != bank::Rule_Text(db.rules[k]))
            out.push_back(slot + ": " + bank::Rule_Text(da.rules[k]) + " -> " +
                          bank::Rule_Text(db.rules[k]));
    }
}

struct Rule_Row {
    // Points into the caller's rule vector, which must outlive the row. Matched marks a b row
    // already paired with an a row.
    const Rule_Meaning* rule;
    bool matched = false;

    std::string Key() const {
        // A missing position or sentence counts as empty, and surrounding blanks are trimmed, so
        // the key ignores spacing.
        return std::string(Trim(Text_Or(rule->raw.Position, ""))) + " " +
               std::string(Trim(Text_Or(rule->raw.Sentence, "")));
    }
    std::string Name() const {
        return "rule at " + Key() + " (" + Quoted(Text_Or(rule->raw.DataField, "")) + ")";
    }
};

// Whether the access window shows an attribute otherwise. What the image
// takes otherwise shows in the image's fields.
bool Shown_Otherwise(const Access_Attribute& a, const Window_View& x, const Window_View& y) {
    // Attributes are compared by member pointer; any attribute not listed here is taken as the
    // mnemonic.
    const auto m = a.member;
    if (m == &Access_Rule::Enable)
        return x.enabled != y.enabled;
    if (m == &Access_Rule::Serial_Channel)
        return x.channel != y.channel;
    if (m == &Access_Rule::Sentence)
        return x.sentence != y.sentence;
    if (m == &Access_Rule::Index)
        return x.index != y.index;
    if (m == &Access_Rule::DataField)
        return x.field != y.field;
    if (m == &Access_Rule::PortOperation)
        return x.post_op != y.post_op;
    if (m == &Access_Rule::SwapAll)
        return x.swap_all != y.swap_all;
    if (m == &Access_Rule::Swap16)
        return x.swap16 != y.swap16;
    if (m == &Access_Rule::Position)
        return x.position != y.position;
    return x.mnemonic != y.mnemonic;
}

void Diff_Rules(const std::vector<Rule_Meaning>& a, const std::vector<Rule_Meaning>& b,
                std::vector<std::string>& out) {
    std::vector<Rule_Row> ra, rb;
    for (const Rule_Meaning& r : a)
        ra.push_back({&r});
    for (const Rule_Meaning& r : b)
        rb.push_back({&r});
    std::vector<std::string> changed, removed;
    for (Rule_Row& r : ra) {
        // Rules with the same position and sentence pair up in file order.
        const auto other = std::find_if(rb.begin(), rb.end(), [&](const Rule_Row& o) {
            return !o.matched && o.Key() == r.Key();
        });
        // An a row with no unpaired b row of the same key counts as removed.
        if (other == rb.end()) {
            removed.push_back(r.Name() + " removed (row " + std::to_string(r.rule->row) + ")");
            continue;
        }
        other->matched = true;
        std::string fields;
        for (const Access_Attribute& at : Access_Attributes) {
            // Whether a field changed is decided on the window views, but the line shows the raw
            // texts of both sides.
            if (Shown_Otherwise(at, r.rule->window, other->rule->window))
                fields += std::string(fields.empty() ? "" : "; ") + at.name + " " +
                          Quoted(Text_Or(r.rule->raw.*at.member, "")) + " -> " +
                          Quoted(Text_Or(other->rule->raw.*at.member, ""));
        }
        if (!fields.empty())
            changed.push_back(r.Name() + " changed: " + fields);
    }
    // Output order is removed rules, then added rules, then changed rules.
    out.insert(out.end(), removed.begin(), removed.end());
    for (const Rule_Row& r : rb) {
        if (!r.matched)
            out.push_back(r.Name() + " added (row " + std::to_string(r.rule->row) + ")");
    }
    out.insert(out.end(), changed.begin(), changed.end());
    // The same rules in another order: the window's table differs all the same.
    const bool same_order = std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const Rule_Meaning& x, const Rule_Meaning& y) { return x.window == y.window; });
    // With nothing removed and equal sizes, every b row was paired, so no rule was added either.
    // Only then is a pure reordering reported.
    if (removed.empty() && changed.empty() && a.size() == b.size() && !same_order)
        out.push_back("rules in another row order");
}

// Files compared as a whole: whether they differ.
void Diff_Bytes(const fs::path& a, const fs::path& b, std::vector<std::string>& out) {
    std::error_code ec;
    // The same error code serves both checks; an error reads as the file being absent.
    const bool in_a = fs::exists(a, ec), in_b = fs::exists(b, ec);
    if (!in_a && !in_b)
        return;
    const std::string name = a.filename().string();
    if (!in_a)
        out.push_back(name + " added");
    else if (!in_b)
        out.push_back(name + " removed");
    else if (Read_File_Bytes(a) != Read_File_Bytes(b))
        out.push_back(name + " differs");
}

} // namespace

std::vector<std::string> Diff_Configurations(const Workspace& a, const Workspace& b) {
    // Both sides are compiled by the same Compile_Bank, so rule and image differences come from
    // the compiled results, not the raw file text.
    const ParGen_File pa = Read_ParGen(a.File_ParGen), pb = Read_ParGen(b.File_ParGen);
    const Bank_Result ia = Compile_Bank(pa, Read_Access_File(a.File_NMEA_Access));
    const Bank_Result ib = Compile_Bank(pb, Read_Access_File(b.File_NMEA_Access));
    std::vector<std::string> out;
    Diff_Settings(pa, pb, a.File_ParGen.filename().string(), out);
    Diff_Rules(ia.rules, ib.rules, out);
    Diff_Images(ia.image, ib.image, out);
    Diff_Bytes(a.File_MQTT_Topic, b.File_MQTT_Topic, out);
    Diff_Bytes(a.File_EtherCAT, b.File_EtherCAT, out);
    return out;
}

} // namespace vantorel
