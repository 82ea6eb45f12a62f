#include "reactor.h"
#include "temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantorel::emu {
namespace {

// A descriptor the system will not watch (a regular file) is reported, and
// the reactor holds nothing of it: the same number watched again later works.
TEST(Reactor, RefusedDescriptorIsReportedNotWatched) {
    test::Temp_Dir dir;
    const int file = ::open(dir.Write("plain", "x").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    Reactor reactor;
    EXPECT_THROW(reactor.Watch(file, [] {}), std::runtime_error);
    EXPECT_THROW(reactor.Watch_Events(file, POLLOUT, [](short) {}), std::runtime_error);
    reactor.Set_Events(file, POLLIN); // not watched: nothing to change
    reactor.Unwatch(file);

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(::dup2(fds[0], file), file); // the refused number, now a pipe
    bool read = false;
    reactor.Watch(file, [&] {
        read = true;
        reactor.Stop();
    });
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    reactor.Run();
    EXPECT_TRUE(read);
    for (const int fd : {file, fds[0], fds[1]})
        ::close(fd);
}

} // namespace
} // namespace vantorel::emu
