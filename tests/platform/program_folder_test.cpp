#include "platform/program_folder.h"
#include "temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The environment variables the data folder comes from, restored after the test.
class Data_Env : public ::testing::Test {
protected:
    Data_Env() {
        for (const char* name : {"XDG_DATA_HOME", "HOME", "VANTOREL_HOME"})
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
        unsetenv("VANTOREL_HOME");
        setenv("HOME", "/home/ann", 1);
        setenv("XDG_DATA_HOME", "/data/ann", 1);
    }
    ~Data_Env() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME", "VANTOREL_HOME"})
            unsetenv(name);
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }
    test::Temp_Dir root;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(Data_Env, DataFolderFollowsTheBaseDirectorySpecification) {
    EXPECT_EQ(User_Data_Folder(), fs::path("/data/ann/vantorel"));
    // A relative or empty XDG_DATA_HOME is ignored.
    for (const char* xdg : {"", "data/ann"}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        EXPECT_EQ(User_Data_Folder(), fs::path("/home/ann/.local/share/vantorel")) << xdg;
    }
}

// What the programs of a folder find: a system install keeps the user's files
// in the data folder and reads the shipped ones under its prefix; a build tree
// or a portable folder keeps everything beside the programs.
TEST_F(Data_Env, LayoutOfTheProgramsFolder) {
    const fs::path usr = root / "usr";
    root.Write("usr/share/vantorel/LANGUAGE/English.lng", "");
    fs::create_directories(usr / "bin");
    EXPECT_EQ(Layout_Of(usr / "bin").shipped, usr / "share" / "vantorel");
    EXPECT_EQ(Layout_Of(usr / "bin").user_default, fs::path("/data/ann/vantorel"));

    const fs::path build = root / "build" / "bin";
    root.Write("build/bin/LANGUAGE/English.lng", "");
    EXPECT_EQ(Layout_Of(build).shipped, build);
    EXPECT_EQ(Layout_Of(build).user_default, build);

    // A portable folder named bin with LANGUAGE beside its programs stays
    // portable even under a prefix that has a share/vantorel.
    root.Write("usr/bin/LANGUAGE/English.lng", "");
    EXPECT_EQ(Layout_Of(usr / "bin").user_default, usr / "bin");
    // So does a folder of another name.
    fs::create_directories(root / "opt" / "tools");
    root.Write("opt/share/vantorel/LANGUAGE/English.lng", "");
    EXPECT_EQ(Layout_Of(root / "opt" / "tools").user_default, root / "opt" / "tools");
}

TEST_F(Data_Env, HomeOptionThenEnvironmentThenLayout) {
    EXPECT_EQ(Program_Folder("/a/home"), fs::path("/a/home"));
    setenv("VANTOREL_HOME", "/b/home", 1);
    EXPECT_EQ(Program_Folder("/a/home"), fs::path("/a/home"));
    EXPECT_EQ(Program_Folder(""), fs::path("/b/home"));
    // The test program lives in a build tree: its own folder.
    setenv("VANTOREL_HOME", "", 1);
    EXPECT_EQ(Program_Folder(""), Executable_Folder());
}

} // namespace
} // namespace vantorel
