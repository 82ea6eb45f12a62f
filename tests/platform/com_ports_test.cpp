#include "platform/com_ports.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel {
namespace {

using Paths = std::vector<std::string>;

// A device folder with FIFOs and plain files standing in for serial devices.
class Com_Port_Folder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ttyUSB10", "ttyS0", "ttyUSB2", "ttyACM0", "rfcomm1"})
            ASSERT_EQ(mkfifo((dir / name).c_str(), 0666), 0);
        dir.Write("ttyS1", "");
        // Names that are no serial devices, and a folder that cannot be opened.
        for (const char* name : {"ttyS", "ttySX", "ttyUSB1a", "tty0", "console", "null"})
            dir.Write(name, "");
        std::filesystem::create_directory(dir / "ttyS2");
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    test::Temp_Dir dir;
};

TEST_F(Com_Port_Folder, ListsTheDevicesThatOpenInOrder) {
    EXPECT_EQ(List_COM_Ports(dir.path()),
              (Paths{Path("ttyS0"), Path("ttyS1"), Path("ttyUSB2"), Path("ttyUSB10"),
                     Path("ttyACM0"), Path("rfcomm1")}));
}

// The listing as a user without any right on the devices. Root passes every
// permission check, so root runs it in a child that drops to nobody.
Paths List_Without_Rights(const std::filesystem::path& folder) {
    if (geteuid() != 0)
        return List_COM_Ports(folder);
    int out[2];
    if (pipe(out) != 0)
        return {"no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        std::string text;
        for (const std::string& path : List_COM_Ports(folder))
            text += path + "\n";
        const bool written =
            write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(written ? 0 : 4);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"child failed"};
    Paths paths;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        paths.push_back(text.substr(start, end - start));
    return paths;
}

TEST_F(Com_Port_Folder, DeniedAccessStillCountsAsPresent) {
    const auto held = dir.Write("ttyS3", "");
    ASSERT_EQ(chmod(held.c_str(), 0), 0);
    EXPECT_EQ(List_Without_Rights(dir.path()),
              (Paths{Path("ttyS0"), Path("ttyS1"), Path("ttyS3"), Path("ttyUSB2"), Path("ttyUSB10"),
                     Path("ttyACM0"), Path("rfcomm1")}));
}

TEST(Com_Ports, MissingFolderListsNothing) {
    EXPECT_TRUE(List_COM_Ports("/nonexistent/vantorel-dev").empty());
}

} // namespace
} // namespace vantorel
