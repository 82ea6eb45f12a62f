/*
 * Packs a configuration's files into an in-memory zip archive, with a manifest giving each file's
 * size and SHA-256, and reads such archives back under limits. Pack_Configuration stamps the
 * current UTC time and writes Pack_Bytes' result atomically. Pack_Bytes builds the manifest from
 * the files before appending it as the last entry. Unpack_Configuration checks the archive's size
 * and lets Read_Pack refuse it on size, entry count, name, type, duplicate, unreadable data or
 * digest. It then creates a new configuration and writes the files there. Refusals carry a text
 * index and a detail; file errors throw File_Error.
 */
#include "app/config_pack.h"

#include "app/build_constants.h"
#include "util/ascii.h"
#include "util/error.h"
#include "util/file_io.h"
#include "util/sha256.h"
#include "util/xml.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <zip.h>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// These are indexes into the UI text table; Refusal_Text looks them up and appends the detail.
constexpr int Text_Unreadable = 1250;
constexpr int Text_Too_Large = 1251;
constexpr int Text_Too_Many = 1252;
constexpr int Text_Leaves_Folder = 1253;
constexpr int Text_Not_A_File = 1254;
constexpr int Text_Twice = 1255;
constexpr int Text_Digest = 1256;
constexpr int Text_No_Manifest = 1257;
constexpr int Text_Not_Configuration = 1258;
constexpr int Text_Missing_File = 1259;

constexpr const char* Manifest_Root = "Vantorel_Pack";

