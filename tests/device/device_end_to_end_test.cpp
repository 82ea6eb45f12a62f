// The whole chain on 127.0.0.1: a configuration compiled by vantorel-cli,
// sent to the running emulator by Ethernet_Update, recorded logs replayed into
// its inputs, and the registers read by mbpoll, an independent master.
#if defined(VANTOREL_DEVICE) && defined(ETHERNET_UPDATE)
#include "boot/message.h"
#include "device_process.h"
#include "find_program.h"
#include "image/updater_param.h"
#include "nmea_log.h"
#include "test_image.h"
#include "updater/update_run.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace vantorel::test {
namespace {

// Reads four bytes at offset p as a big-endian float. Bit 1 of swaps exchanges the two bytes of
// each 16-bit word and bit 2 exchanges the two words, so bytes A B C D are read as B A D C with 1,
// C D A B with 2 and D C B A with 3.
float Float_At(const std::vector<std::uint8_t>& d, int p, int swaps = 0) {
    std::uint8_t b[4] = {d[p], d[p + 1], d[p + 2], d[p + 3]};
    if (swaps & 1) {
        std::swap(b[0], b[1]);
        std::swap(b[2], b[3]);
    }
    if (swaps & 2) {
        std::swap(b[0], b[2]);
        std::swap(b[1], b[3]);
    }
    const std::uint32_t bits = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                               (std::uint32_t{b[2]} << 8) | b[3];
    float f = 0;
    // memcpy carries the bit pattern into the float instead of converting the integer's value.
    std::memcpy(&f, &bits, 4);
    return f;
}

// One access row as XML. index, post (the PortOperation), swap_all and swap16 default to no index,
// no operation and no swaps.
std::string Row(const std::string& channel, const std::string& sentence, const std::string& field,
                int position, const std::string& index = "", const std::string& post = "None",
                const std::string& swap_all = "N", const std::string& swap16 = "N") {
    return "<row Enable=\"Y\" Serial_Channel=\"" + channel + "\" Sentence=\"" + sentence +
           "\" DataField=\"" + field + "\" Index=\"" + index + "\" PortOperation=\"" + post +
           "\" SwapAll=\"" + swap_all + "\" Swap16=\"" + swap16 + "\" Position=\"" +
           std::to_string(position) + "\"/>";
}

// The parameter file the update window would write, both ports pointed at
// the emulator's boot port.
std::filesystem::path Param_File(const Temp_Dir& home, const Updater_Params& params,
                                 int boot_port) {
    pugi::xml_document doc;
    doc.load_string(Updater_Param_Document(params).c_str());
    // Every operation gets the boot port in both of its port fields, so whichever one the updater
    // uses reaches the emulator.
    for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children()) {
        op.child("Ope_Port").text().set(std::to_string(boot_port).c_str());
        op.child("Ope_Port_Sec").text().set(std::to_string(boot_port).c_str());
    }
    // Saved in the home folder; a later call writes over the file an earlier call made.
    const auto param = home / "Ethernet_Update.xml";
    doc.save_file(param.c_str());
    return param;
}

// Ethernet_Update --console with that parameter file.
Cli_Result Run_Updater(const Temp_Dir& home, const Updater_Params& params, int boot_port) {
    return Run_Program(ETHERNET_UPDATE,
                       {"--console", "--param", Param_File(home, params, boot_port).string()});
}

