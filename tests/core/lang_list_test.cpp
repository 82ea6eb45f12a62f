/*
 * Tests the language picker helpers. Create_Lang_List gathers the writable ".lng" files of a
 * folder, and Update_Lang_Page and Turn_Lang_Page split that list into pages of six and move
 * between them. Flag_Picture picks a flag bitmap, and three text builders fill the default English
 * templates.
 */
#include "app/lang_list.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace vantorel;

namespace {

// Makes count names "Lang0.lng", "Lang1.lng" and so on, so a page's contents can be checked by
// name.
std::vector<std::string> Languages(int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.push_back("Lang" + std::to_string(i) + ".lng");
    return list;
}

} // namespace

// The extension matches without regard to case, but the folder named like a language file, the
// read-only file and other extensions are left out; sorting also ignores case, so "italiano"
// follows "English".
TEST(Create_Lang_List, ListsWritableLanguageFilesSortedWithoutCase) {
    test::Temp_Dir dir;
    dir.Write("italiano.lng", "");
    dir.Write("English.lng", "");
    dir.Write("Deutsch.LNG", "");
    dir.Write("notes.txt", "");
    dir.Write("English.bmp", "");
    fs::create_directory(dir / "Folder.lng");
    const fs::path locked = dir.Write("Locked.lng", "");
    // Only read bits remain, so the file counts as not writable and is excluded.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    EXPECT_EQ(Create_Lang_List(dir.path()),
              (std::vector<std::string>{"Deutsch.LNG", "English.lng", "italiano.lng"}));
}

TEST(Create_Lang_List, MissingFolderGivesNoLanguage) {
    test::Temp_Dir dir;
    EXPECT_TRUE(Create_Lang_List(dir / "absent").empty());
}

TEST(Update_Lang_Page, PagesOfSix) {
    struct Case {
        int count, page;
        int pages;
        bool prev, next;
        std::size_t shown;
    };
    // 7 files make two pages of 6 and 1; 13 make three pages, the last with one entry; no files
    // give zero pages with both buttons hidden.
    const Case cases[] = {
        {7, 1, 2, false, true, 6},  {7, 2, 2, true, false, 1},  {6, 1, 1, false, false, 6},
        {1, 1, 1, false, false, 1}, {13, 3, 3, true, false, 1}, {0, 1, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " files, page " + std::to_string(c.page));
        const Lang_Page page = Update_Lang_Page(Languages(c.count), c.page);
        EXPECT_EQ(page.Pages, c.pages);
        EXPECT_EQ(page.Prev_Visible, c.prev);
        EXPECT_EQ(page.Next_Visible, c.next);
        ASSERT_EQ(page.Languages.size(), c.shown);
    }
    // The slots show the entries of their page, without ".lng".
    EXPECT_EQ(Update_Lang_Page(Languages(7), 2).Languages, std::vector<std::string>{"Lang6"});
    EXPECT_EQ(Update_Lang_Page(Languages(7), 1).Languages.front(), "Lang0");
}

TEST(Turn_Lang_Page, StaysWithinThePages) {
    EXPECT_EQ(Turn_Lang_Page(1, 2, true), 2);
    EXPECT_EQ(Turn_Lang_Page(2, 2, true), 2);
    EXPECT_EQ(Turn_Lang_Page(2, 2, false), 1);
    EXPECT_EQ(Turn_Lang_Page(1, 2, false), 1);
    // With zero pages, turning forward leaves the page at 1.
    EXPECT_EQ(Turn_Lang_Page(1, 0, true), 1);
}

// The language's own bitmap wins, DefaultFlag.bmp is the fallback, and with neither the result is
// empty.
TEST(Flag_Picture, OwnFlagThenDefaultThenNone) {
    test::Temp_Dir dir;
    EXPECT_FALSE(Flag_Picture(dir.path(), "Italiano"));
    dir.Write("DefaultFlag.bmp", "BM");
    EXPECT_EQ(Flag_Picture(dir.path(), "Italiano"), dir / "DefaultFlag.bmp");
    dir.Write("Italiano.bmp", "BM");
    EXPECT_EQ(Flag_Picture(dir.path(), "Italiano"), dir / "Italiano.bmp");
}

TEST(Lang_Texts, QuestionAndLabelsJoinTheTexts) {
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    EXPECT_EQ(Change_Lang_Question(texts, "English", "Italiano"),
              "Do you want to change the Language from English to Italiano?");
    EXPECT_EQ(Page_Lang_Text(texts, 2, 2), "Page 2 / 2");
    EXPECT_EQ(Selected_Lang_Text(texts, "English"), "Selected Language : English");
}
