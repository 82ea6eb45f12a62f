#pragma once

#include "mqtt/mqtt_topics.h"

#include <filesystem>

namespace vantorel {

// Empties both tables and fills them from the file. A missing file leaves
// them empty. A file that does not parse throws File_Error (file name and
// parser message) and leaves the tables as they were.
void Load_MQTT_Topics(const std::filesystem::path& path, TMQTT_Topics& topics);

// Rewrites the file from the used publish rows; the subscribe part is always
// written empty. Throws File_Error.
void Save_MQTT_Topics(const std::filesystem::path& path, const TMQTT_Topics& topics);

} // namespace vantorel
