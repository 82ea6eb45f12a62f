#include "app/config_diff.h"

#include "comm/pargen.h"
#include "nmea/access_file.h"
#include "util/ascii.h"
#include "util/file_io.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A key's text, or that it changed for a password or key.
std::string Shown(const ParGen_Key& key) {
    return key.secret ? std::string("(secret)") : Quoted(key.text);
}

// The settings as the configurator reads them, key by key; a missing file
// or key reads as its default.
void Diff_Settings(const fs::path& a, const fs::path& b, std::vector<std::string>& out) {
    const ParGen_File fa = Read_ParGen(a);
    const ParGen_File fb = Read_ParGen(b);
    const std::string file = a.filename().string();
    if (fa.Exists != fb.Exists)
        out.push_back(file + (fa.Exists ? " removed" : " added"));
    const std::vector<ParGen_Key> ka = ParGen_Key_Texts(fa.Settings);
    const std::vector<ParGen_Key> kb = ParGen_Key_Texts(fb.Settings);
    auto find = [](const std::vector<ParGen_Key>& keys, const std::string& name) {
        return std::find_if(keys.begin(), keys.end(),
                            [&](const ParGen_Key& k) { return k.name == name; });
    };
    for (const ParGen_Key& key : ka) {
        const auto other = find(kb, key.name);
        if (other == kb.end())
            out.push_back(file + ": " + key.name + " removed (was " + Shown(key) + ")");
        else if (other->text != key.text)
            out.push_back(file + ": " + key.name + " " +
                          (key.secret ? "changed" : Shown(key) + " -> " + Shown(*other)));
    }
    for (const ParGen_Key& key : kb) {
        if (find(ka, key.name) == ka.end())
            out.push_back(file + ": " + key.name + " added: " + Shown(key));
    }
}

struct Rule_Row {
    int row; // from 1
    std::array<std::string, Access_Attributes.size()> values;
    bool matched = false;

    const std::string& Sentence() const { return values[2]; }
    const std::string& Position() const { return values[8]; }
    std::string Key() const {
        return std::string(Trim(Position())) + " " + std::string(Trim(Sentence()));
    }
    std::string Name() const {
        return "rule at " + std::string(Trim(Position())) + " " + std::string(Trim(Sentence())) +
               " (" + Quoted(values[4]) + ")";
    }
};

std::vector<Rule_Row> Read_Rules(const fs::path& file) {
    std::vector<Rule_Row> rows;
    int row = 0;
    for (const Access_Rule& rule : Read_Access_File(file)) {
        Rule_Row r{++row, {}};
        for (std::size_t i = 0; i < Access_Attributes.size(); ++i)
            r.values[i] = Text_Or(rule.*Access_Attributes[i].member, "");
        rows.push_back(std::move(r));
    }
    return rows;
}

void Diff_Rules(const fs::path& a, const fs::path& b, std::vector<std::string>& out) {
    std::vector<Rule_Row> ra = Read_Rules(a);
    std::vector<Rule_Row> rb = Read_Rules(b);
    std::vector<std::string> changed, removed;
    for (Rule_Row& r : ra) {
        // Rules with the same position and sentence pair up in file order.
        const auto other = std::find_if(rb.begin(), rb.end(), [&](const Rule_Row& o) {
            return !o.matched && o.Key() == r.Key();
        });
        if (other == rb.end()) {
            removed.push_back(r.Name() + " removed (row " + std::to_string(r.row) + ")");
            continue;
        }
        other->matched = true;
        std::string fields;
        for (std::size_t i = 0; i < Access_Attributes.size(); ++i) {
            if (r.values[i] != other->values[i])
                fields += std::string(fields.empty() ? "" : "; ") + Access_Attributes[i].name +
                          " " + Quoted(r.values[i]) + " -> " + Quoted(other->values[i]);
        }
        // A rule that only moved to another row does the same on the device.
        if (!fields.empty())
            changed.push_back(r.Name() + " changed: " + fields);
    }
    out.insert(out.end(), removed.begin(), removed.end());
    for (const Rule_Row& r : rb) {
        if (!r.matched)
            out.push_back(r.Name() + " added (row " + std::to_string(r.row) + ")");
    }
    out.insert(out.end(), changed.begin(), changed.end());
}

// Files compared as a whole: whether they differ.
void Diff_Bytes(const fs::path& a, const fs::path& b, std::vector<std::string>& out) {
    std::error_code ec;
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
    std::vector<std::string> out;
    Diff_Settings(a.File_ParGen, b.File_ParGen, out);
    Diff_Rules(a.File_NMEA_Access, b.File_NMEA_Access, out);
    Diff_Bytes(a.File_MQTT_Topic, b.File_MQTT_Topic, out);
    Diff_Bytes(a.File_EtherCAT, b.File_EtherCAT, out);
    return out;
}

} // namespace vantorel
