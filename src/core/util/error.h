#pragma once

#include <stdexcept>
#include <string>

namespace vantorel {

// A file that cannot be read, parsed or written. The message names the file.
class File_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vantorel
