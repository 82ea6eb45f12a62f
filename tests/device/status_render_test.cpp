/*
 * Checks three renderings of one Device_Status: a single-line JSON object, a metrics text in which
 * every line is a sample or a HELP or TYPE comment, and an HTML page. Sample builds a status whose
 * texts need escaping in each format, with three inputs in three states and two rules. Each test
 * searches the rendered text for exact fragments, which shows how numbers are rounded and how
 * optional parts are written. The metrics and page tests also check what is left out when a part
 * has no value.
 */
#include "status_render.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace vantorel::emu {
namespace {

// Two rules, one fresh and one that never had a value, with texts that need
// escaping in every format.
Device_Status Sample() {
    Device_Status s;
    s.name = "Ship <1> & \"co\"";
    s.version = "1.117";
    s.started = 1797222919; // 2026-12-14T04:35:19Z
    s.uptime_s = 93784;     // 1 d 02:03:04
    // Address, master count, then connection counters; the JSON writes idle_closed under the key
    // closed_idle.
    s.modbus = {"127.0.0.1:1502", 2, {.accepted = 7, .refused = 1, .evicted = 4, .idle_closed = 3}};
    s.inputs[0] = {"RS232", "tcp 127.0.0.1:40001", Input_State::Up, 1797222919, 12.5, 100};
    // since is started plus 60 s, so the JSON shows it one minute after started.
    s.inputs[1] = {"RS485 / RS422", "serial /dev/ttyUSB0", Input_State::Lost, 1797222979, 0, 7};
    // State None with since 0: the JSON writes the state as no input and since as null, and the
    // metrics carry no sample for this input.
    s.inputs[2] = {"RS485 2", "", Input_State::None, 0, 0, 0};
    Rule_Status fresh;
    fresh.slot = 0;
    fresh.channel = "RS232";
    fresh.sentence = "HDT";
    fresh.field = "Heading, degrees True, Number [floating point]";
    fresh.mnemonic = "Heading \"true\" \\ <b>\nnext";
    fresh.position = 6;
    fresh.first_register = 3;
    fresh.last_register = 4;
    fresh.value = "200.5";
    fresh.age_ms = 1234;
    // A copy of fresh, so it keeps channel RS232 and registers 3 and 4; slot 1 is shown as rule 2
    // in every format.
    Rule_Status none = fresh;
    none.slot = 1;
    none.sentence = "GGA";
    none.mnemonic = "Lat";
    none.value.clear();
    // With no value and no age, the JSON writes null for both and the metrics drop this rule's age
    // sample.
    none.age_ms.reset();
    none.stale = true;
    s.rules = {fresh, none};
    s.counters.seen = 110;
    s.counters.matched = 100;
    s.counters.unmatched = 10;
    return s;
}

TEST(StatusJson, CarriesEveryPartWithNullsForWhatIsNot) {
    // age_ms 1234 shows as age_s 1.2 here and as 1.2 s on the page, one decimal, while the metrics
    // give 1.234.
    const std::string json = Status_Json(Sample());
    // Sample's mnemonic holds a newline, so this also proves strings are escaped rather than
    // written raw.
    EXPECT_EQ(json.find('\n'), std::string::npos) << "one line, as an event's data must be";
    for (
        const char* part : {
            R"("name":"Ship <1> & \"co\"")",
            R"("started":"2026-12-14T04:35:19Z","uptime_s":93784)",
            R"("modbus_tcp":{"address":"127.0.0.1:1502","masters":2,"accepted":7,"refused":1,"evicted":4,"closed_idle":3)",
            R"("modbus_rtu":null,"mqtt":null)",
            R"({"channel":"RS485 / RS422","source":"serial /dev/ttyUSB0","state":"lost","since":"2026-12-14T04:36:19Z")",
            R"({"channel":"RS485 2","source":"","state":"no input","since":null)",
            R"("mnemonic":"Heading \"true\" \\ <b>\nnext")",
            R"("registers":[3,4],"value":"200.5","age_s":1.2,"stale":false)",
            R"("rule":2,)",
            R"("value":null,"age_s":null,"stale":true)",
            R"("counters":{"seen":110,"matched":100,"unmatched":10,)",
        })
        EXPECT_NE(json.find(part), std::string::npos) << part << "\nin " << json;
}

