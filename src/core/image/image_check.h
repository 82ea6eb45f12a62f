#pragma once

#include "image/bank.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The one check of an image's bytes, so that every program that takes an
// image (dump-bank, the emulator, its boot server) gives one message for
// one fault.
namespace vantorel::bank {

// A checked image, or the reason it was refused.
struct Image_Check {
    enum class Fault { None, Size, Checksum, Content };
    std::optional<Image> image;
    std::string error;
    Fault fault = Fault::None;
};

// Size, checksum and rule count.
Image_Check Check_Image(std::string_view bytes);

// Check_Image of the file's bytes; a file that cannot be read gives its
// reason. Every error names the file.
Image_Check Read_Image_File(const std::filesystem::path& path);

} // namespace vantorel::bank
