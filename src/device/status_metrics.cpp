/*
 * Renders a Device_Status as metrics text. For each metric family, the Writer appends a HELP line
 * and a TYPE line, then its samples, with every name prefixed. Labels such as result or action
 * split one counter by outcome. The RTU and MQTT families appear only while those outputs exist.
 * Inputs with no input and rules never written get no samples, so their families may hold only
 * HELP and TYPE. rule_stale, however, has a sample for every rule.
 */
#include "status_render.h"

#include <cstdio>

namespace vantorel::emu {

namespace {

// A label value with the three characters the format escapes.
std::string Label(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        if (ch == '\\')
            out += "\\\\";
        else if (ch == '"')
            out += "\\\"";
        else if (ch == '\n')
            out += "\\n";
        else
            out += ch;
    }
    return out;
}

std::string Float(double v) {
    char buf[64];
    // Up to ten significant digits and no trailing zeros: 1.5 gives "1.5", and 0.25 gives "0.25".
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

class Writer {
public:
    // A metric's HELP and TYPE lines, once before its samples.
    void Family(std::string_view name, std::string_view type, std::string_view help) {
        out_ += "# HELP vantorel_" + std::string(name) + " " + std::string(help) +
                "\n# TYPE vantorel_" + std::string(name) + " " + std::string(type) + "\n";
    }
    // Labels arrive already formatted as key="value" pairs; an empty string gives the bare name.
    void Sample(std::string_view name, std::string_view labels, const std::string& value) {
        out_ += "vantorel_" + std::string(name) +
                (labels.empty() ? "" : "{" + std::string(labels) + "}") + " " + value + "\n";
    }
    void Sample(std::string_view name, std::string_view labels, std::uint64_t value) {
        Sample(name, labels, std::to_string(value));
    }
    // Callable only on an rvalue, so taking the text moves the buffer out instead of copying it.
    std::string Text() && { return std::move(out_); }

private:
    std::string out_;
};

std::string Rule_Labels(const Rule_Status& r) {
    // The rule number matches the JSON's rule field. Every label value is escaped, since channel,
    // sentence and mnemonic come from configuration.
    return "rule=\"" + std::to_string(r.slot + 1) + "\",channel=\"" + Label(r.channel) +
           "\",sentence=\"" + Label(r.sentence) + "\",mnemonic=\"" + Label(r.mnemonic) + "\"";
}

} // namespace

std::string Status_Metrics(const Device_Status& s) {
    Writer w;
    w.Family("uptime_seconds", "gauge", "Seconds since the converter started.");
    w.Sample("uptime_seconds", "", static_cast<std::uint64_t>(s.uptime_s));

    const Counters& c = s.counters;
    // The seen count is not exported here; only the per-outcome counts are.
    w.Family("lines_total", "counter", "Lines read from the inputs, by what became of them.");
    const std::pair<const char*, std::uint64_t> results[] = {{"matched", c.matched},
                                                             {"unmatched", c.unmatched},
                                                             {"bad_checksum", c.bad_checksum},
                                                             {"too_long", c.too_long},
                                                             {"malformed", c.malformed}};
    for (const auto& [result, count] : results)
        w.Sample("lines_total", "result=\"" + std::string(result) + "\"", count);
    // Empty fields and bad values are counted per rule field, not per line, so they stand apart
    // from lines_total.
    w.Family("empty_fields_total", "counter", "Rule fields that were empty; the old value kept.");
    w.Sample("empty_fields_total", "", c.empty_fields);
    w.Family("bad_values_total", "counter", "Rule fields that did not read as their kind.");
    w.Sample("bad_values_total", "", c.bad_values);
    w.Family("datagrams_dropped_total", "counter", "UDP datagrams the kernel dropped.");
    w.Sample("datagrams_dropped_total", "", s.datagrams_dropped);

    w.Family("input_lines_total", "counter", "Lines read, by input.");
    // An input that is none gets no sample here or in input_up.
    for (const Input_Status& i : s.inputs)
        if (i.state != Input_State::None)
            w.Sample("input_lines_total", "input=\"" + Label(i.channel) + "\"", i.lines);
    w.Family("input_up", "gauge", "1 while the input is there, 0 while it is lost.");
    for (const Input_Status& i : s.inputs)
        if (i.state != Input_State::None)
            w.Sample("input_up", "input=\"" + Label(i.channel) + "\"",
                     std::uint64_t{i.state != Input_State::Lost});

    w.Family("rule_age_seconds", "gauge", "Seconds since the rule last wrote its value.");
    // The age is written only for rules that have a value; a rule never written appears only in
    // rule_stale, as 1.
    for (const Rule_Status& r : s.rules)
        if (r.age_ms)
            w.Sample("rule_age_seconds", Rule_Labels(r),
                     Float(static_cast<double>(*r.age_ms) / 1000));
    w.Family("rule_stale", "gauge",
             "1 when the rule has no value or one older than the threshold.");
    for (const Rule_Status& r : s.rules)
        w.Sample("rule_stale", Rule_Labels(r), std::uint64_t{r.stale});

    const Slave_Counts& m = s.modbus.counts;
    w.Family("modbus_masters", "gauge", "Modbus TCP masters connected now.");
    w.Sample("modbus_masters", "", s.modbus.masters);
    w.Family("modbus_connections_total", "counter",
             "What the Modbus TCP slave did about connections.");
    const std::pair<const char*, std::uint64_t> actions[] = {
        {"accepted", m.accepted},       {"refused", m.refused},        {"evicted", m.evicted},
        {"closed_idle", m.idle_closed}, {"dropped_unread", m.stalled}, {"bad_frame", m.bad_frames}};
    for (const auto& [action, count] : actions)
        w.Sample("modbus_connections_total", "action=\"" + std::string(action) + "\"", count);

    w.Family("http_event_streams", "gauge", "Status pages kept up to date now.");
    w.Sample("http_event_streams", "", s.event_streams);

    // These families vanish when RTU is off, instead of reading 0.
    if (s.rtu) {
        const Rtu_Counts& r = s.rtu->counts;
        w.Family("modbus_rtu_frames_total", "counter",
                 "Modbus RTU frames, by what became of them.");
        const std::pair<const char*, std::uint64_t> frames[] = {{"answered", r.answered},
                                                                {"broadcast", r.broadcast},
                                                                {"other_device", r.other_device},
                                                                {"bad", r.bad_frames}};
        for (const auto& [result, count] : frames)
            w.Sample("modbus_rtu_frames_total", "result=\"" + std::string(result) + "\"", count);
    }
    if (s.mqtt) {
        const Mqtt_Status& q = *s.mqtt;
        w.Family("mqtt_connected", "gauge", "1 while the MQTT broker is connected.");
        w.Sample("mqtt_connected", "", std::uint64_t{q.connected});
        w.Family("mqtt_messages_total", "counter", "MQTT messages published or dropped.");
        w.Sample("mqtt_messages_total", "result=\"published\"", q.published);
        w.Sample("mqtt_messages_total", "result=\"dropped\"", q.dropped);
        w.Family("mqtt_reconnections_total", "counter", "Connections to the broker after a loss.");
        w.Sample("mqtt_reconnections_total", "", q.reconnections);
        w.Family("mqtt_waiting_messages", "gauge", "MQTT messages waiting for the broker.");
        w.Sample("mqtt_waiting_messages", "", q.waiting);
    }
    return std::move(w).Text();
}

} // namespace vantorel::emu
