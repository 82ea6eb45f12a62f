#pragma once

#include "comm/pargen_panels.h"

#include <string>

namespace vantorel {

// Developer views of the sibling variants, chosen at start-up from the
// environment: VANTOREL_VARIANT lays out the communication window as that
// variant does, VANTOREL_SHOW_ALL_STEPS=1 shows the steps this build hides.
// Without them the program is exactly the built variant.
struct Developer_Options {
    Par_Variant variant = Built_Variant;
    bool show_all_steps = false;
};

// From the two variables' values (null when unset). A variant name that is not
// known keeps the built variant and is described in warning.
Developer_Options Parse_Developer_Options(const char* variant, const char* show_all_steps,
                                          std::string& warning);

} // namespace vantorel
