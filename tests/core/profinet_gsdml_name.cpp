/*
 * Tests building a PROFINET GSDML file name and choosing where it is saved. GSDML_Last_Part turns
 * a date into "-YYYYMMDD.xml". Compose_GSDML_Name joins a fixed prefix, the user's part and that
 * ending. Save_PROFINET_XML only works out the target path in the folder of the file the user
 * chose, asking through a Prompt before an existing file would be replaced; it writes nothing
 * itself.
 */
#include "english_texts.h"
#include "profinet/gsdml_name.h"
#include "temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(Gsdml_Name, Joins_The_Fixed_Parts_And_The_User_Part) {
    // Month and day are padded to two digits: 2025, 1, 14 gives "-20250114.xml".
    const std::string last = GSDML_Last_Part(2025, 1, 14);
    EXPECT_EQ(last, "-20250114.xml");
    const std::pair<const char*, const char*> cases[] = {
        {"", "GSDML-V2.25-Tarvex--20250114.xml"},
        {"   ", "GSDML-V2.25-Tarvex--20250114.xml"},
        {"Pump1", "GSDML-V2.25-Tarvex-_Pump1-20250114.xml"},
        {"_Pump1", "GSDML-V2.25-Tarvex-_Pump1-20250114.xml"},
        {" Pump 1 ", "GSDML-V2.25-Tarvex-_ Pump 1 -20250114.xml"},
    };
    for (const auto& [user, name] : cases)
        EXPECT_EQ(Compose_GSDML_Name(user, last), name) << '"' << user << '"';
    EXPECT_EQ(GSDML_Last_Part(2026, 12, 9), "-20261209.xml");
}

TEST(Gsdml_Name, Today_Has_The_Date_Form) {
    EXPECT_THAT(GSDML_Last_Part_Today(), ::testing::MatchesRegex("-20[0-9]{6}\\.xml"));
}

class Recording_Prompt : public Prompt {
public:
    void Error(const std::string& text) override { asked.push_back(text); }
    // Says yes to every question, so the test shows that even an accepted overwrite writes
    // nothing.
    bool Confirm(const std::string& text) override {
        asked.push_back(text);
        return true;
    }
    std::vector<std::string> asked;
};

TEST(Gsdml_Name, Save_Uses_Only_The_Chosen_Folder_And_Writes_Nothing) {
    test::Temp_Dir dir;
    const UI_Texts_Table& texts = test::English_Texts();
    const std::string name = "GSDML-V2.25-Tarvex--20250114.xml";

    Recording_Prompt prompt;
    // Only the folder of other.xml is used; the returned path carries the composed name.
    EXPECT_EQ(Save_PROFINET_XML(dir / "other.xml", name, texts, prompt), dir / name);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / name));
    EXPECT_FALSE(std::filesystem::exists(dir / "other.xml"));

    dir.Write(name, "kept");
    Save_PROFINET_XML(dir / "other.xml", name, texts, prompt);
    EXPECT_EQ(prompt.asked,
              std::vector<std::string>{"File already exists! Do you want to overwrite the file?"});
    EXPECT_EQ(test::Read_All(dir / name), "kept");
}

} // namespace
} // namespace vantorel
