// Ethernet_Update --console against a loopback device built on the boot
// protocol's device side, with parameter files as the configurator writes them.
#include "cli_run.h"
#include "image/updater_param.h"
#include "loopback_device.h"
#include "platform/start_program.h"
#include "temp_dir.h"
#include "test_image.h"
#include "updater/update_run.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using test::Loopback_Device;

// The bytes are deterministic for a given seed. Each one is the low 8 bits of an mt19937 output.
std::vector<std::uint8_t> Random_Bytes(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(seed);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

std::string_view As_Text(const std::vector<std::uint8_t>& v) {
    // The view shares v's storage and is valid only while v is alive and unchanged.
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

// A configuration image passes the image check before anything is sent.
std::vector<std::uint8_t> Configuration_Image() {
    const bank::Image image = test::Make_Image({{"MWV", 1, 4}, {"DPT", 1, 20}});
    // The image is copied into a byte vector so it can be compared with the device's banks.
    return {image.begin(), image.end()};
}

bool Starts_With(const std::vector<std::uint8_t>& bank, const std::vector<std::uint8_t>& file) {
    // The device's bank can be longer than the file. Unlike Holds in the CLI test, an empty file
    // passes here.
    return bank.size() >= file.size() && std::equal(file.begin(), file.end(), bank.begin());
}

class Ethernet_Update : public ::testing::Test {
public:
    test::Temp_Dir home;
    // 512 × 1024 gives 524288 bytes, the size the console output is expected to announce for
    // operation 1.
    std::vector<std::uint8_t> firmware = Random_Bytes(512 * 1024, 1);
    // A configuration image passes the image check before anything is sent.
    std::vector<std::uint8_t> bank = Configuration_Image();

    Ethernet_Update() {
        // The files go where the parameter file will name them: the firmware in MASTER and the
        // image in the project's bin folder.
        home.Write("MASTER/Sim40352.sim", As_Text(firmware));
        home.Write("PROJECTS/Ship1/bin/bank.bin", As_Text(bank));
    }

    // The configurator's parameter file, with the device's ports.
    std::filesystem::path
    Param_File(const std::string& ip, std::uint16_t port, std::uint16_t port_sec,
               Update_Option option = Update_Option::Firmware_And_Configuration,
               bool read_back = true) {
        // The file starts from the same document the configurator writes. Only the ports are
        // replaced, in every operation, because each loopback device listens on a port chosen at
        // run time.
        const Updater_Params params{ip, option, read_back, home / "MASTER",
                                    home / "PROJECTS" / "Ship1"};
        pugi::xml_document doc;
        const std::string text = Updater_Param_Document(params);
        doc.load_string(text.c_str());
        for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children()) {
            op.child("Ope_Port").text().set(std::to_string(port).c_str());
            op.child("Ope_Port_Sec").text().set(std::to_string(port_sec).c_str());
        }
        // The file name is always the same, so each call overwrites the file written by the
        // previous call.
        const auto file = home / "Ethernet_Update.xml";
        doc.save_file(file.c_str());
        return file;
    }

    static test::Cli_Result Run(const std::filesystem::path& param_file) {
        // The updater runs as a separate program with its real time-outs, and its status and
        // output are captured.
        return test::Run_Program(ETHERNET_UPDATE, {"--console", "--param", param_file.string()});
    }

    // The updater's run in this process, with time-outs a tenth of the real
    // ones; the notes it makes are collected.
    struct In_Process {
        updater::Run_Outcome outcome;
        std::vector<std::string> notes;
    };
    static In_Process Run_Here(const std::filesystem::path& param_file) {
        boot::Transfer_Options fast;
        // These values are a tenth of the real ones. For example, no_answer is 200 ms here, so one
        // silent port is given up after 200 ms.
        fast.min_wait = 2ms;
        fast.max_wait = 25ms;
        fast.budget = 500ms;
        fast.no_answer = 200ms;
        In_Process run;
        updater::Run_Events events;
        // The callback captures run by reference. Run_Job finishes before run is returned, so
        // every note lands in the returned value.
        events.note = [&](const std::string& line) { run.notes.push_back(line); };
        run.outcome = updater::Run_Job(updater::Load_Job(param_file), events, fast);
        return run;
    }
};

TEST_F(Ethernet_Update, FirmwareAndConfigurationAreWrittenReadBackAndConfirmed) {
    Loopback_Device device({});
    ASSERT_TRUE(device.Bound()) << device.Error();
    const auto r = Run(Param_File("127.0.0.1", device.Port(), device.Port()));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Starts_With(device.Bank(1), firmware));
    EXPECT_TRUE(Starts_With(device.Bank(2), bank));
    // Both files are applied, the firmware's and the configuration's.
    EXPECT_EQ(device.Applied(), 2);
    EXPECT_EQ(device.Css_Writes(), 1u); // the firmware's
    EXPECT_EQ(device.Runs(), 1);        // after the configuration only
    EXPECT_NE(r.out.find("Operation 1 of 2: Sim40352.sim, 524288 bytes, to 127.0.0.1 port "),
              std::string::npos)
        << r.out;
    // Progress lines are written with two leading spaces and a newline, and the test matches them
    // exactly.
    EXPECT_NE(r.out.find("  writing 50%\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  reading back 100%\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Operation 2 of 2: written, read back and confirmed\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Update complete: 2 files written and confirmed by the device, every byte "
                         "read back equal\n"),
              std::string::npos)
        << r.out;
    // A run that succeeds writes nothing to stderr.
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(Ethernet_Update, TenPercentOfDatagramsLostStillCompletesAndVerifies) {
    // A fixed seed makes the same datagrams get lost on every run.
    Loopback_Device device({.loss = 0.10, .seed = 42});
    ASSERT_TRUE(device.Bound()) << device.Error();
    const auto r = Run(Param_File("127.0.0.1", device.Port(), device.Port()));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Starts_With(device.Bank(1), firmware));
    EXPECT_TRUE(Starts_With(device.Bank(2), bank));
}

