/*
 * Declares the built-in UI texts as a fixed-size array of index and text pairs.
 */
#pragma once

#include <array>
#include <string_view>

namespace vantorel {

struct Default_Text {
    int index;
    std::string_view text;
};

inline constexpr std::size_t Default_Text_Count = 856;

// In index order.
extern const std::array<Default_Text, Default_Text_Count> Default_Texts;

} // namespace vantorel