TEST(DeviceEndToEnd, CompileTransferReplayAndReadWithMbpoll) {
    const std::string mbpoll = Find_Program("mbpoll");
    // Without mbpoll the test is skipped, not failed.
    if (mbpoll.empty())
        GTEST_SKIP() << "mbpoll is not installed";
    Temp_Dir home;
    ASSERT_EQ(Run_Program(VANTOREL_CLI, {"--home", home.path().string(), "new", "Ship1"}).status,
              0);
    const auto conf = home / "PROJECTS" / "Ship1";
    // Replaces the ParGen.xml that new wrote, enabling all three serial channels with their own
    // speeds.
    home.Write("PROJECTS/Ship1/ParGen.xml",
               "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE><RS232_BAUDRATE>4800</RS232_BAUDRATE>"
               "<RS485_1_ENABLE>1</RS485_1_ENABLE><RS485_1_BAUDRATE>38400</RS485_1_BAUDRATE>"
               "<RS485_2_ENABLE>1</RS485_2_ENABLE><RS485_2_BAUDRATE>9600</RS485_2_BAUDRATE>"
               "<RS485_2_PARITY>EVEN</RS485_2_PARITY>"
               "<Modbus_TCP_Slave_Port>1502</Modbus_TCP_Slave_Port></Par_Gen>"
               "<!--SW_VERSION = 1.117-->");
    // Thirteen rows over the three channels, matching the "13 rules accepted" check below. A
    // position is a byte offset into the register data read back: position 42 is data[42], the
    // high byte of register 22. The altitude row multiplies by 10, the wind speed row has SwapAll,
    // and the depth row has Swap16.
    const std::string rows =
        Row("RS232", "GGA", "Latitude, Degrees [decimal]", 0) +
        Row("RS232", "GGA", "Latitude, Minutes [floating point]", 2) +
        Row("RS232", "GGA", "Altitude re: mean-sea-level (geoid), Number [floating point]", 6, "",
            "x 10") +
        Row("RS232", "RMC", "Speed over ground, knots [floating point]", 10) +
        Row("RS232", "RMC", "Date, Day [decimal]", 14) +
        Row("RS232", "VTG", "Speed over ground, knots, Number [floating point]", 16) +
        Row("RS232", "GSV", "Satellite ID number [decimal]", 20, "5") +
        Row("RS232", "GSV", "Azimuth, degrees True, 000 to 359 [decimal]", 22, "5") +
        Row("RS485 / RS422", "MWV", "wind angle [floating point]", 30) +
        Row("RS485 / RS422", "MWV", "wind speed [floating point]", 34, "", "None", "Y") +
        Row("RS485 / RS422", "DBT", "Water depth, meters, Number [floating point]", 38, "", "None",
            "N", "Y") +
        Row("RS485 2", "XDR", "Measurement data [floating point]", 42, "2") +
        Row("RS485 2", "XDR", "Transducer ID [character string] (20 characters)", 46, "2");
    home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
               "<NMEA_0183><NMEA_Listener>" + rows +
                   "</NMEA_Listener></NMEA_0183><!--SW_VERSION = 1.117-->");
    const auto compiled =
        Run_Program(VANTOREL_CLI, {"--home", home.path().string(), "compile", "Ship1"});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_NE(compiled.out.find("13 rules accepted, 0 skipped"), std::string::npos) << compiled.out;

    // The emulator starts on an image without rules and gets the real one.
    const auto empty = Make_Image({});
    // The first image has no rules, so any converted value must come from the image sent later.
    const auto first =
        home.Write("first.bin", {reinterpret_cast<const char*>(empty.data()), empty.size()});
    // tcp:0 makes each serial input a TCP listener on a port the system picks; those ports are
    // read back from the console.
    Running_Device device({first.string(), "--rs232", "tcp:0", "--rs485-1", "tcp:0", "--rs485-2",
                           "tcp:0", "--port", "0", "--boot-port", "0"});
    // Wait_For gives the captured port as text. atoi gives 0 if nothing matched, which the asserts
    // catch.
    const int boot_port =
        std::atoi(device.Wait_For(R"(boot protocol: 127\.0\.0\.1:(\d+))").c_str());
    const int modbus_port = std::atoi(device.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(boot_port, 0) << device.Output();
    ASSERT_GT(modbus_port, 0);
    std::array<int, 3> inputs{};
    const char* names[] = {"RS232", R"(RS485 / RS422)", "RS485 2"};
    for (int ch = 0; ch < 3; ++ch) {
        inputs[ch] = std::atoi(
            device.Wait_For(std::string(names[ch]) + R"(: tcp 127\.0\.0\.1:(\d+))").c_str());
        ASSERT_GT(inputs[ch], 0);
    }

    // A firmware file of 65536 bytes with a varying pattern rather than all zeros.
    std::string firmware(65536, '\0');
    for (std::size_t i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<char>(i * 7 + 3);
    home.Write("MASTER/Sim40352.sim", firmware);
    const Updater_Params params{"127.0.0.1", Update_Option::Firmware_And_Configuration, true,
                                home / "MASTER", conf};
    const auto update = Run_Updater(home, params, boot_port);
    ASSERT_EQ(update.status, 0) << update.out << update.err;
    // The device reports the stored firmware and the 3584-byte image. A slot holding an XDR rule
    // can only come from the new image, since the first one had no rules.
    EXPECT_FALSE(device.Wait_For("boot: firmware stored, 65536 bytes, CRC-32 0x").empty())
        << device.Output();
    EXPECT_FALSE(device.Wait_For("boot: image received, 3584 bytes").empty());
    EXPECT_FALSE(device.Wait_For("slot 12: XDR").empty());

    // Replay: one log per channel.
    const auto gps = Log_Lines("gpsd_ais-nmea.log");
    const auto wind = Log_Lines("signalk-server_n2kd-183-merrimac.log");
    const auto xdr = Log_Lines("gpsd_tnt-revolution.log");
    std::size_t total = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const auto& lines = ch == 0 ? gps : ch == 1 ? wind : xdr;
        std::string text;
        for (const auto& l : lines)
            text += l + "\n";
        total += lines.size();
        // Each channel's whole log goes through one connection, closed right after; total counts
        // every line sent.
        const int fd = Connect_Local(inputs[ch]);
        ASSERT_TRUE(Send_All(fd, text));
        ::close(fd);
    }
    bool all_seen = false;
    // SIGUSR1 makes the device print its counters. Up to 200 tries of 50 ms each wait until the
    // seen count equals the number of lines sent. The comma after the number keeps a count of 123
    // from matching when 12 is sought.
    for (int i = 0; i < 200 && !all_seen; ++i) {
        device.Signal(SIGUSR1);
        all_seen = !device
                        .Wait_For("counters: seen " + std::to_string(total) + ",",
                                  std::chrono::milliseconds(50))
                        .empty();
    }
    ASSERT_TRUE(all_seen) << device.Output();

    // One poll (-1) of 33 holding registers of unit 1 from reference 1, printed in hex. That is 66
    // bytes, reaching byte 65, the end of the 20-character XDR string that starts at 46.
    const auto polled =
        Run_Program(mbpoll, {"-m", "tcp", "-a", "1", "-r", "1", "-c", "33", "-t", "4:hex", "-1",
                             "-p", std::to_string(modbus_port), "127.0.0.1"});
    ASSERT_EQ(polled.status, 0) << polled.out << polled.err;
    std::vector<std::uint8_t> data(66);
    // Each output line "[n]: 0xHHHH" gives register n, counted from 1; its high byte goes first
    // into data.
    const std::regex reg(R"(\[(\d+)\]:\s+0x([0-9A-Fa-f]{4}))");
    int registers = 0;
    for (std::sregex_iterator it(polled.out.begin(), polled.out.end(), reg), end; it != end; ++it) {
        const int r = std::stoi((*it)[1]) - 1;
        const auto v = std::stoul((*it)[2], nullptr, 16);
        data[2 * r] = static_cast<std::uint8_t>(v >> 8);
        data[2 * r + 1] = static_cast<std::uint8_t>(v);
        ++registers;
    }
    ASSERT_EQ(registers, 33) << polled.out;

    // The expected values, from the logs' last sentences.
    const std::string lat = Last(gps, "GGA", 1);
    // The GGA latitude text starts with two degree digits followed by the minutes, split as the
    // two rows split it.
    EXPECT_EQ(data[0], std::stoi(lat.substr(0, 2)));
    EXPECT_FLOAT_EQ(Float_At(data, 2), std::stof(lat.substr(2)));
    // The altitude row's "x 10" operation multiplies the value by 10.
    EXPECT_FLOAT_EQ(Float_At(data, 6), std::stof(Last(gps, "GGA", 8)) * 10);
    EXPECT_FLOAT_EQ(Float_At(data, 10), std::stof(Last(gps, "RMC", 6)));
    // Only the first two characters of the RMC date field go to byte 14.
    EXPECT_EQ(data[14], std::stoi(Last(gps, "RMC", 8).substr(0, 2)));
    EXPECT_FLOAT_EQ(Float_At(data, 16), std::stof(Last(gps, "VTG", 4)));
    // The indexed GSV rows are checked only against the last GSV sentence whose third field is
    // "2".
    auto second_gsv = [](const std::vector<std::string>& f) { return f.size() > 2 && f[2] == "2"; };
    EXPECT_EQ(data[20], std::stoi(Last(gps, "GSV", 3, second_gsv)));
    // The azimuth fills a whole register, high byte first.
    EXPECT_EQ(data[22] * 256 + data[23], std::stoi(Last(gps, "GSV", 5, second_gsv)));
    EXPECT_FLOAT_EQ(Float_At(data, 30), std::stof(Last(wind, "MWV", 0)));
    // SwapAll on the wind speed row is undone by swaps 1, and Swap16 on the depth row by swaps 2.
    EXPECT_FLOAT_EQ(Float_At(data, 34, 1), std::stof(Last(wind, "MWV", 2)));
    EXPECT_FLOAT_EQ(Float_At(data, 38, 2), std::stof(Last(wind, "DBT", 2)));
    EXPECT_FLOAT_EQ(Float_At(data, 42), std::stof(Last(xdr, "XDR", 5)));
    // The four characters of the transducer ID sit at bytes 46 to 49.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[46]), 4), Last(xdr, "XDR", 7));
    EXPECT_EQ(data[50], 0); // the string is padded with NUL

    // The emulator must end with status 0.
    EXPECT_EQ(device.Stop(), 0);
}

