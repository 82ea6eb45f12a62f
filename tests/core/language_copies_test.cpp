/*
 * Tests Add_Shipped_Languages, which brings the shipped language files into the home LANGUAGE
 * folder on each start. A record of what was shipped tells whether a copy in the home folder still
 * holds shipped text. If it does, a newer shipped file replaces it; if the user changed it, the
 * copy is kept, the newer file is put beside it as "<name>.new" and its path is returned once.
 * Copies with no record count as unchanged only when they equal the shipped file or match their
 * own name's digest in an Earlier_Shipped list from the shipped folder.
 */
#include "app/language_copies.h"
#include "temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

// A home's LANGUAGE folder and the shipped folder of an installed version.
class Language_Copies : public testing::Test {
protected:
    // Every test starts with an existing LANGUAGE folder and two shipped files.
    void SetUp() override {
        ws.Language_Dir = home / "LANGUAGE";
        fs::create_directory(ws.Language_Dir);
        Ship("Deutsch.lng", "STR0 = Anfang\n");
        Ship("English.lng", "STR0 = Begin\n");
    }
    void Ship(const char* name, const char* text) { shipped.Write(name, text); }
    // Runs one start of the program and returns the paths of the ".new" files it put down.
    std::vector<fs::path> Start() { return Add_Shipped_Languages(ws, shipped.path()); }
    std::string Copy(const std::string& name) const {
        return test::Read_All(ws.Language_Dir / name);
    }
    // Writes straight into the home copy, the way a user's edit would.
    void Edit(const std::string& name, const char* text) { home.Write("LANGUAGE/" + name, text); }
    bool Has(const std::string& name) const { return fs::exists(ws.Language_Dir / name); }

    test::Temp_Dir home;
    test::Temp_Dir shipped;
    Workspace ws;
};

TEST_F(Language_Copies, AnUpgradeReplacesTheCopiesTheUserNeverChanged) {
    EXPECT_THAT(Start(), IsEmpty());
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Anfang\n");
    Ship("Deutsch.lng", "STR0 = Neuer Anfang\n");
    EXPECT_THAT(Start(), IsEmpty());
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Neuer Anfang\n");
    // The copy was unchanged, so it was replaced in place and no ".new" file was made.
    EXPECT_FALSE(Has("Deutsch.lng.new"));
    // And again at the next upgrade, from the replaced copy.
    Ship("Deutsch.lng", "STR0 = Dritter Anfang\n");
    Start();
    // The copy written at the last upgrade was recorded, so it counts as unchanged again.
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Dritter Anfang\n");
}

TEST_F(Language_Copies, AChangedCopyIsKeptAndTheNewerVersionOfferedOnce) {
    Start();
    Edit("Deutsch.lng", "STR0 = Mein Anfang\n");
    EXPECT_THAT(Start(), IsEmpty()) << "nothing newer was shipped";
    EXPECT_FALSE(Has("Deutsch.lng.new"));

    Ship("Deutsch.lng", "STR0 = Neuer Anfang\n");
    Ship("English.lng", "STR0 = New begin\n");
    // Only Deutsch was changed by the user; English still held shipped text and is replaced in
    // place.
    EXPECT_THAT(Start(), ElementsAre(ws.Language_Dir / "Deutsch.lng.new"));
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Mein Anfang\n");
    EXPECT_EQ(Copy("Deutsch.lng.new"), "STR0 = Neuer Anfang\n");
    EXPECT_EQ(Copy("English.lng"), "STR0 = New begin\n");

    // The same shipped version is offered only once, whether or not the user kept the ".new" file.
    EXPECT_THAT(Start(), IsEmpty()) << "said once";
    fs::remove(ws.Language_Dir / "Deutsch.lng.new");
    EXPECT_THAT(Start(), IsEmpty()) << "not offered again when the user removed it";
    Ship("Deutsch.lng", "STR0 = Dritter Anfang\n");
    // A later shipped version is offered again, and the user's copy still stays.
    EXPECT_THAT(Start(), ElementsAre(ws.Language_Dir / "Deutsch.lng.new"));
    EXPECT_EQ(Copy("Deutsch.lng.new"), "STR0 = Dritter Anfang\n");
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Mein Anfang\n");
}

