// The converter's status for the page, its JSON and metrics: a snapshot the
// loop takes when a reader asks, from what the program already keeps.
#include "app/build_constants.h"
#include "convert/plc_map.h"
#include "device_config.h"
#include "device_program.h"
#include "local_socket.h"
#include "nmea/catalogue.h"
#include "status_render.h"

#include <filesystem>

namespace vantorel::emu {

namespace {

// Sample_Lines keeps Rate_Window + 1 counts per channel, because 6 counts taken a second apart
// span 5 one-second intervals.
constexpr std::size_t Rate_Window = 5; // seconds the lines per second are averaged over

// Status subtracts started_ from this wall-clock count, so a step of the system clock moves the
// reported uptime too.
std::int64_t Unix_Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The value in the field's own units: the post operation undone, as the
// register map's scale says.
std::string User_Value(const Rule& r, const Data_Array& data) {
    // The read is clamped to the end of the data array. For example, position Data_Size - 2 with a
    // size of 4 decodes only 2 bytes. A position must not pass Data_Size.
    const auto size = std::min<std::size_t>(static_cast<std::size_t>(r.format.size),
                                            Data_Size - static_cast<std::size_t>(r.position));
    const Value v = Decode(std::span(data).subspan(static_cast<std::size_t>(r.position), size),
                           r.format, r.swaps);
    // A text field is returned as decoded; only numbers are scaled.
    if (const auto* text = std::get_if<std::string>(&v))
        return *text;
    // A line holding only the rule's post operation and format is built just to ask it for the
    // scale to apply.
    Register_Line line;
    line.post_op = r.post_op;
    line.format = r.format;
    // A float read back carries no more than its seven digits.
    return Number_Text(std::get<double>(v) * line.Scale(),
                       r.format.kind == Value_Kind::Float ? 7 : 9);
}

} // namespace

// This must run before Status is first asked, even when HTTP is off. It fills name_, mnemonics_
// and the register map that Status reads. The handlers below call back into this object through
// this.
void Device_Program::Open_Http(const Device_Outputs& outputs) {
    // Without a folder, the name is the bank path's last part, e.g. "/data/ship.bank" gives
    // "ship.bank".
    name_ = outputs.folder ? outputs.folder->name
                           : std::filesystem::path(options_.bank).filename().string();
    if (outputs.folder) {
        mnemonics_ = outputs.folder->mnemonics;
        register_map_.emplace(outputs.folder->registers_html, outputs.folder->registers_csv);
    }
    if (!options_.http)
        return;
    // Each request builds a fresh snapshot. The fourth getter hands out the register map as HTML
    // or CSV, or nullopt when no folder supplied one.
    Http_Content content{[this] { return Status_Page(Status()); },
                         [this] { return Status_Json(Status()); },
                         [this] { return Status_Metrics(Status()); },
                         [this](bool csv) -> std::optional<std::string> {
                             if (!register_map_)
                                 return std::nullopt;
                             return csv ? register_map_->second : register_map_->first;
                         }};
    http_ = std::make_unique<Http_Server>(*options_.http, std::move(content), reactor_);
    const std::string where =
        Address_Text(options_.http->address) + ":" + std::to_string(http_->Port());
    std::fprintf(info_, "status page: http://%s/\n", where.c_str());
    if (ntohl(options_.http->address.s_addr) >> 24 != 127)
        std::fprintf(info_,
                     "status page: anyone on the network of %s can read it (no "
                     "password, no encryption)\n",
                     Address_Text(options_.http->address).c_str());
    // A key of its own, so that rescheduling replaces only this timer.
    sample_key_ = reactor_.New_Key();
    // This takes a first sample now; from then on each call schedules the next one a second later
    // for the program's whole life.
    Sample_Lines();
}

// The average is (newest - oldest) / intervals. For example, counts 100, 110, ..., 150 over 6
// samples give (150 - 100) / 5 = 10 lines per second.
void Device_Program::Sample_Lines() {
    for (std::size_t ch = 0; ch < 3; ++ch) {
        auto& samples = line_samples_[ch];
        samples.push_back(input_status_[ch].lines);
        if (samples.size() > Rate_Window + 1)
            samples.pop_front();
    }
    reactor_.At(sample_key_, Clock::now() + std::chrono::seconds(1), [this] { Sample_Lines(); });
}

// This builds a snapshot by copying and deriving from state the program keeps; it changes nothing,
// so each reader may call it as often as it likes.
Device_Status Device_Program::Status() const {
    Device_Status s;
    s.name = name_;
    s.version = std::string(build::SW_Version);
    s.started = started_;
    s.uptime_s = Unix_Now() - started_;
    s.stale_after_s = options_.stale;
    s.modbus = {Address_Text(options_.listen) + ":" + std::to_string(modbus_->Port()),
                modbus_->Clients(), modbus_->Counts()};
    if (rtu_)
        s.rtu = Rtu_Status{rtu_->Describe(), rtu_->Counts()};
    if (mqtt_) {
        const Mqtt_Counts& q = mqtt_->Counts();
        s.mqtt = Mqtt_Status{mqtt_->Describe(), q.connected,     q.published,
                             q.dropped,         q.reconnections, mqtt_->Waiting()};
    }
    for (std::size_t ch = 0; ch < 3; ++ch) {
        Input_Status& i = s.inputs[ch];
        i = input_status_[ch];
        i.channel = std::string(Serial_Channel_Names[ch]);
        // A channel with no input shows None, whatever state was copied for it.
        if (!inputs_[ch])
            i.state = Input_State::None;
        const auto& samples = line_samples_[ch];
        // With fewer than two samples, the rate stays as copied from input_status_.
        if (samples.size() > 1)
            i.lines_per_second = static_cast<double>(samples.back() - samples.front()) /
                                 static_cast<double>(samples.size() - 1);
    }
    const auto now = Clock::now();
    for (const Rule& r : converter_->Rules()) {
        Rule_Status rs;
        rs.slot = r.slot;
        rs.channel = std::string(Serial_Channel_Names[static_cast<std::size_t>(r.channel)]);
        rs.sentence = r.sentence_id;
        rs.field = r.field_text;
        const auto slot = static_cast<std::size_t>(r.slot);
        rs.mnemonic = slot < mnemonics_.size() ? mnemonics_[slot] : "";
        rs.position = r.position;
        // Each register holds two bytes. For example, position 5 with size 4 covers bytes 5..8, so
        // registers 5/2 = 2 to 8/2 = 4.
        rs.first_register = r.position / 2;
        rs.last_register = (r.position + r.format.size - 1) / 2;
        // The age and value are set only once the slot has been written; until then both stay
        // empty.
        if (const auto& written = written_[slot]) {
            rs.age_ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - *written).count();
            rs.value = User_Value(r, converter_->Data());
        }
        // A rule is stale when never written or older than the threshold. With stale = 2.5, 2500
        // ms is still fresh and 2501 ms is stale.
        rs.stale = !rs.age_ms || static_cast<double>(*rs.age_ms) > options_.stale * 1000;
        s.rules.push_back(std::move(rs));
    }
    s.counters = Total_Counts();
    s.datagrams_dropped = datagrams_dropped_;
    // No HTTP server means no streams.
    s.event_streams = http_ ? http_->Streams() : 0;
    s.register_map = register_map_.has_value();
    return s;
}

} // namespace vantorel::emu
