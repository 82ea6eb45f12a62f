/*
 * Runs the device emulator: the constructor opens everything on one reactor, and Run turns it
 * until a signal stops it. Each serial channel's input feeds lines into a Converter, whose
 * listener On_Value pushes written values into the Modbus TCP and RTU registers, the MQTT
 * publisher and the monitor output. The boot server's Emulator_Store calls Apply_Image with a new
 * image; this replaces the converter and folds its counters into earlier_, so totals survive the
 * swap. The destructor resets the outputs before the inputs and the Modbus slave, and closes the
 * signal descriptor last.
 */
#include "device_program.h"

#include "app/build_constants.h"
#include "convert/mqtt_payload.h"
#include "image/bank_decode.h"
#include "image/memory_map.h"
#include "local_socket.h"
#include "nmea/catalogue.h"
#include "util/int_conv.h"
#include "util/json.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <stdexcept>
#include <sys/signalfd.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

namespace vantorel::emu {
namespace {

constexpr std::array<const char*, 3> Option_Names = {"--rs232", "--rs485-1", "--rs485-2"};

Serial_Settings Serial_Of(const bank::Image& image, int channel) {
    // Baud, parity and stop bits come from the channel's own fields in the image.
    const auto& f = bank::Serial_Fields[static_cast<std::size_t>(channel)];
    return {bank::Get_Field(image.data(), f.baud),
            static_cast<int>(bank::Get_Field(image.data(), f.parity)),
            static_cast<int>(bank::Get_Field(image.data(), f.stop_bits))};
}

std::string Now_Text() {
    return Iso_Time_Text(std::chrono::system_clock::now());
}

// Adds c into to, field by field. It is used to fold a retired converter's counts into earlier_
// and to form the totals.
void Add(Counters& to, const Counters& c) {
    to.seen += c.seen;
    to.matched += c.matched;
    to.unmatched += c.unmatched;
    to.bad_checksum += c.bad_checksum;
    to.too_long += c.too_long;
    to.malformed += c.malformed;
    to.empty_fields += c.empty_fields;
    to.bad_values += c.bad_values;
}

} // namespace

// Under --json, the info messages go to the error stream so that standard output carries only JSON
// lines.
Device_Program::Device_Program(const Device_Options& options, const bank::Image& image,
                               const Device_Outputs& outputs)
    : options_(options), info_(options.json ? err_.File() : out_.File()),
      started_(std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count()) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    // The signals are blocked before the signalfd is made, so they arrive as reads on it instead
    // of taking their default action, which would end the process even on SIGUSR1.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    // A peer that closes makes a write fail with EPIPE instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    signal_fd_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signal_fd_ < 0)
        throw std::runtime_error("signals cannot be received");
    reactor_.Watch(signal_fd_, [this] { On_Signal(); });
    // One key is reserved so that each Feed_Watchdog replaces its earlier timer rather than adding
    // another.
    watchdog_key_ = reactor_.New_Key();

    // The converter must exist before the Modbus slave, whose register callback and On_Value both
    // reach converter_.
    converter_ = Make_Converter(image);
    const int port = options.port
                         ? *options.port
                         : static_cast<int>(bank::Get_Field(image.data(), bank::Modbus_Port));
    modbus_ = std::make_unique<Modbus_Slave>(
        options.listen, port,
        Slave_Limits{options.max_clients, options.max_clients_per_address, options.idle_timeout},
        Diagnostic_Count, [this](std::span<std::uint16_t> registers) { Fill_Registers(registers); },
        reactor_);
    Print_Plan(image);

