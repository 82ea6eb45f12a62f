#pragma once

#include "app/workspace.h"
#include "text/ui_texts.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One file to mail: a configuration's files and a manifest (program, version,
// date, a SHA-256 digest per file) in one zip archive, and back.
namespace vantorel {

inline constexpr std::string_view Pack_Extension = ".vcfg";
inline constexpr std::size_t Pack_Max_Bytes = std::size_t{16} << 20; // archive and contents
inline constexpr int Pack_Max_Entries = 64;
inline constexpr std::string_view Pack_Manifest = "manifest.xml";

// The configuration files an archive carries: those of Set_Files.
std::vector<std::filesystem::path> Configuration_Files(const Workspace& ws);

// The archive of the open configuration's files that exist, as bytes. date is
// the manifest's and every entry's time (UTC, "YYYY-MM-DDThh:mm:ssZ"), so the
// same files and date give the same bytes. Throws File_Error.
std::string Pack_Bytes(const Workspace& ws, std::string_view date);
// Pack_Bytes with the current time, written atomically.
void Pack_Configuration(const Workspace& ws, const std::filesystem::path& archive);

// Why an archive is refused: a UI text and what it names; text 0 when accepted.
struct Pack_Refusal {
    int text = 0;
    std::string detail;
    explicit operator bool() const { return text != 0; }
};
// The refusal as the user reads it.
std::string Refusal_Text(const UI_Texts_Table& texts, const Pack_Refusal& refusal);

struct Packed_File {
    std::string name;
    std::string bytes;
};
struct Pack_Contents {
    Pack_Refusal refusal;
    std::vector<Packed_File> files; // without the manifest; empty when refused
};
// Reads and checks a whole archive in memory: its size and number of entries,
// every entry's name (a configuration file, once), kind (no links or
// folders), size and digest against the manifest.
Pack_Contents Read_Pack(std::string_view archive_bytes);

// Creates the configuration `name` (the archive's name without .vcfg when
// empty) under Projects_Dir from the archive, with the New window's rules for
// the name, and opens it in ws. Nothing is written on a refusal. Throws
// File_Error when writing fails, after removing what it wrote.
Pack_Refusal Unpack_Configuration(Workspace& ws, const std::filesystem::path& archive,
                                  std::string name);

} // namespace vantorel
