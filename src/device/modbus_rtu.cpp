/*
 * Runs a Modbus RTU slave on a serial device through the reactor. On_Event gathers bytes into
 * frame_ and re-arms a silence timer on each read, and when the line stays quiet End_Of_Frame
 * answers the collected frame with the shared Modbus reply code; Flush then writes the reply. The
 * registers hold the data array loaded by Update, followed by diagnostic registers that the
 * diagnostics callback fills just before a read reaches them. A read or write failure goes to
 * Lost, which closes the device and tries Open again on a timer until the device reappears.
 */
#include "modbus_rtu.h"

#include "input_stream.h"
#include "modbus_frame.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vantorel::emu {
namespace {

// The longest RTU frame: address, 253 bytes of PDU, CRC.
constexpr std::size_t Max_Rtu_Frame = 256;
constexpr auto Look_Again = std::chrono::seconds(1);

} // namespace

Modbus_Rtu_Slave::Modbus_Rtu_Slave(const Rtu_Settings& settings, int diagnostic_count,
                                   Modbus_Slave::Diagnostics diagnostics, Reactor& reactor,
                                   std::FILE* info)
    : settings_(settings), diagnostics_(std::move(diagnostics)), reactor_(reactor), info_(info),
      registers_(static_cast<std::size_t>(Register_Count + diagnostic_count)),
      silence_key_(reactor.New_Key()), retry_key_(reactor.New_Key()) {
    // Open returns with fd_ still -1 when the device cannot be opened, and it throws when the line
    // settings cannot be applied.
    Open();
    if (fd_ < 0)
        throw std::runtime_error(Error_Text("Modbus RTU on " + settings_.path));
}

Modbus_Rtu_Slave::~Modbus_Rtu_Slave() {
    // Both timers call back into this object, so they are cancelled before it goes.
    reactor_.Cancel(silence_key_);
    reactor_.Cancel(retry_key_);
    if (fd_ >= 0) {
        reactor_.Unwatch(fd_);
        ::close(fd_);
    }
}

std::string Modbus_Rtu_Slave::Describe() const {
    // Parity 0, 1 and 2 name none, odd and even; any other value is shown as none.
    const char* parity[] = {"none", "odd", "even"};
    const auto& s = settings_.serial;
    return settings_.path + " " + std::to_string(s.baud) + " baud, parity " +
           parity[s.parity >= 0 && s.parity <= 2 ? s.parity : 0] + ", " +
           std::to_string(s.stop_bits) + " stop bits, device ID " +
           std::to_string(settings_.device_id);
}