// --monitor makes the emulator print each conversion, which the last check reads. The corrupted
// image is tried twice: through Ethernet_Update, then sent directly.
TEST(DeviceEndToEnd, BadImageIsRefusedAndTheConfigurationStays) {
    Temp_Dir home;
    const auto image = Make_Image({{"MWV", 0, 0}});
    const auto first =
        home.Write("first.bin", {reinterpret_cast<const char*>(image.data()), image.size()});
    Running_Device device(
        {first.string(), "--rs232", "tcp:0", "--port", "0", "--boot-port", "0", "--monitor"});
    const int boot_port =
        std::atoi(device.Wait_For(R"(boot protocol: 127\.0\.0\.1:(\d+))").c_str());
    const int input = std::atoi(device.Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(boot_port, 0) << device.Output();

    // An image of the right size whose checksum is wrong: Ethernet_Update
    // refuses it before sending anything.
    std::string bad(reinterpret_cast<const char*>(image.data()), image.size());
    // Changing bits of byte 20 keeps the size right, so only the checksum can tell.
    bad[20] ^= 0x55;
    home.Write("PROJECTS/Ship1/bin/bank.bin", bad);
    // Configuration only, taken from bin/bank.bin of the configuration folder.
    const Updater_Params params{"127.0.0.1", Update_Option::Configuration, false, home / "MASTER",
                                home / "PROJECTS" / "Ship1"};
    const auto refused = Run_Updater(home, params, boot_port);
    EXPECT_EQ(refused.status, updater::Exit_Bad_Parameters);
    EXPECT_NE(refused.err.find("bank.bin: the image's checksum is wrong"), std::string::npos)
        << refused.err;

    // Sent all the same, by a sender that does not check: the device refuses
    // it, and the reason reaches the sender, and the emulator's console.
    home.Write("PROJECTS/Ship1/bin/bank.bin",
               {reinterpret_cast<const char*>(image.data()), image.size()});
    // The good image goes back on disk so the job loads from it. The bad bytes are put into the
    // first operation afterwards, past the updater's own check.
    updater::Job job = updater::Load_Job(Param_File(home, params, boot_port));
    job.operations.at(0).data.assign(bad.begin(), bad.end());
    const updater::Run_Outcome update = updater::Run_Job(job, {});
    // Exit_Failed rather than Exit_Bad_Parameters, since this time the refusal comes from the
    // device.
    EXPECT_EQ(update.exit_code, updater::Exit_Failed);
    EXPECT_NE(update.summary.find("the device could not store the file (bad checksum)"),
              std::string::npos)
        << update.summary;
    EXPECT_FALSE(device.Wait_For("boot: image refused, the image's checksum is wrong").empty())
        << device.Output();
    // The console shows the refusal twice: for the image with the checksum reason, and for the
    // session with the reason sent back.
    EXPECT_FALSE(
        device
            .Wait_For(
                R"(boot: file of session \d+ refused, the device could not store the file \(bad checksum\))")
            .empty())
        << device.Output();

    // The first configuration still converts.
    const int fd = Connect_Local(input);
    // An MWV sentence on RS232 must still be converted by rule 1 at position 0, which comes from
    // the first image.
    ASSERT_TRUE(Send_All(fd, "$IIMWV,338,R,13.41,N,A*2C\r\n"));
    ::close(fd);
    EXPECT_FALSE(device.Wait_For(R"(rule 1 MWV "[^"]*" @0: 338 )").empty()) << device.Output();
}

// Updates must reach one emulator, not whichever of two the system picks.
TEST(DeviceEndToEnd, SecondEmulatorOnTheSameBootPortIsRefused) {
    Temp_Dir home;
    const auto image = Make_Image({{"MWV", 0, 0}});
    const auto bank =
        home.Write("bank.bin", {reinterpret_cast<const char*>(image.data()), image.size()});
    Running_Device first({bank.string(), "--port", "0", "--boot-port", "0"});
    // The port is kept as text and passed unchanged to the second emulator.
    const std::string boot_port = first.Wait_For(R"(boot protocol: 127\.0\.0\.1:(\d+))");
    ASSERT_FALSE(boot_port.empty()) << first.Output();
    const auto second =
        Run_Program(VANTOREL_DEVICE, {bank.string(), "--port", "0", "--boot-port", boot_port});
    // Binding the same boot port fails, and the second emulator exits with status 1 and the
    // system's error text.
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("Address already in use"), std::string::npos) << second.err;
}

// A flood of session starts with a wrong protection value: the first is
// printed in full, the rest only counted (one line a minute), and the console
// stays readable.
TEST(DeviceEndToEnd, RefusedSessionsAreSummarised) {
    Temp_Dir home;
    const auto image = Make_Image({{"MWV", 0, 0}});
    const auto bank =
        home.Write("bank.bin", {reinterpret_cast<const char*>(image.data()), image.size()});
    Running_Device device({bank.string(), "--port", "0", "--boot-port", "0"});
    const int boot_port =
        std::atoi(device.Wait_For(R"(boot protocol: 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(boot_port, 0) << device.Output();
    // A start message for a 3584-byte image. Only the session number changes between datagrams,
    // and the protection value is one the device refuses.
    boot::Message start;
    start.type = boot::Type::Start;
    start.bank_type = 2;
    start.address = 0x68000;
    start.size = 3584;
    start.protection = 0x1234;
    std::vector<std::uint8_t> datagram;
    // Sessions 1 to 500 all fit the 16-bit session field.
    for (int session = 1; session <= 500; ++session) {
        start.session = static_cast<std::uint16_t>(session);
        boot::Encode(start, datagram);
        Send_Datagram("127.0.0.1", boot_port,
                      {reinterpret_cast<const char*>(datagram.data()), datagram.size()});
    }
    EXPECT_FALSE(device.Wait_For("boot: session 1 refused, wrong protection value").empty())
        << device.Output();
    // The device has answered them all once the counters come after them.
    device.Signal(SIGUSR1);
    // Waiting for the counters line shows that every datagram sent before the signal has been
    // answered.
    EXPECT_FALSE(device.Wait_For("counters: ").empty());
    EXPECT_EQ(device.Stop(), 0);
    const std::string out = device.Output();
    // Counts each " refused, " in the whole console, searching on from one past the last match.
    // Only the first session's refusal may appear in full.
    std::size_t refused = 0;
    for (auto at = out.find(" refused, "); at != std::string::npos;
         at = out.find(" refused, ", at + 1))
        ++refused;
    EXPECT_EQ(refused, 1u) << out;
}

} // namespace
} // namespace vantorel::test
#endif
