#pragma once

#include "text/ui_texts.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// The options window offers the language files six to a page.
inline constexpr int Lang_Slots = 6;

// The names (with extension) of the language files "*.lng" in language_dir
// that can be written, sorted without regard to case; read-only files and
// anything but plain files are left out.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& language_dir);

// The language of a list entry: its name without the last four characters.
std::string Lang_Of_Entry(const std::string& entry);

// What one page of the language list shows.
struct Lang_Page {
    int Page = 1;
    int Pages = 0;
    bool Prev_Visible = false;
    bool Next_Visible = false;
    std::vector<std::string> Languages; // the visible slots, from slot 0
};

Lang_Page Update_Lang_Page(const std::vector<std::string>& sl_languages, int num_page);

// The page after a click on Next (forward) or Previous, staying within 1..pages.
int Turn_Lang_Page(int show_page, int pages, bool forward);

// The flag picture of a language: its own, else DefaultFlag.bmp, else none.
std::optional<std::filesystem::path> Flag_Picture(const std::filesystem::path& language_dir,
                                                  const std::string& language);

// The ISO 639-1 code of a shipped language ("de" for Deutsch), for the
// texts of the toolkit's own dialogs; empty for English and for a language
// the program does not know.
std::string Locale_Of_Language(const std::string& language);

// "Selected Language : " + language.
std::string Selected_Lang_Text(const UI_Texts_Table& texts, const std::string& language);
// "Page " + page + " / " + pages.
std::string Page_Lang_Text(const UI_Texts_Table& texts, int page, int pages);
// The question before a language change.
std::string Change_Lang_Question(const UI_Texts_Table& texts, const std::string& from,
                                 const std::string& to);

} // namespace vantorel