TEST_F(Ethernet_Update, ReadBackMismatchFailsWithItsOwnExitCode) {
    Loopback_Device device({.corrupt = true});
    ASSERT_TRUE(device.Bound()) << device.Error();
    const auto r =
        Run(Param_File("127.0.0.1", device.Port(), device.Port(), Update_Option::Configuration));
    // Status 3 is kept for a read-back mismatch and differs from the status of a refusal or a
    // silent device.
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_NE(r.err.find("Update failed: operation 1 of 1 (bank.bin): the data read back differs "
                         "from the file at offset 0x64"),
              std::string::npos)
        << r.err;
}

TEST_F(Ethernet_Update, SilentDeviceFailsOnBothPortsWithinBoundedTime) {
    Loopback_Device first({.silent = true});
    Loopback_Device second({.silent = true});
    ASSERT_TRUE(first.Bound() && second.Bound());
    const auto start = std::chrono::steady_clock::now();
    const auto r = Run_Here(Param_File("127.0.0.1", first.Port(), second.Port()));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.outcome.exit_code, updater::Exit_Failed);
    EXPECT_NE(r.outcome.summary.find("the device at 127.0.0.1 does not answer"), std::string::npos)
        << r.outcome.summary;
    // Exactly one note is expected: the switch from the first port to the second.
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "No answer on port " + std::to_string(first.Port()) + ", trying port " +
                              std::to_string(second.Port()));
    // 2 ms doubling to 10 ms while nothing has come back: 22 sendings in 200 ms, on each port.
    EXPECT_EQ(first.Datagrams(), 22);
    // The second port gets the same sending pattern as the first.
    EXPECT_EQ(second.Datagrams(), 22);
    // Each port is given up only after 200 ms with no answer, so two ports take at least 400 ms.
    // The upper bound shows that the runs do not keep retrying.
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 2s);
}

