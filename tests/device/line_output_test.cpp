#include "line_output.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace vantorel::emu {
namespace {

// A pipe that holds one page, so that a test fills it quickly.
struct Small_Pipe {
    int fds[2] = {-1, -1};
    Small_Pipe() {
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    }
    ~Small_Pipe() {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    std::string Read_Some() const {
        std::string all;
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            all.append(buf, static_cast<std::size_t>(n));
        return all;
    }
};

std::string Numbered(int k) {
    return "line " + std::to_string(k) + " " + std::string(static_cast<std::size_t>(k % 50), 'x');
}

// A reader that stops reading costs whole lines, counted, and never a wait;
// when it reads again, what it gets are whole lines in order.
TEST(LineOutput, UnreadPipeDropsWholeLines) {
    Small_Pipe pipe;
    Reactor reactor;
    Line_Output out(reactor, pipe.fds[1], 1024);
    EXPECT_NE(::fcntl(pipe.fds[1], F_GETFL) & O_NONBLOCK, 0);
    const int lines = 2000;
    for (int k = 0; k < lines; ++k) {
        std::fprintf(out.File(), "%s", Numbered(k).c_str()); // a line in two writes
        std::fprintf(out.File(), "\n");
    }
    EXPECT_GT(out.Dropped(), 0u);
    EXPECT_LE(out.Buffered(), 1024u);

    // The reactor sends the rest as the reader makes room.
    std::string got = pipe.Read_Some();
    reactor.At(reactor.New_Key(), Clock::now() + std::chrono::milliseconds(50),
               [&] { reactor.Stop(); });
    reactor.Run();
    got += pipe.Read_Some();
    EXPECT_EQ(out.Buffered(), 0u);

    std::size_t received = 0;
    int last = -1;
    for (std::size_t at = 0; at < got.size();) {
        const auto lf = got.find('\n', at);
        ASSERT_NE(lf, std::string::npos) << "a line cut off at the end";
        const std::string line = got.substr(at, lf - at);
        const int k = std::stoi(line.substr(5));
        EXPECT_EQ(line, Numbered(k));
        EXPECT_GT(k, last);
        last = k;
        ++received;
        at = lf + 1;
    }
    EXPECT_EQ(received + out.Dropped(), static_cast<std::size_t>(lines));
}

// A reader that went loses the lines meant for it, and the descriptor gets
// its own flags back at the end.
TEST(LineOutput, GoneReaderAndFlagsRestored) {
    std::signal(SIGPIPE, SIG_IGN);
    Small_Pipe pipe;
    const int flags = ::fcntl(pipe.fds[1], F_GETFL);
    {
        Reactor reactor;
        Line_Output out(reactor, pipe.fds[1]);
        std::fprintf(out.File(), "read\n");
        EXPECT_EQ(pipe.Read_Some(), "read\n");
        ::close(pipe.fds[0]);
        pipe.fds[0] = -1;
        std::fprintf(out.File(), "lost\nlost too\n");
        EXPECT_EQ(out.Dropped(), 2u);
        out.Flush(Clock::now() + std::chrono::seconds(5)); // returns at once
    }
    EXPECT_EQ(::fcntl(pipe.fds[1], F_GETFL), flags);
}

// At the end, a reader that does not read holds the program no longer than
// the deadline.
TEST(LineOutput, FlushStopsAtItsDeadline) {
    Small_Pipe pipe;
    Reactor reactor;
    Line_Output out(reactor, pipe.fds[1]);
    for (int k = 0; k < 1000; ++k)
        std::fprintf(out.File(), "%s\n", Numbered(k).c_str());
    ASSERT_GT(out.Buffered(), 0u);
    out.Flush(Clock::now() + std::chrono::milliseconds(20));
    EXPECT_GT(out.Buffered(), 0u); // still waiting, not sent: nobody read
}

} // namespace
} // namespace vantorel::emu
