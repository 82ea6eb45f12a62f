#pragma once

#include <stdexcept>
#include <string>

namespace vantorel {

// A file that cannot be read, parsed or written. The message names the file.
class File_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    File_Error(const std::string& what, bool write_refused)
        : std::runtime_error(what), write_refused_(write_refused) {}

    // A save the system refused: the folder or file may not be written by
    // this user (or lies on a read-only file system). Nothing was written.
    bool Write_Refused() const { return write_refused_; }

private:
    bool write_refused_ = false;
};

} // namespace vantorel
