// The status page: rendered complete by the server, so that it reads the
// same without its script, which only keeps it up to date from the event
// stream. Style and script are separate assets: the page allows nothing
// inline.
#include "status_render.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace vantorel::emu {

namespace {

// Escapes the five characters that are special in HTML. Every text from configuration or input
// passes through here, both as element text and inside quoted attributes, which is why the single
// and double quotes are covered.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// An example: 90061 s gives 90061 / 86400 = 1 day, 90061 / 3600 % 24 = 1 hour, and 1 minute and 1
// second, so "1 d 01:01:01". The script's uptime format builds the same text, so a live update
// changes only the digits.
std::string Uptime_Text(std::int64_t s) {
    char buf[64];
    const auto days = s / 86400;
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600 % 24),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return days ? std::to_string(days) + " d " + buf : std::string(buf);
}

// Gives the same text the script's rule function writes for the age.
std::string Age_Text(const Rule_Status& r) {
    if (!r.age_ms)
        return "no value yet";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(*r.age_ms) / 1000);
    return buf;
}

// One decimal, as in the JSON and in the script's rate format, so a live update keeps the same
// width.
std::string Rate_Text(double rate) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", rate);
    return buf;
}

// A cell the script keeps up to date: key is its path in the JSON.
std::string Live(std::string_view key, const std::string& text, std::string_view format = {}) {
    // data-f names an entry in the script's formats table (uptime, rate, time, conn); without one,
    // the script writes String(v). The key is inserted unescaped, and callers pass only fixed
    // paths.
    return "<span data-k=\"" + std::string(key) + "\"" +
           (format.empty() ? "" : " data-f=\"" + std::string(format) + "\"") + ">" + Escaped(text) +
           "</span>";
}

// The header is inserted unescaped: callers pass fixed text, or keys with underscores made spaces.
std::string Row(std::string_view header, const std::string& cell) {
    return "<tr><th scope=\"row\">" + std::string(header) + "</th><td>" + cell + "</td></tr>\n";
}

// Only the masters count and the MQTT state and counts update live; the addresses and the RTU line
// stay as rendered until a reload.
std::string Outputs(const Device_Status& s) {
    std::string out = "<section aria-labelledby=\"h-out\"><h2 id=\"h-out\">Outputs</h2>\n"
                      "<table class=\"kv\"><tbody>\n";
    out +=
        Row("Modbus TCP", Escaped(s.modbus.address) + ", masters connected: " +
                              Live("outputs.modbus_tcp.masters", std::to_string(s.modbus.masters)));
    out += Row("Modbus RTU", s.rtu ? Escaped(s.rtu->line) : "off");
    if (s.mqtt)
        out += Row("MQTT", Escaped(s.mqtt->broker) + "<br>" +
                               Live("outputs.mqtt.connected",
                                    s.mqtt->connected ? "connected" : "not connected", "conn") +
                               ", published " +
                               Live("outputs.mqtt.published", std::to_string(s.mqtt->published)) +
                               ", dropped " +
                               Live("outputs.mqtt.dropped", std::to_string(s.mqtt->dropped)));
    else
        out += Row("MQTT", "off");
    return out + "</tbody></table></section>\n";
}

// Each row's keys are inputs.N., where N is the index in the same order as the JSON's inputs
// array.
std::string Inputs(const Device_Status& s) {
    std::string out =
        "<section aria-labelledby=\"h-in\"><h2 id=\"h-in\">Inputs</h2>\n"
        "<table class=\"grid\"><thead><tr><th scope=\"col\">Channel</th><th "
        "scope=\"col\">Source</th><th scope=\"col\">State</th><th scope=\"col\">Since "
        "(UTC)</th><th scope=\"col\">Lines per second</th></tr></thead><tbody>\n";
    for (std::size_t k = 0; k < s.inputs.size(); ++k) {
        const Input_Status& i = s.inputs[k];
        const std::string key = "inputs." + std::to_string(k) + ".";
        // An input that is none still gets live cells. When the script later receives a null time,
        // its time format renders it as empty.
        const bool none = i.state == Input_State::None;
        out += "<tr><th scope=\"row\">" + Escaped(i.channel) + "</th><td data-label=\"Source\">" +
               (none ? "none" : Escaped(i.source)) + "</td><td data-label=\"State\">" +
               Live(key + "state", std::string(State_Name(i.state))) +
               "</td><td data-label=\"Since\">" +
               Live(key + "since", none ? "" : Utc_Text(i.since), "time") +
               "</td><td data-label=\"Lines per second\">" +
               Live(key + "lines_per_second", Rate_Text(i.lines_per_second), "rate") +
               "</td></tr>\n";
    }
    return out + "</tbody></table></section>\n";
}

