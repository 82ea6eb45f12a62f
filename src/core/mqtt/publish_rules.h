#pragma once

#include "mqtt/mqtt_topics.h"
#include "text/ui_texts.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The publish table as the converter takes it: each used row read once into
// what it publishes, where its bytes lie and when it is sent.
namespace vantorel {

enum class Publish_Type { Int, Float, String, Base64 };

struct Publish_Rule {
    int row = 0; // from 1
    std::string topic;
    int qos = 0;
    bool retained = false;
    Publish_Type type = Publish_Type::Int;
    int dimension = 1; // bytes
    int position = 0;  // in the data array
    std::string template_text;
    bool on_change = false;
    bool on_timer = false;
    std::chrono::milliseconds period{0}; // with on_timer
    std::string mnemonic;
};

// The template keywords the converter replaces, with the UI text that
// describes each in the template editor's legend.
struct Template_Keyword {
    std::string_view keyword;
    int description_text;
};
inline constexpr std::array<Template_Keyword, 4> Template_Keywords{{
    {"$VALUE$", 1493},
    {"$TOPIC$", 1494},
    {"$MNEMONIC$", 1495},
    {"$TIME$", 1496},
}};

// Why a text cannot be a topic to publish to: empty, longer than 65535
// bytes, not UTF-8, a NUL, or a wildcard (+ or #). Nothing when it can.
std::optional<std::string> Publish_Topic_Error(std::string_view topic);

// The used publish rows that pass the window's checks, typed. A row that
// fails them (a file edited by hand) is left out; the caller runs
// Check_MQTT_Topics first to tell the user why.
std::vector<Publish_Rule> Read_Publish_Rules(const TMQTT_Topics& topics);

// What check says beyond the window's errors: each row that never
// publishes, in the user's language, one line each.
std::vector<std::string> Publish_Warnings(const TMQTT_Topics& topics, const UI_Texts_Table& texts);

} // namespace vantorel
