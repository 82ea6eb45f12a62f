// The one file reader refuses everything but a regular file of sane size, at
// once and in one line, and every reader built on it inherits that.
#include "app/settings_file.h"
#include "app/workspace.h"
#include "case_name.h"
#include "special_files.h"
#include "temp_dir.h"
#include "text/ui_texts.h"
#include "util/error.h"
#include "util/file_io.h"
#include "util/xml.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Each case from test::Special_Cases gives a kind of file to make, a label and the reason text its
// refusal must contain.
class Special_File : public testing::TestWithParam<test::Special_Case> {
protected:
    test::Temp_Dir dir;
};

TEST_P(Special_File, EveryReaderRefusesItInOneLine) {
    const test::Special_Case& c = GetParam();
    // Made at the settings file's name, so the same file also feeds Read_Setting below when
    // Make_Special keeps that name.
    const fs::path file = test::Make_Special(c.kind, dir / "Vantorel.xml");

    try {
        Read_File_Bytes(file);
        ADD_FAILURE() << c.label << " was read";
    } catch (const File_Error& e) {
        const std::string message = e.what();
        // rfind with position 0 only matches at the start, so the message must begin with the path
        // followed by ": ".
        EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }

    // Load_Xml reports the same refusal through a Failed status and its error text instead of
    // throwing.
    const Xml_File xml = Load_Xml(file);
    EXPECT_EQ(xml.status, Xml_File::Status::Failed) << c.label;
    EXPECT_NE(xml.error.find(c.reason), std::string::npos) << xml.error;

    UI_Texts_Table texts;
    EXPECT_THROW(texts.Read_Lang_File(file), File_Error) << c.label;

    // An unreadable settings file counts as a missing one.
    if (file == dir / "Vantorel.xml") {
        Workspace ws;
        ws.Exe_Dir = dir.path();
        Read_Setting(ws);
        EXPECT_EQ(ws.Lang_Name, "English") << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Special_File, testing::ValuesIn(test::Special_Cases()),
                         [](const auto& info) { return test::Case_Name(info.param.label); });

TEST(FileRead, RegularFilesAndLinksToThemAreReadWhole) {
    test::Temp_Dir dir;
    std::string bytes(200000, '\0');
    // i * 7 runs through every byte value, zero included, so a reader that stopped at a NUL or
    // mangled bytes would fail the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const fs::path file = dir.Write("data.bin", bytes);
    EXPECT_EQ(Read_File_Bytes(file), bytes);
    // A link to a regular file is read through to its target's bytes.
    fs::create_symlink(file, dir / "link.bin");
    EXPECT_EQ(Read_File_Bytes(dir / "link.bin"), bytes);
    // An empty regular file reads as an empty string, not as an error.
    EXPECT_EQ(Read_File_Bytes(dir.Write("empty", "")), "");
}

TEST(FileRead, MissingAndDanglingNameTheSystemsReason) {
    test::Temp_Dir dir;
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    // A missing name and a link to nothing both carry the system's "No such file" reason.
    for (const fs::path& file : {dir / "missing", dir / "dangling"}) {
        try {
            Read_File_Bytes(file);
            ADD_FAILURE() << file;
        } catch (const File_Error& e) {
            EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace vantorel