void Modbus_Rtu_Slave::Open() {
    const int fd = ::open(settings_.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    // The descriptor is closed before the error goes on, so a failed setup keeps no open device.
    try {
        Set_Line(fd, settings_.serial, "Modbus RTU on " + settings_.path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    fd_ = fd;
    reactor_.Watch_Events(fd_, POLLIN, [this](short revents) { On_Event(revents); });
}

void Modbus_Rtu_Slave::Lost(int error) {
    std::fprintf(info_, "Modbus RTU: %s lost (%s), waiting for it to come back\n",
                 settings_.path.c_str(), error ? std::strerror(error) : "hung up");
    std::fflush(info_);
    reactor_.Unwatch(fd_);
    ::close(fd_);
    // With fd_ at -1, On_Event and Flush see no line; a half-collected frame and an unsent reply
    // are dropped with it.
    fd_ = -1;
    frame_.clear();
    out_.clear();
    reactor_.Cancel(silence_key_);
    // The retry lambda takes itself as an argument, so each failed attempt can schedule a copy of
    // itself one Look_Again later under retry_key_, the key the destructor cancels.
    auto retry = [this](auto& self) -> void {
        try {
            // An Open that throws while retrying counts as the device still missing, and the next
            // attempt is scheduled.
            Open();
        } catch (const std::runtime_error&) {
        }
        if (fd_ >= 0) {
            std::fprintf(info_, "Modbus RTU: %s is back\n", settings_.path.c_str());
            std::fflush(info_);
            return;
        }
        reactor_.At(retry_key_, Clock::now() + Look_Again, [this, self] { self(self); });
    };
    reactor_.At(retry_key_, Clock::now() + Look_Again, [retry] { retry(retry); });
}

void Modbus_Rtu_Slave::On_Event(short revents) {
    // A writable line first drains the pending reply; Flush may call Lost and leave fd_ at -1,
    // which the next check catches.
    if (revents & POLLOUT)
        Flush();
    if (fd_ < 0 || !(revents & (POLLIN | POLLHUP | POLLERR)))
        return;
    std::uint8_t buf[512];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    // A read with nothing available or an interrupted read is not a loss, but a read of 0 bytes
    // (hang-up) or any other error is.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0)
        return Lost(n == 0 ? 0 : errno);
    // Bytes beyond Max_Rtu_Frame are dropped and mark the frame overrun, so End_Of_Frame counts it
    // as bad instead of answering it.
    const auto room = Max_Rtu_Frame - std::min(frame_.size(), Max_Rtu_Frame);
    if (static_cast<std::size_t>(n) > room)
        overrun_ = true;
    frame_.insert(frame_.end(), buf, buf + std::min(static_cast<std::size_t>(n), room));
    // The 3.5 characters count from the last byte heard.
    const int bits = 10 + (settings_.serial.parity != 0) + (settings_.serial.stop_bits == 2);
    reactor_.At(silence_key_, Clock::now() + Rtu_Silence(settings_.serial.baud, bits),
                [this] { End_Of_Frame(); });
}

void Modbus_Rtu_Slave::End_Of_Frame() {
    // The frame is moved out and frame_ cleared, so any bytes that arrive later start a new frame.
    const std::vector<std::uint8_t> frame = std::move(frame_);
    frame_.clear();
    if (std::exchange(overrun_, false)) {
        ++counts_.bad_frames;
        return;
    }
    // The PDU lies between the address byte and the two CRC bytes.
    const std::span<const std::uint8_t> pdu = frame.size() >= Rtu_Min_Frame
                                                  ? std::span(frame).subspan(1, frame.size() - 3)
                                                  : std::span<const std::uint8_t>();
    // The diagnostics are filled only for a read addressed to this device that reaches past the
    // data registers.
    if (frame.size() >= Rtu_Min_Frame && frame[0] == settings_.device_id &&
        Pdu_Reads_Input_From(pdu, Register_Count))
        diagnostics_(std::span(registers_).subspan(Register_Count));
    // Holding registers are only the data array; input registers are the data array followed by
    // the diagnostics.
    switch (Append_Rtu_Reply(frame, settings_.device_id,
                             {std::span(registers_).first(Register_Count), std::span(registers_)},
                             out_)) {
    case Rtu_Verdict::Answered:
        ++counts_.answered;
        return Flush();
    case Rtu_Verdict::Broadcast:
        ++counts_.broadcast;
        return;
    case Rtu_Verdict::Other:
        ++counts_.other_device;
        return;
    case Rtu_Verdict::Bad_Crc:
        ++counts_.bad_frames;
        return;
    }
}

void Modbus_Rtu_Slave::Flush() {
    // Writes until the reply is gone or the line takes no more; EAGAIN leaves the rest in out_ for
    // the next POLLOUT.
    while (!out_.empty() && fd_ >= 0) {
        const ssize_t n = ::write(fd_, out_.data(), out_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return Lost(errno);
        if (n <= 0)
            break;
        out_.erase(0, static_cast<std::size_t>(n));
    }
    // POLLOUT is asked for only while a reply is pending, so a writable line does not wake the
    // loop for nothing.
    if (fd_ >= 0)
        reactor_.Set_Events(fd_, out_.empty() ? POLLIN : POLLIN | POLLOUT);
}

void Modbus_Rtu_Slave::Update(const Data_Array& data, std::size_t from, std::size_t count) {
    // Only the data part of registers_ is loaded; the diagnostic registers are left to the
    // diagnostics callback.
    Load_Registers(data, from, count, std::span(registers_).first(Register_Count));
}

} // namespace vantorel::emu
