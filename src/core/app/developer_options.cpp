/*
 * Turns the two environment values into Developer_Options. An unknown variant name keeps the built
 * variant and fills warning, which is otherwise left untouched.
 */
#include "app/developer_options.h"

#include <string_view>

namespace vantorel {

Developer_Options Parse_Developer_Options(const char* variant, const char* show_all_steps,
                                          std::string& warning) {
    Developer_Options options;
    // An empty value counts as unset, so it gives no warning.
    if (variant != nullptr && *variant != '\0') {
        if (const auto v = Variant_From_Name(variant)) {
            options.variant = *v;
        } else {
            warning = "VANTOREL_VARIANT: unknown variant \"" + std::string(variant) +
                      "\" (known: 120, 236, 352, 584, 4C2B7, 40691); using " +
                      std::string(Variant_Name(Built_Variant));
        }
    }
    // Only the exact text "1" turns the option on; "true", " 1" or an empty value leave it off.
    options.show_all_steps = show_all_steps != nullptr && std::string_view(show_all_steps) == "1";
    return options;
}

} // namespace vantorel