    const std::uint8_t mask = image[bank::Channel_Mask];
    for (int ch = 0; ch < 3; ++ch) {
        const std::string name(Serial_Channel_Names[ch]);
        // The channel Make_Outputs gave to Modbus RTU is never opened for NMEA, even when a source
        // is named for it.
        if (ch == outputs.rtu_channel) {
            std::fprintf(info_, "%s: serves Modbus RTU, not read for NMEA\n", name.c_str());
            continue;
        }
        if (options.sources[ch].kind == Source::Kind::None) {
            std::fprintf(info_, "%s: no input\n", name.c_str());
            continue;
        }
        // A channel that is not enabled is still opened: its lines are counted, but they match no
        // rule.
        if (!(mask & Channel_Mask_Bit(ch)))
            std::fprintf(info_, "%s: not enabled in the image, its lines match no rule\n",
                         name.c_str());
        Input_Status& status = input_status_[static_cast<std::size_t>(ch)];
        // A tcp-client source starts as Lost until its first connect reports Up through the state
        // callback below. Every other source starts as Up.
        status.state = options.sources[ch].kind == Source::Kind::Tcp_Client ? Input_State::Lost
                                                                            : Input_State::Up;
        status.since = started_;
        // status refers into the member array input_status_, which lives as long as the program,
        // so the callbacks may hold it by reference.
        Line_Sink sink{[this, ch, &status](std::string_view line) {
                           ++status.lines;
                           converter_->Convert(ch, line);
                       },
                       [this] { converter_->Count_Too_Long(); },
                       [this](std::uint64_t count) { datagrams_dropped_ += count; }};
        try {
            inputs_[ch] =
                Open_Input(options.sources[ch], Serial_Of(image, ch), {options.speed, options.fast},
                           {reactor_, std::move(sink), info_, name, options.idle_timeout,
                            [&status](Input_State s) {
                                status.state = s;
                                status.since =
                                    std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
                            }});
        } catch (const std::runtime_error& e) {
            // The option name is prefixed to the message, e.g. "--rs485-1: ...".
            throw std::runtime_error(std::string(Option_Names[ch]) + ": " + e.what());
        }
        std::fprintf(info_, "%s: %s\n", name.c_str(), inputs_[ch]->Describe().c_str());
        status.source = inputs_[ch]->Describe();
    }
    Open_Outputs(outputs);
    // A Boot_Protection that is not a number gives 0.
    const auto protection = static_cast<std::uint32_t>(Str_To_Int_Def(build::Boot_Protection, 0));
    store_ = std::make_unique<Emulator_Store>(
        protection, [this](const bank::Image& image) { Apply_Image(image); }, info_);
    boot_ = std::make_unique<Boot_Server>(options.boot_port.value_or(bank::Boot_Port), reactor_,
                                          *store_, info_);
    std::fprintf(info_, "boot protocol: 127.0.0.1:%d\n", boot_->Port());
    std::fprintf(info_, "Modbus TCP: %s:%d\n", Address_Text(options.listen).c_str(),
                 modbus_->Port());
    Open_Http(outputs);
    std::fflush(info_);
    // Everything is bound: a service manager may start what depends on us.
    sd_notify(0, "READY=1");
    // The watchdog is fed at half the interval systemd sets: a WATCHDOG_USEC of 10 s gives a feed
    // every 5 s.
    std::uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0)
        Feed_Watchdog(std::chrono::microseconds(usec / 2));
}

Device_Program::~Device_Program() {
    // The order is fixed: publish_ goes before mqtt_, because its callback publishes through
    // mqtt_. The signal descriptor the reactor watches is closed only after everything else is
    // gone.
    http_.reset();
    publish_.reset();
    mqtt_.reset();
    rtu_.reset();
    boot_.reset();
    for (auto& input : inputs_)
        input.reset();
    modbus_.reset();
    if (signal_fd_ >= 0)
        ::close(signal_fd_);
}

void Device_Program::Open_Outputs(const Device_Outputs& outputs) {
    if (outputs.rtu) {
        rtu_ = std::make_unique<Modbus_Rtu_Slave>(
            *outputs.rtu, Diagnostic_Count,
            [this](std::span<std::uint16_t> registers) { Fill_Registers(registers); }, reactor_,
            info_);
        // The whole data array is copied in at once, so the RTU slave answers with current values
        // before any value changes.
        rtu_->Update(converter_->Data(), 0, Data_Size);
        std::fprintf(info_, "Modbus RTU: %s\n", rtu_->Describe().c_str());
    }
    if (!outputs.mqtt)
        return;
    mqtt_ = std::make_unique<Mqtt_Link>(*outputs.mqtt, reactor_, info_);
    // The publisher sends through mqtt_ and reads converter_->Data() on each call, so after
    // Apply_Image it sees the new converter's array.
    publish_ = std::make_unique<Mqtt_Output>(
        outputs.publish,
        [this](const Publish_Rule& rule, std::string payload) {
            mqtt_->Publish(rule.topic, std::move(payload), rule.qos, rule.retained);
        },
        [this]() -> const Data_Array& { return converter_->Data(); }, reactor_);
    std::fprintf(info_, "MQTT: %s; %zu topics\n", mqtt_->Describe().c_str(), publish_->Rules());
}

