/*
 * Renders a Device_Status as the JSON document, by string concatenation. Each output, input and
 * rule has a helper that returns one object. Strings go through Json_String, counts are written as
 * decimal text, and an output that is off becomes null. Utc_Text and State_Name are shared with
 * the status page, so both views write times and states the same way.
 */
#include "status_render.h"
#include "util/json.h"

#include <cstdio>
#include <ctime>

namespace vantorel::emu {

namespace {

std::string Number(std::uint64_t n) {
    return std::to_string(n);
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    // One example: Fixed(12.0, 1) gives "12.0".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Tcp_Json(const Tcp_Status& t) {
    const Slave_Counts& c = t.counts;
    // The JSON keys closed_idle and dropped_unread come from the fields idle_closed and stalled.
    // The page's live cells use these same keys as paths, so renaming a key here means renaming it
    // there too.
    return "{\"address\":" + Json_String(t.address) + ",\"masters\":" + Number(t.masters) +
           ",\"accepted\":" + Number(c.accepted) + ",\"refused\":" + Number(c.refused) +
           ",\"evicted\":" + Number(c.evicted) + ",\"closed_idle\":" + Number(c.idle_closed) +
           ",\"dropped_unread\":" + Number(c.stalled) + ",\"bad_frames\":" + Number(c.bad_frames) +
           "}";
}

std::string Rtu_Json(const std::optional<Rtu_Status>& r) {
    if (!r)
        return "null";
    const Rtu_Counts& c = r->counts;
    return "{\"line\":" + Json_String(r->line) + ",\"answered\":" + Number(c.answered) +
           ",\"broadcast\":" + Number(c.broadcast) +
           ",\"other_devices\":" + Number(c.other_device) +
           ",\"bad_frames\":" + Number(c.bad_frames) + "}";
}

std::string Mqtt_Json(const std::optional<Mqtt_Status>& m) {
    if (!m)
        return "null";
    return "{\"broker\":" + Json_String(m->broker) +
           ",\"connected\":" + (m->connected ? "true" : "false") +
           ",\"published\":" + Number(m->published) + ",\"dropped\":" + Number(m->dropped) +
           ",\"reconnections\":" + Number(m->reconnections) + ",\"waiting\":" + Number(m->waiting) +
           "}";
}

std::string Input_Json(const Input_Status& i) {
    return "{\"channel\":" + Json_String(i.channel) + ",\"source\":" + Json_String(i.source) +
           ",\"state\":" + Json_String(State_Name(i.state)) + ",\"since\":" +
           (i.state == Input_State::None ? "null" : "\"" + Utc_Text(i.since) + "\"") +
           ",\"lines_per_second\":" + Fixed(i.lines_per_second, 1) +
           ",\"lines\":" + Number(i.lines) + "}";
}

std::string Rule_Json(const Rule_Status& r) {
    // Rules are numbered from 1 (slot + 1). The page's row ids use the same number, and the script
    // finds each row by it.
    return "{\"rule\":" + std::to_string(r.slot + 1) + ",\"channel\":" + Json_String(r.channel) +
           ",\"sentence\":" + Json_String(r.sentence) + ",\"field\":" + Json_String(r.field) +
           ",\"mnemonic\":" + Json_String(r.mnemonic) +
           ",\"position\":" + std::to_string(r.position) + ",\"registers\":[" +
           std::to_string(r.first_register) + "," + std::to_string(r.last_register) +
           "],\"value\":" + (r.age_ms ? Json_String(r.value) : "null") +
           ",\"age_s\":" + (r.age_ms ? Fixed(static_cast<double>(*r.age_ms) / 1000, 1) : "null") +
           ",\"stale\":" + (r.stale ? "true" : "false") + "}";
}

} // namespace

std::string Utc_Text(std::int64_t unix_seconds) {
    const auto t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string_view State_Name(Input_State state) {
    switch (state) {
    case Input_State::Up:
        return "up";
    case Input_State::Lost:
        return "lost";
    case Input_State::Done:
        return "replayed";
    // None leaves the switch, as does any value outside the enum, and gets "no input".
    case Input_State::None:
        break;
    }
    return "no input";
}

std::string Status_Json(const Device_Status& s) {
    const Counters& c = s.counters;
    std::string out =
        "{\"name\":" + Json_String(s.name) + ",\"version\":" + Json_String(s.version) +
        ",\"started\":\"" + Utc_Text(s.started) + "\",\"uptime_s\":" + std::to_string(s.uptime_s) +
        ",\"stale_after_s\":" + Fixed(s.stale_after_s, 1) +
        ",\"outputs\":{\"modbus_tcp\":" + Tcp_Json(s.modbus) +
        ",\"modbus_rtu\":" + Rtu_Json(s.rtu) + ",\"mqtt\":" + Mqtt_Json(s.mqtt) + "},\"inputs\":[";
    // A comma goes before every element but the first.
    for (std::size_t i = 0; i < s.inputs.size(); ++i)
        out += (i ? "," : "") + Input_Json(s.inputs[i]);
    out += "],\"rules\":[";
    for (std::size_t i = 0; i < s.rules.size(); ++i)
        out += (i ? "," : "") + Rule_Json(s.rules[i]);
    out += "],\"counters\":{\"seen\":" + Number(c.seen) + ",\"matched\":" + Number(c.matched) +
           ",\"unmatched\":" + Number(c.unmatched) + ",\"bad_checksum\":" + Number(c.bad_checksum) +
           ",\"too_long\":" + Number(c.too_long) + ",\"malformed\":" + Number(c.malformed) +
           ",\"empty_fields\":" + Number(c.empty_fields) +
           ",\"bad_values\":" + Number(c.bad_values) +
           ",\"datagrams_dropped\":" + Number(s.datagrams_dropped) +
           "},\"event_streams\":" + Number(s.event_streams) + "}";
    return out;
}

} // namespace vantorel::emu
