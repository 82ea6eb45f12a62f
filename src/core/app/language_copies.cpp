#include "app/language_copies.h"

#include "util/error.h"
#include "util/file_io.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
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

struct Copy_Record {
    std::optional<Digest> copied;
    std::optional<Digest> offered;
};
using Records = std::map<std::string, Copy_Record>;

std::optional<Digest> Parse_Digest(const std::string& text) {
    if (text == "-" || text.empty() || text.size() > 16 ||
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

// A missing or unreadable record knows no copy: every copy that differs from
// the shipped file is then kept as the user's.
Records Read_Records(const fs::path& file) {
    Records records;
    std::string bytes;
    try {
        bytes = Read_File_Bytes(file);
    } catch (const File_Error&) {
        return records;
    }
    std::istringstream lines(bytes);
    std::string copied, offered, name;
    while (lines >> copied >> offered && std::getline(lines >> std::ws, name))
        records[name] = {Parse_Digest(copied), Parse_Digest(offered)};
    return records;
}

std::string Records_Text(const Records& records) {
    std::string text;
    for (const auto& [name, r] : records)
        text += Digest_Text(r.copied) + ' ' + Digest_Text(r.offered) + ' ' + name + '\n';
    return text;
}

// Brings one copy up to the shipped bytes; true when it wrote <target>.new.
bool Update_Copy(const fs::path& target, const std::string& shipped, Copy_Record& record) {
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
    if (record.copied == current) {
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

std::vector<fs::path> Add_Shipped_Languages(const Workspace& ws,
                                            const fs::path& shipped_language_dir) {
    std::vector<fs::path> offered;
    std::error_code ec;
    if (fs::equivalent(shipped_language_dir, ws.Language_Dir, ec))
        return offered;
    const fs::path record_file = ws.Language_Dir / Shipped_Record;
    Records records = Read_Records(record_file);
    const std::string before = Records_Text(records);
    for (const auto& entry : fs::directory_iterator(shipped_language_dir, ec)) {
        std::error_code type_ec;
        if (!entry.is_regular_file(type_ec))
            continue;
        const std::string name = entry.path().filename().string();
        const fs::path target = ws.Language_Dir / name;
        try {
            if (Update_Copy(target, Read_File_Bytes(entry.path()), records[name]))
                offered.push_back(fs::path(target) += ".new");
        } catch (const File_Error&) {
            // a language that cannot be brought up to date stays as it is
        }
    }
    try {
        if (const std::string after = Records_Text(records); after != before)
            Write_File_Atomic(record_file, after);
    } catch (const File_Error&) {
        // without the record the copies are kept as the user's next time
    }
    return offered;
}

std::string Newer_Languages_Text(const std::vector<fs::path>& offered) {
    std::string text = "A newer shipped version of a language file you changed is beside it; "
                       "your file was kept:";
    for (const fs::path& file : offered)
        text += "\n" + file.string();
    return text;
}

} // namespace vantorel