void Device_Program::Fill_Registers(std::span<std::uint16_t> registers) {
    // The diagnostics are rebuilt on each register request. Without an MQTT link, its fields stay
    // at their default values.
    Mqtt_Diagnostics mqtt;
    if (mqtt_) {
        const Mqtt_Counts& c = mqtt_->Counts();
        mqtt = {c.connected, c.published, c.dropped, c.reconnections};
    }
    Fill_Diagnostics({Total_Counts(), datagrams_dropped_, written_, mqtt, Output_Dropped()},
                     Clock::now(), registers);
}

std::unique_ptr<Converter> Device_Program::Make_Converter(const bank::Image& image) {
    auto c = std::make_unique<Converter>(image);
    // Every converter gets the same listener, so a converter from Apply_Image reports through
    // On_Value as well.
    c->Set_Listener([this](const Value_Event& e) { On_Value(e); });
    return c;
}

void Device_Program::Apply_Image(const bank::Image& image) {
    // The old counts are kept before the converter is replaced; Total_Counts later adds earlier_
    // to the new converter's counts.
    Add(earlier_, converter_->Counts());
    converter_ = Make_Converter(image);
    // Every slot is marked as never written, so On_Value treats each next value as a first value.
    written_.fill(std::nullopt);
    // The folder's rule names and map are no longer those running.
    mnemonics_.clear();
    register_map_.reset();
    // The new converter's whole array replaces the registers, so masters stop seeing values the
    // old image wrote.
    modbus_->Update(converter_->Data(), 0, Data_Size);
    if (rtu_)
        rtu_->Update(converter_->Data(), 0, Data_Size);
    if (publish_)
        publish_->Cleared();
    std::fprintf(info_, "new configuration applied, the data array cleared; the counters keep "
                        "running\n");
    // This runs after the swap because Print_Plan lists the new converter's inactive slots.
    Print_Plan(image);
    std::fflush(info_);
}

void Device_Program::Print_Plan(const bank::Image& image) const {
    const auto decoded = bank::Decode_Bank(image.data());
    const std::uint8_t mask = image[bank::Channel_Mask];
    for (int ch = 0; ch < 3; ++ch) {
        const Serial_Settings s = Serial_Of(image, ch);
        const char* parity[] = {"none", "odd", "even"};
        if (mask & Channel_Mask_Bit(ch))
            std::fprintf(info_, "channel %s: %u baud, parity %s, %d stop bits\n",
                         std::string(Serial_Channel_Names[ch]).c_str(), s.baud,
                         parity[s.parity >= 0 && s.parity <= 2 ? s.parity : 0], s.stop_bits);
        else
            std::fprintf(info_, "channel %s: not enabled\n",
                         std::string(Serial_Channel_Names[ch]).c_str());
    }
    for (std::size_t k = 0; k < decoded.rules.size(); ++k)
        std::fprintf(info_, "slot %zu: %s\n", k, bank::Rule_Text(decoded.rules[k]).c_str());
    // These are slots the converter does not convert, listed after the decoded rules.
    for (const int slot : converter_->Inactive())
        std::fprintf(info_, "slot %d: not converted (outside the catalogue or the data array)\n",
                     slot);
    std::fprintf(info_, "Modbus TCP port in the image: %u\n",
                 bank::Get_Field(image.data(), bank::Modbus_Port));
}

Counters Device_Program::Total_Counts() const {
    // earlier_ holds the counts of every converter replaced so far.
    Counters total = earlier_;
    Add(total, converter_->Counts());
    return total;
}

void Device_Program::Print_Counters() const {
    const Counters c = Total_Counts();
    std::fprintf(
        info_,
        "counters: seen %llu, matched %llu, unmatched %llu, bad checksum %llu, too long "
        "%llu, malformed %llu, empty fields %llu, bad values %llu, datagrams dropped %llu, "
        "output lines dropped %llu\n",
        static_cast<unsigned long long>(c.seen), static_cast<unsigned long long>(c.matched),
        static_cast<unsigned long long>(c.unmatched),
        static_cast<unsigned long long>(c.bad_checksum),
        static_cast<unsigned long long>(c.too_long), static_cast<unsigned long long>(c.malformed),
        static_cast<unsigned long long>(c.empty_fields),
        static_cast<unsigned long long>(c.bad_values),
        static_cast<unsigned long long>(datagrams_dropped_),
        static_cast<unsigned long long>(Output_Dropped()));
    const Slave_Counts& m = modbus_->Counts();
    std::fprintf(
        info_,
        "modbus: masters %zu, accepted %llu, refused %llu, evicted %llu, closed idle %llu, "
        "dropped unread %llu, bad frames %llu\n",
        modbus_->Clients(), static_cast<unsigned long long>(m.accepted),
        static_cast<unsigned long long>(m.refused), static_cast<unsigned long long>(m.evicted),
        static_cast<unsigned long long>(m.idle_closed), static_cast<unsigned long long>(m.stalled),
        static_cast<unsigned long long>(m.bad_frames));
    if (rtu_) {
        const Rtu_Counts& r = rtu_->Counts();
        std::fprintf(info_,
                     "modbus rtu: answered %llu, broadcast %llu, other devices %llu, bad frames "
                     "%llu\n",
                     static_cast<unsigned long long>(r.answered),
                     static_cast<unsigned long long>(r.broadcast),
                     static_cast<unsigned long long>(r.other_device),
                     static_cast<unsigned long long>(r.bad_frames));
    }
    if (mqtt_) {
        const Mqtt_Counts& q = mqtt_->Counts();
        std::fprintf(info_,
                     "mqtt: connected %s, published %llu, dropped %llu, reconnections %llu, "
                     "waiting %zu\n",
                     q.connected ? "yes" : "no", static_cast<unsigned long long>(q.published),
                     static_cast<unsigned long long>(q.dropped),
                     static_cast<unsigned long long>(q.reconnections), mqtt_->Waiting());
    }
    std::fflush(info_);
}

