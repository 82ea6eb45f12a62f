#include "app/config_diff.h"

#include "nmea/access_file.h"
#include "util/ascii.h"
#include "util/file_io.h"
#include "util/xml.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The settings file's keys and their texts, in file order.
Keys Read_Keys(const fs::path& file) {
    const Xml_File xml = Load_Xml_Or_Throw(file);
    Keys keys;
    for (pugi::xml_node node : xml.Root().children()) {
        if (node.type() == pugi::node_element)
            keys.emplace_back(node.name(), node.text().get());
    }
    return keys;
}

void Diff_Settings(const fs::path& a, const fs::path& b, std::vector<std::string>& out) {
    const Keys ka = Read_Keys(a);
    const Keys kb = Read_Keys(b);
    const std::string file = a.filename().string() + ": ";
    auto find = [](const Keys& keys, const std::string& name) {
        return std::find_if(keys.begin(), keys.end(),
                            [&](const auto& k) { return k.first == name; });
    };
    for (const auto& [name, text] : ka) {
        const auto other = find(kb, name);
        if (other == kb.end())
            out.push_back(file + name + " removed (was " + Quoted(text) + ")");
        else if (other->second != text)
            out.push_back(file + name + " " + Quoted(text) + " -> " + Quoted(other->second));
    }
    for (const auto& [name, text] : kb) {
        if (find(ka, name) == ka.end())
            out.push_back(file + name + " added: " + Quoted(text));
    }
}

constexpr std::array<const char*, 10> Rule_Attributes = {
    "Enable",        "Serial_Channel", "Sentence", "Index",    "DataField",
    "PortOperation", "SwapAll",        "Swap16",   "Position", "Mnemonic"};

struct Rule_Row {
    int row; // from 1
    std::array<std::string, Rule_Attributes.size()> values;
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
    const Xml_File xml = Load_Xml_Or_Throw(file);
    std::vector<Rule_Row> rules;
    int row = 0;
    for (pugi::xml_node node : Access_Listener_Node(xml).children(Access_Row)) {
        Rule_Row r{++row, {}};
        for (std::size_t i = 0; i < Rule_Attributes.size(); ++i)
            r.values[i] = Attribute_Or(node, Rule_Attributes[i], "");
        rules.push_back(std::move(r));
    }
    return rules;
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
        for (std::size_t i = 0; i < Rule_Attributes.size(); ++i) {
            if (r.values[i] != other->values[i])
                fields += std::string(fields.empty() ? "" : "; ") + Rule_Attributes[i] + " " +
                          Quoted(r.values[i]) + " -> " + Quoted(other->values[i]);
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