// The configurator watches the updater: a silent device takes 4 s to give up
// on both ports, but every time-out is a sign of life, so a watcher that
// stops a program after 1 s of silence lets the updater finish by itself.
TEST_F(Ethernet_Update, TellsAWatcherItIsAliveWhileTheDeviceIsSilent) {
    Loopback_Device first({.silent = true});
    Loopback_Device second({.silent = true});
    ASSERT_TRUE(first.Bound() && second.Bound());
    const auto param = Param_File("127.0.0.1", first.Port(), second.Port());
    Run_Options options;
    // With a 1 s limit on silence, the updater is stopped unless its progress variable keeps
    // changing.
    options.limit = 1s;
    options.progress_variable = Updater_Progress_Variable;
    options.stop_at_limit = true;
    int status = -1;
    // If ended is never called, status stays -1, which is not a normal exit, so the check below
    // fails.
    options.ended = [&status](int wait_status) { status = wait_status; };
    // Ended, rather than stopped at the limit, shows that the updater kept the watcher informed
    // until it gave up by itself.
    EXPECT_EQ(Start_Program(ETHERNET_UPDATE, "--console --param " + param.string(), options),
              Program_Run::Ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == updater::Exit_Failed) << status;
}

TEST_F(Ethernet_Update, SecondPortIsTriedWhenTheFirstHasNoListener) {
    std::uint16_t closed = 0;
    {
        // Binding to port 0 lets the system pick a free port. The socket is closed at the end of
        // the block, so nothing listens there afterwards.
        Udp_Socket probe; // a port free a moment ago
        ASSERT_TRUE(probe.Bind("127.0.0.1", 0));
        closed = probe.Local_Port();
    }
    Loopback_Device device({});
    ASSERT_TRUE(device.Bound());
    const auto r =
        Run_Here(Param_File("127.0.0.1", closed, device.Port(), Update_Option::Configuration));
    EXPECT_EQ(r.outcome.exit_code, updater::Exit_Confirmed) << r.outcome.summary;
    EXPECT_TRUE(Starts_With(device.Bank(2), bank));
}

// A device that jumps into its application after Run, its one reply lost:
// the update is in the device, and the exit code says that only the start
// went unacknowledged.
TEST_F(Ethernet_Update, LostReplyToRunIsItsOwnOutcome) {
    Loopback_Device device({.leave_after_run = true});
    ASSERT_TRUE(device.Bound());
    const auto r = Run_Here(Param_File("127.0.0.1", device.Port(), device.Port()));
    // This exit code is separate from Exit_Confirmed and Exit_Failed, because both files are in
    // the device even though the start went unacknowledged.
    EXPECT_EQ(r.outcome.exit_code, updater::Exit_Run_Unacknowledged);
    EXPECT_EQ(r.outcome.summary, "Update written: 2 files written and confirmed by the device, "
                                 "every byte read back equal; the device did not acknowledge the "
                                 "start");
    EXPECT_TRUE(Starts_With(device.Bank(1), firmware));
    EXPECT_TRUE(Starts_With(device.Bank(2), bank));
    EXPECT_EQ(device.Runs(), 1);
}

TEST_F(Ethernet_Update, DeviceRefusalIsReported) {
    Loopback_Device device({.protection = 0x123});
    ASSERT_TRUE(device.Bound());
    const auto r = Run(Param_File("127.0.0.1", device.Port(), device.Port()));
    // A refusal by the device ends with status 1, not the 2 used for input that is refused before
    // sending.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the device refused while starting the session: wrong protection value"),
              std::string::npos)
        << r.err;
    // A session refused at its start applies nothing.
    EXPECT_EQ(device.Applied(), 0);
}

TEST_F(Ethernet_Update, ReadsTheParameterFileOfTheProgramFolder) {
    Loopback_Device device({});
    ASSERT_TRUE(device.Bound());
    // The file written is home/Ethernet_Update.xml, the one the updater looks for when it is given
    // no --param.
    Param_File("127.0.0.1", device.Port(), device.Port(), Update_Option::Configuration);
    setenv("VANTOREL_HOME", home.path().c_str(), 1);
    const auto r = test::Run_Program(ETHERNET_UPDATE, {"--console"});
    // The variable is removed right after the run, so later tests in this process do not see it.
    unsetenv("VANTOREL_HOME");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Starts_With(device.Bank(2), bank));
}

