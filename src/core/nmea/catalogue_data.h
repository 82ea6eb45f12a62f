#pragma once

#include "nmea/catalogue.h"

namespace vantorel {

// One field of the generated table, in sentence and field order.
struct Field_Entry {
    int Sentence;
    std::string_view Field;
    std::int32_t Dimension;
};

inline constexpr int Field_Entry_Count = 367;

extern const std::array<Field_Entry, Field_Entry_Count> Field_Entries;

} // namespace vantorel
