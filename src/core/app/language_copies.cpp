#include "app/language_copies.h"

#include "util/error.h"
#include "util/file_io.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

using Digest = std::uint64_t;

// FNV-1a: enough to tell whether a file still holds what was copied.
Digest Digest_Of(std::string_view bytes) {
    Digest d = 0xcbf29ce484222325u;
    for (unsigned char c : bytes) {
        d ^= c;
        d *= 0x100000001b3u;
    }
    return d;
}

std::optional<Digest> Parse_Digest(const std::string& text) {
    if (text.empty() || text.size() > 16 ||
        text.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return std::stoull(text, nullptr, 16);
}

std::string Digest_Text(const std::optional<Digest>& d) {
    if (!d)
        return "-";
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(*d));
    return text;
}

// The lines of a list file, each split into its words before the file name
// and the name (the rest of the line). A missing or unreadable file has none.
std::vector<std::pair<std::vector<std::string>, std::string>> Read_List(const fs::path& file,
                                                                        int words) {
    std::vector<std::pair<std::vector<std::string>, std::string>> lines;
    std::string bytes;
    try {
        bytes = Read_File_Bytes(file);
    } catch (const File_Error&) {
        return lines;
    }
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> values(static_cast<std::size_t>(words));
        for (std::string& v : values)
            fields >> v;
        std::string name;
        if (fields && std::getline(fields >> std::ws, name) && !name.empty())
            lines.emplace_back(std::move(values), std::move(name));
    }
    return lines;
}

struct Copy_Record {
    std::optional<Digest> copied;
    std::optional<Digest> offered;
};
using Records = std::map<std::string, Copy_Record>;

// Without a record every copy that differs from the shipped file and from the
// earlier shipped versions is the user's.
Records Read_Records(const fs::path& file) {
    Records records;
    for (const auto& [values, name] : Read_List(file, 2))
        records[name] = {Parse_Digest(values[0]), Parse_Digest(values[1])};
    return records;
}

std::string Records_Text(const Records& records) {
    std::string text;
    for (const auto& [name, r] : records)
        text += Digest_Text(r.copied) + ' ' + Digest_Text(r.offered) + ' ' + name + '\n';
    return text;
}

// The digests of the files earlier versions shipped, by file name: a copy
// made by a version that kept no record is known by them.
std::map<std::string, std::set<Digest>> Read_Earlier(const fs::path& file) {
    std::map<std::string, std::set<Digest>> earlier;
    for (const auto& [values, name] : Read_List(file, 1))
        if (const auto d = Parse_Digest(values[0]))
            earlier[name].insert(*d);
    return earlier;
}

// Brings one copy up to the shipped bytes; true when it wrote <target>.new.
bool Update_Copy(const fs::path& target, const std::string& shipped,
                 const std::set<Digest>& earlier, Copy_Record& record) {
    const Digest digest = Digest_Of(shipped);
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(target, ec).type();
    if (type == fs::file_type::not_found) {
        Write_File_Atomic(target, shipped);
        record.copied = digest;
        return false;
    }
    if (type != fs::file_type::regular)
        return false; // the user's own link or folder
    const Digest current = Digest_Of(Read_File_Bytes(target));
    if (current == digest) {
        record.copied = digest;
        return false;
    }
    if (record.copied == current || (!record.copied && earlier.contains(current))) {
        Write_File_Atomic(target, shipped);
        record.copied = digest;
        return false;
    }
    if (record.copied == digest || record.offered == digest)
        return false; // nothing newer than what the user started from, or said already
    fs::path offer = target;
    offer += ".new";
    Write_File_Atomic(offer, shipped);
    record.offered = digest;
    return true;
}

} // namespace

std::string Language_Digest(std::string_view bytes) {
    return Digest_Text(Digest_Of(bytes));
}

std::vector<fs::path> Add_Shipped_Languages(const Workspace& ws,
                                            const fs::path& shipped_language_dir) {
    std::vector<fs::path> offered;
    std::error_code ec;
    if (fs::equivalent(shipped_language_dir, ws.Language_Dir, ec))
        return offered;
    const fs::path record_file = ws.Language_Dir / Shipped_Record;
    Records records = Read_Records(record_file);
    const std::string before = Records_Text(records);
    const auto earlier = Read_Earlier(shipped_language_dir / Earlier_Shipped);
    for (const auto& entry : fs::directory_iterator(shipped_language_dir, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code type_ec;
        if (name.starts_with('.') || !entry.is_regular_file(type_ec))
            continue;
        const fs::path target = ws.Language_Dir / name;
        const auto known = earlier.find(name);
        try {
            if (Update_Copy(target, Read_File_Bytes(entry.path()),
                            known == earlier.end() ? std::set<Digest>{} : known->second,
                            records[name]))
                offered.push_back(fs::path(target) += ".new");
        } catch (const File_Error&) {
            // a language that cannot be brought up to date stays as it is
        }
    }
    try {
        if (const std::string after = Records_Text(records); after != before)
            Write_File_Atomic(record_file, after);
    } catch (const File_Error&) {
        // without the record the copies count as the user's next time
    }
    return offered;
}

std::string Newer_Languages_Text(const UI_Texts_Table& texts,
                                 const std::vector<fs::path>& offered) {
    constexpr int Text_Newer_Language = 1399;
    std::string text = texts[Text_Newer_Language];
    for (const fs::path& file : offered)
        text += "\n" + file.string();
    return text;
}

} // namespace vantorel
