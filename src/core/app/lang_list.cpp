/*
 * Builds and pages the options window's language list. Create_Lang_List gathers the writable .lng
 * names from the language folder, and Update_Lang_Page and Turn_Lang_Page cut that list into pages
 * of Lang_Slots and move between them. The remaining functions build the window's texts, find the
 * flag picture and give the toolkit locale. Page numbers count from 1, and no function keeps state
 * between calls.
 */
#include "app/lang_list.h"

#include "util/ascii.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Indices into UI_Texts_Table for the text builders below.
constexpr int Text_Selected_Lang = 304;
constexpr int Text_Page = 305;
constexpr int Text_Page_Of = 306;
constexpr int Text_Change_From = 316;
constexpr int Text_Change_To = 317;
constexpr int Text_Change_End = 318;

// Checks the kind, the extension in any case (so .LNG counts too) and the owner write bit. An
// error from status counts as not writable.
bool Is_Writable_Lang_File(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec))
        return false;
    if (!Same_Text_No_Case(entry.path().extension().string(), ".lng"))
        return false;
    const fs::perms perms = entry.status(ec).permissions();
    return !ec && (perms & fs::perms::owner_write) != fs::perms::none;
}

} // namespace

std::vector<std::string> Create_Lang_List(const fs::path& language_dir) {
    std::vector<std::string> list;
    std::error_code ec;
    // A missing or unreadable folder sets ec and ends the loop at once, so the result is an empty
    // list rather than an exception.
    for (const auto& entry : fs::directory_iterator(language_dir, ec)) {
        if (Is_Writable_Lang_File(entry))
            list.push_back(entry.path().filename().string());
    }
    // Compares upper-cased copies, so "deutsch.lng" sorts before "English.lng". Names that are
    // equal but for case may come out in either order.
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return Upper_Case(a) < Upper_Case(b);
    });
    return list;
}

std::string Lang_Of_Entry(const std::string& entry) {
    // Drops the four characters of ".lng": "Deutsch.lng" gives "Deutsch". A name of four
    // characters or fewer gives an empty string.
    return entry.size() > 4 ? entry.substr(0, entry.size() - 4) : std::string();
}

Lang_Page Update_Lang_Page(const std::vector<std::string>& sl_languages, int num_page) {
    const int count = static_cast<int>(sl_languages.size());
    Lang_Page page;
    page.Page = num_page;
    // Ceiling division: 13 files at 6 slots give 3 pages, and 0 files give 0 pages.
    page.Pages = (count + Lang_Slots - 1) / Lang_Slots;
    page.Prev_Visible = num_page != 1;
    // With no language file there is no page to go to either.
    page.Next_Visible = num_page < page.Pages;
    const int first = (num_page - 1) * Lang_Slots;
    // On page 3 of 13 files, first is 12 and shown is 1. A page past the end clamps shown to 0
    // instead of reading out of range.
    const int shown = std::clamp(count - first, 0, Lang_Slots);
    for (int k = 0; k < shown; ++k)
        page.Languages.push_back(Lang_Of_Entry(sl_languages[static_cast<std::size_t>(first + k)]));
    return page;
}

// Moves by at most one page and never past 1 or pages: forward from page 3 of 3 stays at 3, and
// back from page 1 stays at 1.
int Turn_Lang_Page(int show_page, int pages, bool forward) {
    if (forward)
        return pages >= show_page + 1 ? show_page + 1 : show_page;
    return show_page > 1 ? show_page - 1 : show_page;
}

std::optional<fs::path> Flag_Picture(const fs::path& language_dir, const std::string& language) {
    std::error_code ec;
    // The language's own picture wins. DefaultFlag.bmp is tried only when that picture is missing,
    // and an error checking a file counts as missing.
    for (const fs::path& candidate :
         {language_dir / (language + ".bmp"), language_dir / "DefaultFlag.bmp"}) {
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

std::string Selected_Lang_Text(const UI_Texts_Table& texts, const std::string& language) {
    return texts[Text_Selected_Lang] + language;
}

std::string Page_Lang_Text(const UI_Texts_Table& texts, int page, int pages) {
    return texts[Text_Page] + std::to_string(page) + texts[Text_Page_Of] + std::to_string(pages);
}

std::string Change_Lang_Question(const UI_Texts_Table& texts, const std::string& from,
                                 const std::string& to) {
    return texts[Text_Change_From] + from + texts[Text_Change_To] + to + texts[Text_Change_End];
}

std::string Locale_Of_Language(const std::string& language) {
    // An exact, case-sensitive match, so "deutsch" or English gives an empty code.
    static const std::map<std::string, std::string, std::less<>> codes = {
        {"Deutsch", "de"}, {"Español", "es"}, {"Français", "fr"}, {"Italiano", "it"}};
    const auto found = codes.find(language);
    return found == codes.end() ? std::string() : found->second;
}

} // namespace vantorel
