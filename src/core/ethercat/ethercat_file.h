#pragma once

#include "ethercat/ethercat_vars.h"

#include <filesystem>

namespace vantorel {

// Resets both tables and fills them from the file, applying the length rule
// to each loaded Type and recomputing the positions. A missing file leaves
// the tables empty. A file that does not parse throws File_Error (file name
// and parser message) and leaves the tables as they were.
void Load_EtherCAT_Tables(const std::filesystem::path& path, TEtherCAT_Tables& tables);

// Rewrites the file from the used Slave To Master rows; the Master To Slave
// part is always written empty. Throws File_Error.
void Save_EtherCAT_Tables(const std::filesystem::path& path, const TEtherCAT_Tables& tables);

// The window's check before saving: these tables have no entry rules.
inline bool Controllo_dati(const TEtherCAT_Tables&) {
    return true;
}

} // namespace vantorel