TEST(StatusJson, RtuAndMqttShowWhenTheyRun) {
    Device_Status s = Sample();
    // The Rtu_Status numbers land as answered, broadcast, other_devices and bad_frames, in that
    // order.
    s.rtu = Rtu_Status{"/dev/ttyS1 19200 baud", {5, 1, 2, 3}};
    // The Mqtt_Status values land as broker, connected, published, dropped, reconnections and
    // waiting, in that order.
    s.mqtt = Mqtt_Status{"mqtt://broker:1883, user u, password set", true, 9, 1, 2, 3};
    const std::string json = Status_Json(s);
    EXPECT_NE(
        json.find(
            R"("modbus_rtu":{"line":"/dev/ttyS1 19200 baud","answered":5,"broadcast":1,"other_devices":2,"bad_frames":3})"),
        std::string::npos)
        << json;
    EXPECT_NE(
        json.find(
            R"("mqtt":{"broker":"mqtt://broker:1883, user u, password set","connected":true,"published":9,"dropped":1,"reconnections":2,"waiting":3})"),
        std::string::npos)
        << json;
}

TEST(StatusMetrics, EveryLineIsTheTextFormatAndLabelsAreEscaped) {
    Device_Status s = Sample();
    s.mqtt = Mqtt_Status{"mqtt://broker:1883", false, 9, 1, 2, 0};
    const std::string text = Status_Metrics(s);
    // A sample line is a lowercase vantorel_ name, optional labels whose values may escape only a
    // quote, a backslash or a newline, then a number.
    const std::regex sample(
        R"(vantorel_[a-z_]+(\{([a-z_]+="([^"\\\n]|\\["\\n])*",?)+\})? [0-9.e+-]+)");
    const std::regex comment(R"(# (HELP|TYPE) vantorel_[a-z_]+ .+)");
    std::istringstream lines(text);
    // getline splits at raw newlines, so an unescaped newline in a label would leave a fragment
    // that matches neither pattern.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_match(line, sample) || std::regex_match(line, comment)) << line;
    for (
        const char* part : {
            "vantorel_uptime_seconds 93784\n",
            "# TYPE vantorel_lines_total counter\n",
            "vantorel_lines_total{result=\"matched\"} 100\n",
            "vantorel_input_up{input=\"RS485 / RS422\"} 0\n",
            "vantorel_input_lines_total{input=\"RS232\"} 100\n",
            R"(vantorel_rule_age_seconds{rule="1",channel="RS232",sentence="HDT",mnemonic="Heading \"true\" \\ <b>\nnext"} 1.234)",
            "vantorel_rule_stale{rule=\"2\",channel=\"RS232\",sentence=\"GGA\",mnemonic=\"Lat\"} "
            "1\n",
            "vantorel_modbus_masters 2\n",
            "vantorel_modbus_connections_total{action=\"evicted\"} 4\n",
            "vantorel_modbus_connections_total{action=\"closed_idle\"} 3\n",
            "vantorel_mqtt_connected 0\n",
        })
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // No input, no sample; no value, no age; no RTU slave, no RTU family.
    EXPECT_EQ(text.find("input=\"RS485 2\""), std::string::npos);
    // Rule 2 has no age, so only rule 1 has an age sample.
    EXPECT_EQ(text.find("vantorel_rule_age_seconds{rule=\"2\""), std::string::npos);
    EXPECT_EQ(text.find("modbus_rtu"), std::string::npos);
}

TEST(StatusPage, CompleteWithoutScriptEscapedAndStaleInWords) {
    const std::string page = Status_Page(Sample());
    EXPECT_NE(page.find("<h1>Ship &lt;1&gt; &amp; &quot;co&quot;</h1>"), std::string::npos);
    // HTML escaping turns quotes and angle brackets into entities but leaves the backslash as it
    // is.
    EXPECT_NE(page.find("Heading &quot;true&quot; \\ &lt;b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // 93784 s is one day plus 7384 s, which is 2 h 3 min 4 s.
    EXPECT_NE(page.find("1 d 02:03:04"), std::string::npos);
    EXPECT_NE(page.find("200.5"), std::string::npos);
    EXPECT_NE(page.find("1.2 s"), std::string::npos);
    // The value that never came: a stale row, told in words.
    const std::regex stale_row(
        R"re(<tr id="rule-2" class="stale">.*no value yet <strong class="flag">stale</strong>)re");
    // Rule 2 has stale set and no value, so its row carries class stale and the words no value
    // yet.
    EXPECT_TRUE(std::regex_search(page, stale_row)) << page;
    EXPECT_NE(page.find("<tr id=\"rule-1\"><th"), std::string::npos);
    // Nothing inline that the page's policy would refuse.
    EXPECT_EQ(page.find("<style"), std::string::npos);
    EXPECT_EQ(page.find("style="), std::string::npos);
    // Any space followed by on fails this check, so no text on the page may have a word starting
    // with on after a space.
    EXPECT_EQ(page.find(" on"), std::string::npos) << "no event handler attributes";
    EXPECT_EQ(std::regex_search(page, std::regex("<script>")), false);
    EXPECT_NE(page.find("<a href=\"/\">Refresh</a>"), std::string::npos);
    // The register map is linked only where there is one.
    EXPECT_EQ(page.find("/registers"), std::string::npos);
    // Sample leaves register_map false, so the page above has no /registers link; this copy sets
    // it.
    Device_Status with_map = Sample();
    with_map.register_map = true;
    EXPECT_NE(Status_Page(with_map).find("<a href=\"/registers\">Register map</a>"),
              std::string::npos);
    EXPECT_NE(page.find("<th scope=\"col\">Value</th>"), std::string::npos);
}

} // namespace
} // namespace vantorel::emu
