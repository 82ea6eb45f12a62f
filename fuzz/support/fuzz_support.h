#pragma once

// What several fuzz targets share: the input as text, a scratch
// configuration folder for readers that take a path, the English texts and
// the round trip of the access tables.
#include "app/workspace.h"
#include "english_texts.h"
#include "text/ui_texts.h"
#include "util/xml.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace vantorel::fuzz {

inline std::string_view As_Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input split at its first zero byte; the second part is empty when there
// is none. Targets that read two files take one from each part.
inline std::pair<std::string_view, std::string_view> Split_At_Zero(std::string_view input) {
    const std::size_t split = input.find('\0');
    if (split == std::string_view::npos)
        return {input, {}};
    return {input.substr(0, split), input.substr(split + 1)};
}

// A configuration folder of this process with its file paths set, removed at
// exit. It lives under TMPDIR, which scripts/fuzz points at memory.
class Fuzz_Configuration {
public:
    Fuzz_Configuration() {
        ws_.Conf_Name = "fuzz";
        ws_.Conf_Dir =
            std::filesystem::temp_directory_path() / ("vantorel-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(ws_.Conf_Dir / "bin");
        Set_Files(ws_);
    }
    ~Fuzz_Configuration() {
        std::error_code ignored;
        std::filesystem::remove_all(ws_.Conf_Dir, ignored);
    }
    Fuzz_Configuration(const Fuzz_Configuration&) = delete;
    Fuzz_Configuration& operator=(const Fuzz_Configuration&) = delete;

    const Workspace& ws() const { return ws_; }

    // Writes the bytes to the file; empty bytes stand for a missing file. A
    // plain write: the durable save would flush to disk at every execution.
    static void Put(const std::filesystem::path& file, std::string_view bytes) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        if (!bytes.empty())
            std::ofstream(file, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    Workspace ws_;
};

inline const Fuzz_Configuration& Configuration() {
    static const Fuzz_Configuration conf;
    return conf;
}

using test::English_Texts;

// A table saved to a document, loaded back and saved again must give the
// same document.
template <class Table> void Check_Round_Trip(Table& table, int mask) {
    pugi::xml_document out;
    table.Build_Document(out);
    const std::string saved = Xml_To_String(out);
    table.Load_Document(Parse_Xml(saved), mask);
    table.Build_Document(out);
    if (Xml_To_String(out) != saved)
        __builtin_trap();
}

} // namespace vantorel::fuzz