std::string Rules(const Device_Status& s) {
    char threshold[32];
    // %g drops needless zeros: 30 gives "30", and 2.5 gives "2.5". This sentence is not live, so a
    // changed threshold shows only after a reload.
    std::snprintf(threshold, sizeof threshold, "%g", s.stale_after_s);
    std::string out =
        "<section aria-labelledby=\"h-rules\"><h2 id=\"h-rules\">Values</h2>\n"
        "<p>A value not written for " +
        std::string(threshold) +
        " s is marked stale and struck through.</p>\n"
        "<table class=\"grid\" id=\"rules\"><thead><tr><th scope=\"col\">Rule</th><th "
        "scope=\"col\">Channel</th><th scope=\"col\">Sentence</th><th scope=\"col\">Field</th><th "
        "scope=\"col\">Mnemonic</th><th scope=\"col\">Value</th><th "
        "scope=\"col\">Registers</th><th scope=\"col\">Age</th></tr></thead><tbody>\n";
    for (const Rule_Status& r : s.rules) {
        // One register prints alone, and more print as a range with an en dash, e.g. "2–4".
        const std::string registers =
            r.first_register == r.last_register
                ? std::to_string(r.first_register)
                : std::to_string(r.first_register) + "–" + std::to_string(r.last_register);
        // The id rule-N is how the script's rule function finds this row. The stale class, and the
        // value and age classes, are what it toggles and overwrites.
        out += "<tr id=\"rule-" + std::to_string(r.slot + 1) + "\"" +
               (r.stale ? " class=\"stale\"" : "") + "><th scope=\"row\">" +
               std::to_string(r.slot + 1) + "</th><td data-label=\"Channel\">" +
               Escaped(r.channel) + "</td><td data-label=\"Sentence\">" + Escaped(r.sentence) +
               "</td><td data-label=\"Field\">" + Escaped(r.field) +
               "</td><td data-label=\"Mnemonic\">" + Escaped(r.mnemonic) +
               "</td><td data-label=\"Value\" class=\"value\">" +
               (r.age_ms ? Escaped(r.value) : "—") + "</td><td data-label=\"Registers\">" +
               registers + "</td><td data-label=\"Age\" class=\"age\">" + Age_Text(r) +
               (r.stale ? " <strong class=\"flag\">stale</strong>" : "") + "</td></tr>\n";
    }
    // This row has no id, so the script counts 0 rule rows and matches an empty rules list.
    if (s.rules.empty())
        out += "<tr><td colspan=\"8\">No rule converts.</td></tr>\n";
    return out + "</tbody></table></section>\n";
}

// A section of counts, each kept up to date under its JSON path.
std::string Count_Table(const char* id, const char* title, const std::string& path,
                        std::span<const std::pair<const char*, std::uint64_t>> counts) {
    // The id and title are inserted unescaped; callers pass only literals.
    std::string out = "<section aria-labelledby=\"" + std::string(id) + "\"><h2 id=\"" + id +
                      "\">" + title + "</h2>\n<table class=\"kv\"><tbody>\n";
    for (const auto& [key, count] : counts) {
        std::string header = key;
        // Only the header loses its underscores, e.g. "bad checksum". The key keeps them, so the
        // live path stays "counters.bad_checksum", as in the JSON.
        std::replace(header.begin(), header.end(), '_', ' ');
        out += Row(header, Live(path + key, std::to_string(count)));
    }
    return out + "</tbody></table></section>\n";
}

