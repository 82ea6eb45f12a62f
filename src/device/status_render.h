#pragma once

#include "device_status.h"

#include <string>
#include <string_view>

// The status as people, scripts and monitoring read it. Pure functions of the
// snapshot, so that a slow reader never reaches back into the loop.
namespace vantorel::emu {

// One JSON object on one line (also the data of each event of the stream);
// its schema is in docs/status.schema.json.
std::string Status_Json(const Device_Status& s);

// The Prometheus text exposition format.
std::string Status_Metrics(const Device_Status& s);

// The whole page, complete without its script.
std::string Status_Page(const Device_Status& s);

// The page's style and script, served beside it.
extern const std::string_view Status_Css;
extern const std::string_view Status_Script;
extern const std::string_view Status_Icon; // SVG

// A time in Unix seconds as UTC ISO 8601 ("2026-12-14T04:35:19Z").
std::string Utc_Text(std::int64_t unix_seconds);

// "up", "lost", "replayed" or "no input".
std::string_view State_Name(Input_State state);

} // namespace vantorel::emu