TEST_F(Language_Copies, CopiesWithoutARecordAreTheUsersUnlessEqualToTheShippedFile) {
    // A home from a version that kept no record.
    Edit("Deutsch.lng", "STR0 = Anfang\n");
    Edit("English.lng", "STR0 = mine\n");
    // With no record, Deutsch equals the shipped file and is taken as unchanged, while English
    // differs and is treated as the user's.
    EXPECT_THAT(Start(), ElementsAre(ws.Language_Dir / "English.lng.new"));
    EXPECT_EQ(Copy("English.lng"), "STR0 = mine\n");
    // The copy equal to the shipped file is known from now on.
    Ship("Deutsch.lng", "STR0 = Neuer Anfang\n");
    EXPECT_THAT(Start(), IsEmpty());
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Neuer Anfang\n");
}

TEST_F(Language_Copies, CopiesOfAnEarlierVersionWithoutARecordAreReplaced) {
    shipped.Write(std::string(Earlier_Shipped),
                  "# 1.0\n" + Language_Digest("STR0 = Alt\n") + " Deutsch.lng\n" +
                      Language_Digest("STR0 = Old\n") + " Other.lng\n");
    Edit("Deutsch.lng", "STR0 = Alt\n");
    Edit("English.lng", "STR0 = Alt\n"); // the digest is Deutsch's, not English's
    // The digests are listed per name, so Deutsch matches its own line and is replaced, while
    // English has the same text but no matching line and is kept.
    EXPECT_THAT(Start(), ElementsAre(ws.Language_Dir / "English.lng.new"));
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Anfang\n");
    EXPECT_EQ(Copy("English.lng"), "STR0 = Alt\n");
    // The Earlier_Shipped list is read from the shipped folder and never copied into the home
    // folder.
    EXPECT_FALSE(Has(std::string(Earlier_Shipped)));
    // Once recorded, a copy the user changed to an earlier text is the user's.
    Edit("Deutsch.lng", "STR0 = Alt\n");
    Ship("Deutsch.lng", "STR0 = Neu\n");
    // Now that a record exists, text from an earlier version counts as a user change.
    EXPECT_THAT(Start(), ElementsAre(ws.Language_Dir / "Deutsch.lng.new"));
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Alt\n");
}

TEST_F(Language_Copies, ABrokenRecordKeepsEveryCopy) {
    Start();
    // When the record cannot be read, every copy is treated as the user's, so the newer file only
    // appears as ".new".
    home.Write("LANGUAGE/" + std::string(Shipped_Record), "garbage\n\x01\x02 zz\n");
    Ship("Deutsch.lng", "STR0 = Neuer Anfang\n");
    EXPECT_THAT(Start(), ElementsAre(ws.Language_Dir / "Deutsch.lng.new"));
    EXPECT_EQ(Copy("Deutsch.lng"), "STR0 = Anfang\n");
}

TEST_F(Language_Copies, LinksAndFoldersOfTheUserAreLeftAlone) {
    fs::create_symlink(home / "nowhere", ws.Language_Dir / "Deutsch.lng");
    fs::create_directory(ws.Language_Dir / "English.lng");
    // A link and a folder at a copy's name are neither replaced nor followed, and no ".new" is
    // offered for them.
    EXPECT_THAT(Start(), IsEmpty());
    EXPECT_TRUE(fs::is_symlink(ws.Language_Dir / "Deutsch.lng"));
    EXPECT_TRUE(fs::is_directory(ws.Language_Dir / "English.lng"));
}

TEST(Newer_Languages_Text, NamesEveryFileInTheTablesLanguage) {
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    // The message and each path are joined with newlines, in the order given.
    EXPECT_EQ(
        Newer_Languages_Text(texts, {"/h/LANGUAGE/Deutsch.lng.new", "/h/LANGUAGE/Deutsch.bmp.new"}),
        "A newer version of a language file you changed was put beside it; your file was "
        "kept:\n/h/LANGUAGE/Deutsch.lng.new\n/h/LANGUAGE/Deutsch.bmp.new");
}

} // namespace
} // namespace vantorel
