#pragma once

#include "mqtt/publish_rules.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What a publish rule sends: its bytes of the data array as text, put into
// its template.
namespace vantorel {

// The value of the rule's bytes (rule.dimension of them, taken from the
// start of `bytes`): Int big-endian two's complement, Float IEEE 754
// big-endian in the shortest text that reads back the same, String up to the
// first NUL with invalid UTF-8 replaced by U+FFFD, Base64 the bytes.
std::string Publish_Value(const Publish_Rule& rule, std::span<const std::uint8_t> bytes);

// The message: the template with each keyword of Template_Keywords replaced;
// a "$...$" that is no keyword stays as written. An empty template is the
// value alone.
std::string Publish_Payload(const Publish_Rule& rule, std::string_view value,
                            std::string_view time);

std::string Base64_Text(std::span<const std::uint8_t> bytes);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string Valid_Utf8(std::string_view text);

// UTC, ISO 8601 with milliseconds: "2026-12-13T13:00:30.696Z".
std::string Iso_Time_Text(std::chrono::system_clock::time_point when);

} // namespace vantorel
