#pragma once

#include "comm/pargen.h"
#include "text/ui_texts.h"

#include <string>

namespace vantorel {

// The checks the settings window runs before OK writes ParGen.xml, in their
// fixed order. Returns the message of the first failing check as the error
// box shows it, or "" when every check passes. Only this variant's groups
// are checked; the device name and the serial lines never are.
std::string Controllo_Dati(const TParGen_Settings& s, const UI_Texts_Table& texts);

} // namespace vantorel