std::string Counts(const Device_Status& s) {
    const Counters& c = s.counters;
    const std::pair<const char*, std::uint64_t> lines[] = {
        {"seen", c.seen},
        {"matched", c.matched},
        {"unmatched", c.unmatched},
        {"bad_checksum", c.bad_checksum},
        {"too_long", c.too_long},
        {"malformed", c.malformed},
        {"empty_fields", c.empty_fields},
        {"bad_values", c.bad_values},
        {"datagrams_dropped", s.datagrams_dropped}};
    const Slave_Counts& m = s.modbus.counts;
    // Masters shares its path with the cell in Outputs; the script updates both cells from one
    // value.
    const std::pair<const char*, std::uint64_t> actions[] = {
        {"masters", s.modbus.masters},  {"accepted", m.accepted},
        {"refused", m.refused},         {"evicted", m.evicted},
        {"closed_idle", m.idle_closed}, {"dropped_unread", m.stalled},
        {"bad_frames", m.bad_frames}};
    return Count_Table("h-count", "Counters", "counters.", lines) +
           Count_Table("h-conn", "Modbus TCP connections", "outputs.modbus_tcp.", actions);
}

} // namespace

// Style, icon and script are fetched as separate assets. The deferred script is the only part that
// changes the page after load. The register map links appear only when a map was loaded.
std::string Status_Page(const Device_Status& s) {
    const std::string name = Escaped(s.name);
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
           name +
           " · vantorel-device</title>\n<link rel=\"stylesheet\" href=\"/status.css\">\n"
           "<link rel=\"icon\" href=\"/icon.svg\" type=\"image/svg+xml\">\n"
           "<script src=\"/status.js\" defer></script>\n</head>\n<body>\n<header>\n<h1>" +
           name + "</h1>\n<p>vantorel-device " + Escaped(s.version) + " · up " +
           Live("uptime_s", Uptime_Text(s.uptime_s), "uptime") + " · started " +
           Utc_Text(s.started) + "</p>\n<nav aria-label=\"Views\"><a href=\"/\">Refresh</a> " +
           (s.register_map ? "<a href=\"/registers\">Register map</a> <a "
                             "href=\"/registers.csv\">CSV</a> "
                           : "") +
           "<a href=\"/api/status\">JSON</a> <a href=\"/metrics\">Metrics</a></nav>\n"
           "<p id=\"live\" role=\"status\">A snapshot: refresh to update it.</p>\n</header>\n"
           "<main>\n" +
           Outputs(s) + Inputs(s) + Rules(s) + Counts(s) + "</main>\n</body>\n</html>\n";
}

// Colours come from custom properties, switched by the dark colour scheme. Below 44rem, grid
// tables stack each row as a block. Their header row is clipped from view but kept in the
// document, and each cell shows its data-label before its text. A stale row has its value struck
// through.
const std::string_view Status_Css = R"(:root {
  color-scheme: light dark;
  --bg: #ffffff; --fg: #1b1b1b; --muted: #4d4d4d; --line: #8c8c8c;
  --head: #eef1f4; --link: #0b4fa8; --stale-bg: #fff1e6; --stale-fg: #8a2c00;
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #141618; --fg: #ececec; --muted: #bdbdbd; --line: #6b6b6b;
    --head: #23272b; --link: #8fc1ff; --stale-bg: #3a2414; --stale-fg: #ffc29e;
  }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body { margin: 0; padding: 0.75rem; background: var(--bg); color: var(--fg);
  font: 1rem/1.4 system-ui, sans-serif; }
main, header { max-width: 80rem; margin: 0 auto; }
h1 { font-size: 1.4rem; margin: 0.2rem 0; overflow-wrap: anywhere; }
h2 { font-size: 1.15rem; margin: 1.2rem 0 0.4rem; }
p { margin: 0.3rem 0; }
a { color: var(--link); }
a:focus-visible { outline: 3px solid var(--link); outline-offset: 2px; }
nav a { display: inline-block; margin: 0.2rem 0.8rem 0.2rem 0; padding: 0.2rem 0; }
#live { color: var(--muted); }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid var(--line); padding: 0.3rem 0.45rem; text-align: left;
  vertical-align: top; overflow-wrap: anywhere; }
