#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace vantorel::test {

struct Zip_Entry {
    std::string name;
    std::string bytes;
    unsigned mode = S_IFREG | 0644; // Unix type and permission bits
};

// A zip archive of the entries, in order, as bytes; names may repeat.
inline std::string Make_Zip(const std::vector<Zip_Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const Zip_Entry& e : entries) {
        zip_source_t* source = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        // A repeated name goes in under a stand-in, renamed in the bytes below.
        std::string name = e.name;
        while (zip_name_locate(za, name.c_str(), 0) >= 0)
            name[0] = static_cast<char>(name[0] ^ 0x20);
        const zip_int64_t index = zip_file_add(za, name.c_str(), source, 0);
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         e.mode << 16);
    }
    zip_close(za);
    zip_stat_t st;
    zip_source_stat(buffer, &st);
    std::string bytes(st.size, '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    for (const Zip_Entry& e : entries) {
        std::string stand_in = e.name;
        stand_in[0] = static_cast<char>(stand_in[0] ^ 0x20);
        for (std::size_t at = bytes.find(stand_in); at != std::string::npos;
             at = bytes.find(stand_in, at + 1))
            bytes.replace(at, e.name.size(), e.name);
    }
    return bytes;
}

} // namespace vantorel::test
