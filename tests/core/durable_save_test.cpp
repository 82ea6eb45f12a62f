// Saves that survive a crash and a second program saving the same file.
#include "comm/pargen.h"
#include "image/bank.h"
#include "nmea/access_table.h"
#include "nmea/catalogue.h"
#include "temp_dir.h"
#include "util/error.h"
#include "util/file_io.h"
#include "util/xml.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Temp_Dir;

const std::string Save_Loop = std::string(VANTOREL_TEST_BIN_DIR) + "/save_loop";

// The save_loop helper running, with its stdout readable.
class Saver {
public:
    explicit Saver(std::vector<std::string> args) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        out_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        args.insert(args.begin(), Save_Loop);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned =
            posix_spawn(&pid_, Save_Loop.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0)
            pid_ = -1;
    }
    ~Saver() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        close(out_);
    }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    bool Started() const { return pid_ > 0; }
    // Blocks until the first save is done; false when the helper ended first.
    bool First_Save_Done() {
        char c = 0;
        return read(out_, &c, 1) == 1;
    }
    void Kill() { kill(pid_, SIGKILL); }
    // The exit status, -1 when killed.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// An access table of `rules` enabled GGA rules on RS232, as the window saves it.
std::string Access_Document(int rules) {
    Access_Table table;
    table.Load_Document(Xml_File{}, 7);
    for (int row = 1; row <= rules; ++row) {
        table.Grid().Set_Text(row, Col_Serial_Channel, "RS232");
        table.Sentence_Picked(row, "GGA");
    }
    pugi::xml_document doc;
    table.Build_Document(doc);
    return Xml_To_String(doc);
}

