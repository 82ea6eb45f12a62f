#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256_Hex(std::string_view bytes);

} // namespace vantorel
