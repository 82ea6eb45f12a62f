#pragma once

#include "mqtt/mqtt_topics.h"
#include "text/prompt.h"
#include "text/ui_texts.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The message of the first failing rule ("Error row " + row + rule text), or
// nothing when every used row of both tables passes. Rules on a column apply
// only while that column is shown.
std::optional<std::string> Check_MQTT_Topics(const TMQTT_Topics& topics,
                                             const UI_Texts_Table& texts);

// Check_MQTT_Topics, raising its message as an error box. True when all pass.
bool Controllo_dati(const TMQTT_Topics& topics, const UI_Texts_Table& texts, Prompt& prompt);

// True when the template is malformed: keywords stand between two "$" signs,
// so an odd number of them is an error.
bool Error_In_Topic_Template(std::string_view text);

} // namespace vantorel