struct Zip_Closer {
    // zip_discard drops the archive without writing it, so any early exit leaves nothing behind.
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Zip = std::unique_ptr<zip_t, Zip_Closer>;

std::string Zip_Message(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

std::time_t Utc_Time(std::string_view date) {
    std::tm tm{};
    // Only the full form written by Pack_Configuration parses; any other text gives 0, the epoch.
    // timegm reads tm as UTC.
    if (std::sscanf(std::string(date).c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &tm.tm_year, &tm.tm_mon,
                    &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
        return 0;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return timegm(&tm);
}

std::string Manifest_Text(const Workspace& ws, std::string_view date,
                          const std::vector<Packed_File>& files) {
    pugi::xml_document doc;
    pugi::xml_node root = Start_Xml_Document(doc, Manifest_Root, build::SW_Version);
    root.append_child("Program").text().set(std::string(build::SW_Code).c_str());
    root.append_child("Version").text().set(std::string(build::SW_Version).c_str());
    root.append_child("Configuration").text().set(ws.Conf_Name.c_str());
    root.append_child("Date").text().set(std::string(date).c_str());
    // The manifest lists only the files passed in, so it never lists itself.
    for (const Packed_File& f : files) {
        pugi::xml_node node = root.append_child("File");
        node.append_attribute("Name").set_value(f.name.c_str());
        node.append_attribute("Size").set_value(static_cast<unsigned long long>(f.bytes.size()));
        node.append_attribute("SHA256").set_value(Sha256_Hex(f.bytes).c_str());
    }
    return Xml_To_String(doc);
}

// An entry name is a plain configuration file name; anything with a folder
// in it is refused, the names that climb out or start at a root by name.
Pack_Refusal Check_Name(const std::string& name, const std::vector<std::string>& allowed) {
    // Refused as absolute: a leading slash or backslash, or a drive letter as in "C:x".
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        (name.size() > 1 && name[1] == ':'))
        return {Text_Leaves_Folder, name};
    std::string part;
    // Segments are split on both separators, so "a/../b" and "a\..\b" are both refused.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part == "..")
                return {Text_Leaves_Folder, name};
            part.clear();
        } else {
            part += name[i];
        }
    }
    if (name.back() == '/')
        return {Text_Not_A_File, name};
    // The allowed names are bare file names, so any name that still holds a folder is refused
    // here.
    if (name != Pack_Manifest && std::find(allowed.begin(), allowed.end(), name) == allowed.end())
        return {Text_Not_Configuration, name};
    return {};
}

bool Is_Link_Or_Folder(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as a link or folder, so the entry is refused.
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return true;
    if (opsys != ZIP_OPSYS_UNIX)
        return (attributes & 0x10) != 0; // the DOS folder bit
    // Unix attributes keep the file mode in their high 16 bits. An entry with no type at all is
    // accepted; any type but a regular file is not.
    const mode_t type = (attributes >> 16) & S_IFMT;
    return type != 0 && type != S_IFREG;
}

// The entry's bytes, reading at most `budget`; nullopt when it holds more or
// its data do not read back (a bad CRC, a broken stream).
std::optional<std::string> Read_Entry(zip_t* za, zip_uint64_t index, std::size_t budget) {
    zip_file_t* file = zip_fopen_index(za, index, 0);
    if (file == nullptr)
        return std::nullopt;
    std::string bytes;
    char buffer[8192];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
        // The check runs before each append, so the string never grows past the budget.
        if (bytes.size() + static_cast<std::size_t>(n) > budget) {
            zip_fclose(file);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // n < 0 is a read error and n == 0 is the end; zip_fclose also fails on a bad checksum. The
    // file is closed exactly once on either path.
    const bool ok = n == 0 && zip_fclose(file) == 0;
    if (n != 0)
        zip_fclose(file);
    return ok ? std::optional(std::move(bytes)) : std::nullopt;
}

std::vector<std::string> Configuration_File_Names() {
    // The allowed names come from a fresh Workspace filled by Set_Files, so they do not depend on
    // the configuration being unpacked.
    Workspace ws;
    Set_Files(ws);
    std::vector<std::string> names;
    for (const fs::path& p : Configuration_Files(ws))
        names.push_back(p.filename().string());
    return names;
}

Pack_Contents Refused(int text, std::string detail) {
    return {{text, std::move(detail)}, {}};
}

} // namespace

std::vector<fs::path> Configuration_Files(const Workspace& ws) {
    // This order fixes the order of entries both in the archive and in the manifest.
    return {ws.File_ParGen, ws.File_NMEA_Access, ws.File_MQTT_Topic, ws.File_EtherCAT};
}

std::string Pack_Bytes(const Workspace& ws, std::string_view date) {
    std::vector<Packed_File> files;
    for (const fs::path& path : Configuration_Files(ws)) {
        std::error_code ec;
        // Files that do not exist are left out of both the archive and the manifest.
        if (fs::exists(path, ec))
            files.push_back({path.filename().string(), Read_File_Bytes(path)});
    }
    files.push_back({std::string(Pack_Manifest), Manifest_Text(ws, date, files)});

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr)
        throw File_Error("zip: " + Zip_Message(&error));
    // The extra reference keeps the buffer alive after zip_close releases the archive's own, so
    // the written bytes can be read back. The keep pointer drops that reference on return.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, zip_source_free);
    Zip za(zip_open_from_source(buffer, ZIP_TRUNCATE, &error));
    if (!za)
        throw File_Error("zip: " + Zip_Message(&error));
    const std::time_t mtime = Utc_Time(date);
    for (const Packed_File& f : files) {
        // The entry points at f.bytes without copying, so files must stay alive until zip_close,
        // which it does.
        zip_source_t* source = zip_source_buffer(za.get(), f.bytes.data(), f.bytes.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(za.get(), f.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source that the archive did not take is freed here.
            zip_source_free(source);
            throw File_Error(std::string("zip: ") + zip_strerror(za.get()));
        }
        // Every entry gets the manifest's date as its time and a regular-file mode. The same files
        // and date therefore give the same archive, and Is_Link_Or_Folder accepts each entry.
        zip_file_set_mtime(za.get(), static_cast<zip_uint64_t>(index), mtime, 0);
        zip_file_set_external_attributes(za.get(), static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
    }
    if (zip_close(za.get()) != 0)
        throw File_Error(std::string("zip: ") + zip_strerror(za.get()));
    // zip_close has already freed the archive, so the pointer is released rather than discarded.
    za.release();

    std::string bytes;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0)
        throw File_Error("zip: the archive cannot be read back");
    bytes.resize(st.size);
    const zip_int64_t n = zip_source_read(buffer, bytes.data(), st.size);
    zip_source_close(buffer);
    if (n != static_cast<zip_int64_t>(st.size))
        throw File_Error("zip: the archive cannot be read back");
    return bytes;
}

void Pack_Configuration(const Workspace& ws, const fs::path& archive) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm);
    Write_File_Atomic(archive, Pack_Bytes(ws, date));
}

std::string Refusal_Text(const UI_Texts_Table& texts, const Pack_Refusal& refusal) {
    return texts[refusal.text] + refusal.detail;
}

