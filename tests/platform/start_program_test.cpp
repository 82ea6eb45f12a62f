#include "case_name.h"
#include "platform/start_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

struct Split_Case {
    const char* parameter;
    Args args;
};

class Split_Parameter_Cases : public ::testing::TestWithParam<Split_Case> {};

TEST_P(Split_Parameter_Cases, Arguments) {
    EXPECT_EQ(Split_Parameter(GetParam().parameter), GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(
    , Split_Parameter_Cases,
    ::testing::Values(Split_Case{"", {}}, Split_Case{"   ", {}},
                      Split_Case{" a  b\tc ", {"a", "b", "c"}},
                      Split_Case{"\"two words\" x", {"two words", "x"}},
                      Split_Case{"a\"b c\"d", {"ab cd"}}, Split_Case{"\"\" x", {"", "x"}},
                      Split_Case{"$(rm -rf ~); `id` | x > y",
                                 {"$(rm", "-rf", "~);", "`id`", "|", "x", ">", "y"}}),
    [](const auto& info) { return test::Case_Name(info.index, info.param.parameter); });

class Run_And_Wait : public ::testing::Test {
protected:
    const std::filesystem::path helper =
        std::filesystem::path(VANTOREL_TEST_BIN_DIR) / "record_args";
    test::Temp_Dir dir;
    std::string Out() const { return (dir / "out").string(); }
};

TEST_F(Run_And_Wait, WaitsForTheEndAndPassesArgumentsWithoutAShell) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Start_Program(helper, Out() + " 50 plain \"with blank\" $HOME;echo *"),
              Program_Run::Ended);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_EQ(test::Read_All(dir / "out"), "plain\nwith blank\n$HOME;echo\n*\n");
}

TEST_F(Run_And_Wait, GivesUpAtTheLimitAndLeavesTheProgramRunning) {
    const auto start = std::chrono::steady_clock::now();
    // The helper runs 3 s; the wait gives up after 100 ms. The margins hold on
    // a loaded machine under the sanitizers.
    EXPECT_EQ(Start_Program(helper, Out() + " 3000 done", 100ms), Program_Run::Still_Running);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 2500ms);
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    for (int i = 0; i < 2000 && test::Read_All(dir / "out") != "done\n"; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(test::Read_All(dir / "out"), "done\n");
}

TEST_F(Run_And_Wait, ProgramsThatCannotStartReturnAtOnce) {
    const auto not_executable = dir.Write("data.txt", "not a program");
    for (const auto& program : {dir / "missing", not_executable, dir.path()}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Start_Program(program, ""), Program_Run::Not_Started) << program;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s); // far below the 150 s limit
    }
}

TEST_F(Run_And_Wait, IdleRunsBetweenPollsAndTheEnvironmentIsAdded) {
    setenv("VANTOREL_HOME", "/elsewhere", 1);
    Run_Options options;
    int idles = 0;
    options.idle = [&idles] {
        ++idles;
        std::this_thread::sleep_for(5ms);
    };
    options.environment = {"VANTOREL_HOME=" + dir.path().string()};
    const auto recorder = std::filesystem::path(VANTOREL_TEST_BIN_DIR) / "record_env";
    EXPECT_EQ(Start_Program(recorder, Out() + " VANTOREL_HOME", options), Program_Run::Ended);
    unsetenv("VANTOREL_HOME");
    EXPECT_EQ(test::Read_All(dir / "out"), dir.path().string());

    // The idle pause stands in for the sleep: a slow program sees it many times.
    idles = 0;
    options.environment.clear();
    EXPECT_EQ(Start_Program(helper, Out() + " 100 x", options), Program_Run::Ended);
    EXPECT_GE(idles, 5);
}

// A watched program is waited for as long as it tells that it moves, without
// limit once it says it is done, and stopped when it falls silent.
TEST(Run_And_Watch, TheLimitCountsFromTheLastSign) {
    struct Case {
        const char* parameter;
        Program_Run run;
        bool terminated;
    };
    const auto program = std::filesystem::path(VANTOREL_TEST_BIN_DIR) / "progress_signs";
    for (const Case& c : {
             // 1.2 s of signs 100 ms apart outlast a limit of 400 ms.
             Case{"12 100 - 0", Program_Run::Ended, false},
             // Done, then waiting for its user well beyond the limit.
             Case{"1 0 done 1200", Program_Run::Ended, false},
             // One sign, then silence: stopped at the limit.
             Case{"1 0 - 20000", Program_Run::Stopped, true},
         }) {
        Run_Options options;
        options.limit = 400ms;
        options.progress_variable = "VANTOREL_PROGRESS_FD";
        options.stop_at_limit = true;
        int status = -1;
        options.ended = [&status](int wait_status) { status = wait_status; };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Start_Program(program, c.parameter, options), c.run) << c.parameter;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << c.parameter;
        if (c.terminated) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.parameter << status;
        }
    }
}

} // namespace
} // namespace vantorel
