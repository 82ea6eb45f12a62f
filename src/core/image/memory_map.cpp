/*
 * Formats an address as uppercase hexadecimal with a "0x" prefix, for example 0x68000.
 */
#include "image/memory_map.h"

#include <cstdio>

namespace vantorel::bank {

std::string Address_Text(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(address));
    return text;
}

} // namespace vantorel::bank
