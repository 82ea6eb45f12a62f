/*
 * Builds the GSDML file name from a fixed first part, an optional user part and a date part, and
 * picks the path to save it to.
 */
#include "profinet/gsdml_name.h"

#include "util/ascii.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace vantorel {

std::string GSDML_Last_Part(int year, int month, int day) {
    std::array<char, 32> buf{};
    // %02d pads month and day, so month 3 becomes "03".
    std::snprintf(buf.data(), buf.size(), "-%d%02d%02d.xml", year, month, day);
    return buf.data();
}

std::string GSDML_Last_Part_Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The reentrant forms fill the caller's tm. tm_year counts from 1900 and tm_mon from 0, hence
    // the corrections below.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return GSDML_Last_Part(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string Compose_GSDML_Name(std::string_view user_part, std::string_view last_part) {
    std::string name(GSDML_First_Part);
    // Blankness is judged after trimming, but the untrimmed text is appended.
    if (!Trim(user_part).empty()) {
        if (user_part.front() != '_')
            name += '_';
        name += user_part;
    }
    name += last_part;
    return name;
}

std::filesystem::path Save_PROFINET_XML(const std::filesystem::path& chosen, std::string_view name,
                                        const UI_Texts_Table& texts, Prompt& prompt) {
    constexpr int Text_Overwrite = 903;
    const std::filesystem::path target = chosen.parent_path() / name;
    std::error_code ec;
    // With the error_code overload, a failed check counts as not existing, so no prompt is shown.
    if (std::filesystem::exists(target, ec))
        prompt.Confirm_Loss(texts[Text_Overwrite]);
    return target;
}

} // namespace vantorel