void Device_Program::On_Signal() {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the loop drains every pending signal in one wake-up and
    // stops when a read comes back short. SIGUSR1 prints the counters; SIGINT and SIGTERM stop the
    // reactor, and Run continues after it returns.
    while (::read(signal_fd_, &info, sizeof info) == sizeof info) {
        if (info.ssi_signo == SIGUSR1)
            Print_Counters();
        else
            reactor_.Stop();
    }
}

void Device_Program::Feed_Watchdog(Clock::duration period) {
    sd_notify(0, "WATCHDOG=1");
    // It reschedules itself under the same key, so exactly one feed is pending at a time.
    reactor_.At(watchdog_key_, Clock::now() + period, [this, period] { Feed_Watchdog(period); });
}

void Device_Program::On_Value(const Value_Event& e) {
    // The slot indexes written_, which holds the time of the last write to that slot, or nothing
    // if it was never written.
    auto& written = written_[static_cast<std::size_t>(e.rule.slot)];
    // A first value shows even when it equals the cleared bytes.
    const bool first = !written;
    written = Clock::now();
    const auto position = static_cast<std::size_t>(e.rule.position);
    const auto size = static_cast<std::size_t>(e.rule.format.size);
    // Only a changed value is copied into the registers. The copy covers just the rule's own
    // position and size.
    if (e.changed) {
        modbus_->Update(converter_->Data(), position, size);
        if (rtu_)
            rtu_->Update(converter_->Data(), position, size);
    }
    // A first value is published even when it equals the cleared bytes, so subscribers get every
    // rule once.
    if (publish_ && (e.changed || first))
        publish_->Written(position, size);
    // Monitor or JSON lines appear only for a changed or first value, and only when one of those
    // options is on.
    if (!(e.changed || first) || (!options_.monitor && !options_.json))
        return;
    const std::string value = e.Value_Text();
    if (options_.json) {
        const bool number = e.is_number;
        // Rules are numbered from 1 here, as slot + 1. A numeric value is printed bare, and any
        // other value as a JSON string.
        std::fprintf(out_.File(),
                     "{\"rule\":%d,\"sentence\":%s,\"field\":%s,\"position\":%d,\"raw\":%s,"
                     "\"value\":%s,\"time\":\"%s\"}\n",
                     e.rule.slot + 1, Json_String(e.rule.sentence_id).c_str(),
                     Json_String(e.rule.field_text).c_str(), e.rule.position,
                     Json_String(e.raw).c_str(),
                     number ? value.c_str() : Json_String(value).c_str(), Now_Text().c_str());
    } else {
        std::fprintf(out_.File(), "%s rule %d %s \"%s\" @%d: %s (raw \"%.*s\")\n",
                     Now_Text().c_str(), e.rule.slot + 1, e.rule.sentence_id.c_str(),
                     e.rule.field_text.c_str(), e.rule.position, value.c_str(),
                     static_cast<int>(e.raw.size()), e.raw.data());
    }
}

void Device_Program::Run() {
    // This returns only after On_Signal calls Stop.
    reactor_.Run();
    sd_notify(0, "STOPPING=1");
    Print_Counters();
    // A reader that does not keep up must not hold the exit either.
    const auto deadline = Clock::now() + std::chrono::milliseconds(20);
    out_.Flush(deadline);
    err_.Flush(deadline);
}

} // namespace vantorel::emu