std::vector<std::string> Names_In(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t Mode_Of(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(stat(file.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(DurableSave, TemporaryNamesAreRecognised) {
    const fs::path file = "/x/ParGen.xml";
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {".ParGen.xml.a1B2c3.tmp~", true},    {".ParGen.xml.a1B2c.tmp~", false},
        {".ParGen.xml.a1B2c3d.tmp~", false},  {".ParGen.xml.a1-2c3.tmp~", false},
        {"ParGen.xml.a1B2c3.tmp~", false},    {".ParGen.xml.a1B2c3.tmp", false},
        {".Vantorel.xml.a1B2c3.tmp~", false}, {"ParGen.xml", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Is_Save_Temporary(file, c.name), c.temporary) << c.name;
}

TEST(DurableSave, KeepsThePermissionBitsOfTheFileReplaced) {
    Temp_Dir dir;
    const fs::path file = dir / "ParGen.xml";
    Write_File_Atomic(file, "one");
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(Mode_Of(file), 0666 & ~mask); // a new file as any program makes it
    for (const mode_t mode : {0600, 0640, 0444}) {
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        Write_File_Atomic(file, "two");
        EXPECT_EQ(Mode_Of(file), mode);
    }
    EXPECT_EQ(Read_File_Bytes(file), "two");
}

TEST(DurableSave, CleansTheStaleTemporariesOfThatFileOnly) {
    Temp_Dir dir;
    const fs::path file = dir / "ParGen.xml";
    const std::vector<std::string> stale = {".ParGen.xml.AAAAAA.tmp~", ".ParGen.xml.zz0099.tmp~"};
    const std::vector<std::string> kept = {".NMEA_0183_Set_Access.xml.AAAAAA.tmp~",
                                           ".ParGen.xml.AAAAAA.tmp", "ParGen.xml.bak",
                                           ".ParGen.xml.live00.tmp~"};
    for (const std::string& name : stale)
        dir.Write(name, "half a fi");
    for (const std::string& name : kept)
        dir.Write(name, "other");
    fs::create_directory(dir / ".ParGen.xml.folder.tmp~"); // not a file: left alone
    // A save running in another process holds its temporary locked.
    const int live = open((dir / ".ParGen.xml.live00.tmp~").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    Write_File_Atomic(file, "new");
    close(live);
    std::vector<std::string> expected = kept;
    expected.push_back(".ParGen.xml.folder.tmp~");
    expected.push_back("ParGen.xml");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names_In(dir.path()), expected);
    EXPECT_EQ(Read_File_Bytes(file), "new");
}

TEST(DurableSave, FailedSaveLeavesTheFileAndNoTemporary) {
    Temp_Dir dir;
    const fs::path file = dir / "ParGen.xml";
    Write_File_Atomic(file, "old");
    fs::create_directory(dir / "sub");
    const fs::path target = dir / "sub" / "x.xml";
    fs::create_directory(target); // the rename cannot replace a folder
    EXPECT_THROW(Write_File_Atomic(target, "new"), File_Error);
    EXPECT_EQ(Names_In(dir / "sub"), std::vector<std::string>{"x.xml"});
    EXPECT_EQ(Read_File_Bytes(file), "old");
}

// The helper saves the access file of a configuration, old and new content in
// turn, and is killed at random points: the file must always be one of the
// two whole, the configuration must still open and compile, and the next save
// removes what the kills left.
TEST(DurableSave, KilledSaverLeavesOldOrNewContentWhole) {
    ASSERT_TRUE(fs::exists(Save_Loop)) << Save_Loop;
    Temp_Dir dir;
    Workspace ws;
    ws.Conf_Name = "Ship1";
    ws.Conf_Dir = dir / "Ship1";
    fs::create_directories(ws.Conf_Dir / "bin");
    Set_Files(ws);
    Save_ParGen(TParGen_Settings{}, ws.File_ParGen);
    const std::string old_content = Access_Document(2);
    const std::string new_content = Access_Document(90); // far longer: a cut shows
    const fs::path old_source = dir.Write("old.xml", old_content);
    const fs::path new_source = dir.Write("new.xml", new_content);
    Write_File_Atomic(ws.File_NMEA_Access, old_content);

    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> delay_us(0, 20000);
    int kills = 0;
    int cut_saves = 0; // temporaries seen after a kill: how often it hit a save
    for (int round = 0; round < 200; ++round) {
        Saver saver({ws.File_NMEA_Access.string(), "0", new_source.string(), old_source.string()});
        ASSERT_TRUE(saver.Started());
        ASSERT_TRUE(saver.First_Save_Done()) << "round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        saver.Kill();
        EXPECT_EQ(saver.Wait(), -1);
        ++kills;

        const std::string content = Read_File_Bytes(ws.File_NMEA_Access);
        ASSERT_TRUE(content == old_content || content == new_content)
            << "round " << round << ": " << content.size() << " bytes";
        for (const std::string& name : Names_In(ws.Conf_Dir)) {
            const bool temporary = Is_Save_Temporary(ws.File_NMEA_Access, name);
            ASSERT_TRUE(temporary || name == "bin" || name == ws.File_ParGen.filename() ||
                        name == ws.File_NMEA_Access.filename())
                << name;
            cut_saves += temporary;
        }
    }
    EXPECT_EQ(kills, 200);
    RecordProperty("cut_saves", cut_saves);

    const Bank_Result bank = Compile_Bank(ws);
    EXPECT_TRUE(bank.accepted == 2 || bank.accepted == 90) << bank.accepted;
    Access_Table table;
    table.Load(ws.File_NMEA_Access, ws.File_ParGen);
    table.Save(ws.File_NMEA_Access);
    EXPECT_EQ(Names_In(ws.Conf_Dir),
              (std::vector<std::string>{"NMEA_0183_Set_Access.xml", "ParGen.xml", "bin"}));
}

// Two programs save the same file many times at once, while it is read: every
// read and the result are one of the two contents whole, and no save fails.
TEST(DurableSave, TwoProgramsSavingAtOnceLeaveOneContentWhole) {
    ASSERT_TRUE(fs::exists(Save_Loop)) << Save_Loop;
    Temp_Dir dir;
    const std::string first = Access_Document(3);
    const std::string second = Access_Document(60);
    const fs::path first_source = dir.Write("first.xml", first);
    const fs::path second_source = dir.Write("second.xml", second);
    fs::create_directory(dir / "conf");
    const fs::path file = dir / "conf" / "NMEA_0183_Set_Access.xml";
    Write_File_Atomic(file, first);

    Saver one({file.string(), "150", first_source.string()});
    Saver two({file.string(), "150", second_source.string()});
    ASSERT_TRUE(one.Started() && two.Started());
    for (int i = 0; i < 300; ++i) {
        const std::string content = Read_File_Bytes(file);
        ASSERT_TRUE(content == first || content == second) << content.size() << " bytes";
    }
    EXPECT_EQ(one.Wait(), 0);
    EXPECT_EQ(two.Wait(), 0);
    const std::string content = Read_File_Bytes(file);
    EXPECT_TRUE(content == first || content == second) << content.size() << " bytes";
    EXPECT_EQ(Names_In(dir / "conf"), std::vector<std::string>{"NMEA_0183_Set_Access.xml"});
}

} // namespace
} // namespace vantorel