Pack_Contents Read_Pack(std::string_view archive_bytes) {
    if (archive_bytes.size() > Pack_Max_Bytes)
        return Refused(Text_Too_Large, "");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &error);
    if (source == nullptr)
        return Refused(Text_Unreadable, Zip_Message(&error));
    Zip za(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!za) {
        // A source that the failed open did not take must be freed here.
        zip_source_free(source);
        // libzip refuses an archive with a name twice while opening it.
        const bool twice = zip_error_code_zip(&error) == ZIP_ER_EXISTS;
        const std::string message = Zip_Message(&error);
        return twice ? Refused(Text_Twice, "") : Refused(Text_Unreadable, message);
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    // Entries are counted against the limit before any entry is looked at.
    if (count > Pack_Max_Entries)
        return Refused(Text_Too_Many, std::to_string(count));
    const std::vector<std::string> allowed = Configuration_File_Names();
    std::set<std::string> seen; // case folded: one name on every system
    std::size_t declared = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return Refused(Text_Unreadable, zip_strerror(za.get()));
        const std::string name = st.name;
        // The first pass checks every name, type, duplicate and declared size before any data are
        // read.
        if (Pack_Refusal r = Check_Name(name, allowed))
            return {r, {}};
        if (Is_Link_Or_Folder(za.get(), i))
            return Refused(Text_Not_A_File, name);
        if (!seen.insert(Upper_Case(name)).second)
            return Refused(Text_Twice, name);
        // Each declared size is capped at Pack_Max_Bytes + 1, so one huge header cannot overflow
        // the sum and still trips the limit.
        declared += std::min<zip_uint64_t>(st.size, Pack_Max_Bytes + 1);
        if (declared > Pack_Max_Bytes)
            return Refused(Text_Too_Large, name);
    }

    // Contents, read within the budget whatever the headers claim.
    std::size_t budget = Pack_Max_Bytes;
    std::vector<Packed_File> files;
    std::string manifest;
    bool has_manifest = false;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const std::string name = zip_get_name(za.get(), i, 0);
        // The budget shrinks with each entry read, so all entries together stay within
        // Pack_Max_Bytes even when the headers understate their sizes.
        std::optional<std::string> bytes = Read_Entry(za.get(), i, budget);
        if (!bytes)
            return Refused(budget == 0 ? Text_Too_Large : Text_Unreadable, name);
        budget -= bytes->size();
        if (name == Pack_Manifest) {
            manifest = std::move(*bytes);
            has_manifest = true;
        } else {
            files.push_back({name, std::move(*bytes)});
        }
    }
    if (!has_manifest)
        return Refused(Text_No_Manifest, std::string(Pack_Manifest));
    const Xml_File parsed = Parse_Xml(manifest);
    const pugi::xml_node root = parsed.Root();
    // A manifest that does not parse, or whose root has another name, counts as absent.
    if (!parsed.Parsed() || std::string_view(root.name()) != Manifest_Root)
        return Refused(Text_No_Manifest, std::string(Pack_Manifest));

    std::set<std::string> listed;
    for (pugi::xml_node node : root.children("File")) {
        const std::string name = node.attribute("Name").value();
        listed.insert(name);
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const Packed_File& f) { return f.name == name; });
        if (it == files.end())
            return Refused(Text_Missing_File, name);
        if (Upper_Case(Sha256_Hex(it->bytes)) != Upper_Case(node.attribute("SHA256").value()))
            return Refused(Text_Digest, name);
    }
    // An entry that the manifest does not list is refused like a digest mismatch.
    for (const Packed_File& f : files) {
        if (!listed.contains(f.name))
            return Refused(Text_Digest, f.name);
    }
    return {{}, std::move(files)};
}

Pack_Refusal Unpack_Configuration(Workspace& ws, const fs::path& archive, std::string name) {
    std::error_code ec;
    const auto size = fs::file_size(archive, ec);
    // If the size cannot be read, this check is skipped; Read_Pack applies the same limit to the
    // bytes.
    if (!ec && size > Pack_Max_Bytes)
        return {Text_Too_Large, archive.string()};
    const Pack_Contents contents = Read_Pack(Read_File_Bytes(archive));
    if (contents.refusal)
        return contents.refusal;
    if (name.empty())
        name = archive.stem().string();
    // The work is done on a copy, so ws is unchanged on a refusal or a write failure.
    Workspace made = ws;
    if (const int refusal = Create_Configuration(made, name); refusal != 0)
        return {refusal, ": " + name};
    try {
        for (const Packed_File& f : contents.files)
            Write_File_Atomic(made.Conf_Dir / f.name, f.bytes);
    } catch (const File_Error&) {
        // A failed write removes the new configuration's folder before the error is passed on.
        fs::remove_all(made.Conf_Dir, ec);
        throw;
    }
    ws = std::move(made);
    return {};
}

} // namespace vantorel