// Parameter files that must be refused before anything is sent.
struct Refusal {
    // The name becomes the test's suffix, for example SendNothing/MissingFile.
    const char* name;
    // prepare builds the parameter file from the fixture and the device's port.
    std::function<std::filesystem::path(Ethernet_Update&, std::uint16_t port)> prepare;
    // message is a piece of text that stderr must contain.
    const char* message;
};

class Ethernet_Update_Refusals : public Ethernet_Update,
                                 public ::testing::WithParamInterface<Refusal> {};

TEST_P(Ethernet_Update_Refusals, SendNothing) {
    Loopback_Device device({});
    ASSERT_TRUE(device.Bound());
    const std::filesystem::path file = GetParam().prepare(*this, device.Port());
    const auto r = Run(file);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Nothing was sent."), std::string::npos);
    // Nothing may be printed to stdout, not even the first operation's header.
    EXPECT_EQ(r.out, "");
    // The short wait lets any datagram that was sent arrive before the count is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(device.Datagrams(), 0);
}

std::filesystem::path Edited(Ethernet_Update& t, std::uint16_t port, const char* key,
                             const char* value) {
    // Editing starts from a valid file, so the edited key is the only thing wrong with it.
    const auto file = t.Param_File("127.0.0.1", port, port);
    pugi::xml_document doc;
    doc.load_file(file.c_str());
    // The XPath //key selects every element with that name at any depth. For example, Ope_Port is
    // changed in every operation.
    for (pugi::xpath_node n : doc.select_nodes((std::string("//") + key).c_str()))
        n.node().text().set(value);
    doc.save_file(file.c_str());
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    , Ethernet_Update_Refusals,
    ::testing::Values(
        Refusal{"MissingFile",
                [](Ethernet_Update& t, std::uint16_t) { return t.home / "none.xml"; },
                "The parameter file " /* path */},
        Refusal{"Malformed",
                [](Ethernet_Update& t, std::uint16_t) {
                    // The element is left unclosed, so the document does not parse.
                    return t.home.Write("bad.xml", "<Ethernet_Update><IP_Address_Dev>");
                },
                "does not parse"},
        Refusal{"OtherRoot",
                [](Ethernet_Update& t, std::uint16_t) {
                    return t.home.Write("other.xml", "<Settings/>");
                },
                "has no Ethernet_Update element"},
        Refusal{"Garbage",
                [](Ethernet_Update& t, std::uint16_t) {
                    // The length 10 keeps the leading NUL byte and all 10 bytes, where a C-string
                    // constructor would stop at the NUL.
                    return t.home.Write("garbage.xml", std::string("\x00\xff\x13 binary", 10));
                },
                "does not parse"},
        Refusal{"ThreeOctets",
                [](Ethernet_Update& t, std::uint16_t port) {
                    return Edited(t, port, "IP_Address_Dev", "127.0.0");
                },
                "IP_Address_Dev \"127.0.0\" is not an IPv4 address of four decimal octets"},
        Refusal{"HostName",
                [](Ethernet_Update& t, std::uint16_t port) {
                    return Edited(t, port, "IP_Address_Dev", "localhost");
                },
                "\"localhost\" is not an IPv4 address"},
        Refusal{"AnyAddress",
                [](Ethernet_Update& t, std::uint16_t port) {
                    return Edited(t, port, "IP_Address_Dev", "0.0.0.0");
                },
                "IP_Address_Dev \"0.0.0.0\" is not the address of one device (this computer)"},
        Refusal{"Broadcast",
                [](Ethernet_Update& t, std::uint16_t port) {
                    return Edited(t, port, "IP_Address_Dev", "255.255.255.255");
                },
                "is not the address of one device (broadcast or reserved)"},
        Refusal{"Multicast",
                [](Ethernet_Update& t, std::uint16_t port) {
                    return Edited(t, port, "IP_Address_Dev", "239.1.2.3");
                },
                "is not the address of one device (multicast)"},
        Refusal{"ShellText",
                [](Ethernet_Update& t, std::uint16_t port) {
                    return Edited(t, port, "IP_Address_Dev", "127.0.0.1;reboot");
                },
                "is not an IPv4 address"},
        Refusal{"FirmwareNotInstalled",
                [](Ethernet_Update& t, std::uint16_t port) {
                    // The firmware is removed before the parameter file is written, so the file
                    // names a path that no longer exists.
                    std::filesystem::remove(t.home / "MASTER" / "Sim40352.sim");
                    return t.Param_File("127.0.0.1", port, port);
                },
                "Operation 1: the file " /* path */},
        Refusal{"NamedFileIsAFifo",
                [](Ethernet_Update& t, std::uint16_t port) {
                    const auto fifo = t.home / "PROJECTS" / "Ship1" / "bin" / "bank.bin";
                    // A FIFO stands where the image was. Opening it for reading would block until
                    // some writer opens it, so it has to be refused by its type.
                    std::filesystem::remove(fifo);
                    mkfifo(fifo.c_str(), 0600);
                    return t.Param_File("127.0.0.1", port, port, Update_Option::Configuration);
                },
                "is not a regular file"},
        // After the firmware the device would refuse the image: nothing goes.
        Refusal{"ImageOfWrongSize",
                [](Ethernet_Update& t, std::uint16_t port) {
                    // The expected message gives both the actual size and the expected size.
                    t.home.Write("PROJECTS/Ship1/bin/bank.bin", std::string(10000, '\0'));
                    return t.Param_File("127.0.0.1", port, port);
                },
                "bank.bin: the image has 10000 bytes, not 3584"},
        Refusal{"ImageWithBadChecksum",
                [](Ethernet_Update& t, std::uint16_t port) {
                    std::vector<std::uint8_t> image = Configuration_Image();
                    // Flipping one bit of the checksum field keeps the size right, so only the
                    // checksum check can fail.
                    image[bank::Checksum] ^= 1;
                    t.home.Write("PROJECTS/Ship1/bin/bank.bin", As_Text(image));
                    return t.Param_File("127.0.0.1", port, port);
                },
                "bank.bin: the image's checksum is wrong"},
        Refusal{"BadPort",
                [](Ethernet_Update& t, std::uint16_t port) {
                    // A service name such as "http" is not accepted as a port.
                    return Edited(t, port, "Ope_Port", "http");
                },
                "Operation 1: Ope_Port \"http\" is not a port number (1 to 65535)"},
        Refusal{"BadStartAddress",
                [](Ethernet_Update& t, std::uint16_t port) {
                    return Edited(t, port, "Ope_Start_Address", "0x8000z");
                },
                "Ope_Start_Address \"0x8000z\" is not a number"},
        Refusal{"NoOperation",
                [](Ethernet_Update& t, std::uint16_t port) {
                    const auto file = t.Param_File("127.0.0.1", port, port);
                    pugi::xml_document doc;
                    doc.load_file(file.c_str());
                    // Removing the whole Operations element leaves a document that parses but has
                    // nothing to send.
                    doc.child("Ethernet_Update").remove_child("Operations");
                    doc.save_file(file.c_str());
                    return file;
                },
                "names no operation"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ethernet_Update, MissingFirmwareMessageNamesTheFile) {
    std::filesystem::remove(home / "MASTER" / "Sim40352.sim");
    const auto r = Run(Param_File("127.0.0.1", 9, 9));
    // The missing firmware is refused before any socket is used, so the port never matters.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find((home / "MASTER" / "Sim40352.sim").string() + " is missing"),
              std::string::npos)
        << r.err;
}

TEST_F(Ethernet_Update, UnknownArgumentIsAUsageError) {
    const auto r = test::Run_Program(ETHERNET_UPDATE, {"--console", "--fast"});
    // An unknown option shares status 2 with the other refusals and prints the usage line on
    // stderr.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage: Ethernet_Update [--param FILE] [--console]"), std::string::npos);
}

} // namespace
} // namespace vantorel