thead th, tbody th { background: var(--head); }
table.kv th { width: 12rem; font-weight: 600; }
td.value { font-variant-numeric: tabular-nums; font-weight: 600; }
tr.stale td, tr.stale th { background: var(--stale-bg); color: var(--stale-fg); }
tr.stale td.value { text-decoration: line-through; text-decoration-thickness: 2px; }
.flag { display: inline-block; border: 1px solid currentColor; border-radius: 0.2rem;
  padding: 0 0.25rem; font-size: 0.85rem; text-transform: uppercase; }
@media (max-width: 44rem) {
  table.grid, table.grid tbody, table.grid tr, table.grid th, table.grid td { display: block; }
  table.grid thead { position: absolute; width: 1px; height: 1px; overflow: hidden;
    clip: rect(0 0 0 0); }
  table.grid tr { border: 1px solid var(--line); margin-bottom: 0.5rem; }
  table.grid th, table.grid td { border: 0; border-bottom: 1px solid var(--line); }
  table.grid td[data-label]::before { content: attr(data-label) ": "; font-weight: 600; }
  table.kv th { width: 45%; }
}
)";

// A gauge: the page's own, so that browsers ask for no other.
const std::string_view Status_Icon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<circle cx="8" cy="8" r="7" fill="#0b4fa8"/><path d="M8 8 L12 4" stroke="#fff" )"
    R"(stroke-width="2" stroke-linecap="round"/></svg>)";

// The script reads status JSON from the /events stream. For each message, show fills every element
// carrying data-k with the value at that path, formatted by data-f; a path missing from the JSON
// leaves the server's text in place. Each rule row is then updated by its number. Setting
// textContent on the age cell removes the old stale flag before a new one is appended. When the
// number of rule rows or any rule number no longer matches, it asks for a refresh rather than
// adding rows. Without EventSource, the page stays the snapshot it was served as.
const std::string_view Status_Script = R"('use strict';
(function () {
  const live = document.getElementById('live');
  function pad(n) { return String(n).padStart(2, '0'); }
  const formats = {
    uptime: function (s) {
      const d = Math.floor(s / 86400);
      const t = pad(Math.floor(s / 3600) % 24) + ':' + pad(Math.floor(s / 60) % 60) + ':' + pad(s % 60);
      return d ? d + ' d ' + t : t;
    },
    rate: function (v) { return v.toFixed(1); },
    time: function (v) { return v === null ? '' : v; },
    conn: function (v) { return v ? 'connected' : 'not connected'; }
  };
  function lookup(o, path) {
    return path.split('.').reduce(function (v, k) { return v === null || v === undefined ? v : v[k]; }, o);
  }
  function rule(r) {
    const row = document.getElementById('rule-' + r.rule);
    if (!row) return false;
    row.classList.toggle('stale', r.stale);
    row.querySelector('.value').textContent = r.value === null ? '\u2014' : r.value;
    const age = row.querySelector('.age');
    age.textContent = r.age_s === null ? 'no value yet' : r.age_s.toFixed(1) + ' s';
    if (r.stale) {
      const flag = document.createElement('strong');
      flag.className = 'flag';
      flag.textContent = 'stale';
      age.append(' ', flag);
    }
    return true;
  }
  // The live region speaks only when the state changes, not every second.
  function say(text) { if (live.textContent !== text) live.textContent = text; }
  function show(s) {
    document.querySelectorAll('[data-k]').forEach(function (el) {
      const v = lookup(s, el.dataset.k);
      if (v === undefined) return;
      const f = formats[el.dataset.f];
      el.textContent = f ? f(v) : String(v);
    });
    const shown = document.querySelectorAll('#rules tbody tr[id]').length;
    if (shown !== s.rules.length || !s.rules.every(rule)) {
      say('The rules changed: refresh the page.');
      return;
    }
    say('Live: the values update themselves every second.');
  }
  if (!window.EventSource) return;
  const events = new EventSource('/events');
  events.onmessage = function (e) { show(JSON.parse(e.data)); };
  events.onerror = function () {
    say('Live updates stopped: the converter does not answer. Retrying.');
  };
})();
)";

} // namespace vantorel::emu
