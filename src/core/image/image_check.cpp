/*
 * Checks raw bytes as an image in a fixed order: size, then checksum, then rule count. It stops at
 * the first fault. Success returns a copy of the bytes with fault None. Read_Image_File adds
 * reading the file and prefixing its path to the error.
 */
#include "image/image_check.h"

#include "util/error.h"
#include "util/file_io.h"

#include <cstring>

namespace vantorel::bank {

Image_Check Check_Image(std::string_view bytes) {
    // Size comes first because the copy and the checksum read exactly Image_Size bytes.
    if (bytes.size() != Image_Size)
        return {std::nullopt,
                "the image has " + std::to_string(bytes.size()) + " bytes, not " +
                    std::to_string(Image_Size),
                Image_Check::Fault::Size};
    Image image{};
    std::memcpy(image.data(), bytes.data(), image.size());
    const auto stored = Get(image.data(), Checksum, 4);
    const auto computed = Compute_Checksum(image.data());
    if (stored != computed)
        return {std::nullopt,
                "the image's checksum is wrong (stored " + std::to_string(stored) + ", computed " +
                    std::to_string(computed) + ")",
                Image_Check::Fault::Checksum};
    // A count of 129 or more is refused as Content.
    if (const auto count = Get_Field(image.data(), Rule_Count); count > Item_Slots)
        return {std::nullopt,
                "the image's rule count " + std::to_string(count) + " is beyond its " +
                    std::to_string(Item_Slots) + " slots",
                Image_Check::Fault::Content};
    return {image, {}};
}

Image_Check Read_Image_File(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = Read_File_Bytes(path);
    } catch (const File_Error& e) {
        // A read failure returns no image and leaves fault at None, so it can be told apart from a
        // check fault.
        return {std::nullopt, e.what()};
    }
    Image_Check check = Check_Image(bytes);
    // The path is prefixed only on failure.
    if (!check.image)
        check.error = path.string() + ": " + check.error;
    return check;
}

} // namespace vantorel::bank
