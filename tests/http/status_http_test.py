"""The status page's HTTP side against the running emulator: views, safety
headers, refusals, the JSON's schema, promtool, the register map and the
event stream."""
import json
import os
import re
import shutil
import socket
import subprocess
import time
import unittest
import urllib.error

from device_fixture import CLI, SOURCE, Device, raw_request

SAFETY = {
    "Content-Security-Policy": "frame-ancestors 'none'",
    "X-Content-Type-Options": "nosniff",
    "Referrer-Policy": "no-referrer",
    "X-Frame-Options": "DENY",
}


class StatusHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.device = Device("--stale", "0.5")
        # Rules 1, 2, 4 and 3 get values; rule 5 (ZDA) never does.
        cls.device.send("GPGGA,130711,5012.790800,N,00806.879600,W,2,,,,,,,", "HEHDT,123.4,T")
        cls.device.wait_for(r"x")  # started
        time.sleep(0.3)

    @classmethod
    def tearDownClass(cls):
        cls.device.stop()

    def test_every_view_answers_with_its_type_and_the_safety_headers(self):
        views = [("/", "text/html", b"<table"),
                 ("/status.css", "text/css", b"prefers-color-scheme"),
                 ("/status.js", "text/javascript", b"EventSource"),
                 ("/api/status", "application/json", b'"rules"'),
                 ("/metrics", "text/plain; version=0.0.4", b"vantorel_lines_total"),
                 ("/registers", "text/html", b"<table"),
                 ("/registers.csv", "text/csv", b"Lat deg")]
        for path, kind, body_part in views:
            with self.subTest(path=path):
                status, headers, body = self.device.get(path)
                self.assertEqual(status, 200)
                self.assertTrue(headers["Content-Type"].startswith(kind), headers)
                self.assertIn(body_part, body)
                for name, part in SAFETY.items():
                    self.assertIn(part, headers.get(name, ""), name)
                head = raw_request(self.device.http_port,
                                   ("HEAD %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode())
                self.assertTrue(head.startswith(b"HTTP/1.1 200"), head[:80])
                self.assertTrue(head.endswith(b"\r\n\r\n"), "HEAD has no body")

    def test_other_methods_are_refused_with_405(self):
        for method in ["POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "CONNECT", "FOO"]:
            with self.subTest(method=method):
                reply = raw_request(self.device.http_port,
                                    ("%s / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                                     % method).encode())
                self.assertTrue(reply.startswith(b"HTTP/1.1 405"), reply[:80])
                self.assertIn(b"Allow: GET, HEAD", reply)

    def test_no_path_leaves_the_assets(self):
        paths = ["/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd",
                 "/..%2f..%2fetc%2fpasswd", "/status.css/../../../../etc/passwd",
                 "/..%252f..%252fetc%252fpasswd", "//etc/passwd", "/etc/passwd",
                 "/%c0%ae%c0%ae/etc/passwd", "/status.css%00.html", "/registers/../../etc/passwd",
                 "/.%2e/.%2e/etc/passwd", "/\\..\\..\\etc\\passwd", "/ParGen.xml"]
        for path in paths:
            with self.subTest(path=path):
                reply = raw_request(self.device.http_port,
                                    ("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode())
                self.assertRegex(reply[:12], rb"HTTP/1.1 4\d\d")
                self.assertNotIn(b"root:", reply)
                self.assertNotIn(b"<ParGen", reply)

    def test_status_follows_the_schema_and_shows_values_in_their_units(self):
        import jsonschema
        self.device.send("HEHDT,123.4,T")
        time.sleep(0.2)
        with open(os.path.join(SOURCE, "docs", "status.schema.json")) as f:
            schema = json.load(f)
        _, _, body = self.device.get("/api/status")
        status = json.loads(body)
        jsonschema.validate(status, schema)
        self.assertEqual(status["name"], "Status Ship")
        rules = {r["rule"]: r for r in status["rules"]}
        self.assertEqual(rules[1]["value"], "50")
        self.assertEqual(rules[1]["mnemonic"], "Lat deg")
        # "x 10" undone: the heading as sent, not the register's 1234.
        self.assertEqual(rules[3]["value"], "123.4")
        self.assertEqual(rules[3]["registers"], [3, 4])
        self.assertEqual(rules[4]["value"], "N")
        self.assertIsNone(rules[5]["value"])
        self.assertTrue(rules[5]["stale"])
        self.assertEqual(status["inputs"][0]["state"], "up")
        self.assertEqual(status["inputs"][1]["state"], "no input")
        self.assertGreaterEqual(status["counters"]["matched"], 2)

    def test_a_value_turns_stale_after_the_threshold(self):
        self.device.send("HEHDT,10.0,T")
        time.sleep(0.1)
        rule = json.loads(self.device.get("/api/status")[2])["rules"][2]
        self.assertEqual((rule["value"], rule["stale"]), ("10", False))
        time.sleep(0.7)
        rule = json.loads(self.device.get("/api/status")[2])["rules"][2]
        self.assertTrue(rule["stale"])
        self.assertIn(b'id="rule-3" class="stale"', self.device.get("/")[2])

    @unittest.skipUnless(shutil.which("promtool"), "promtool (Debian prometheus) not installed")
    def test_promtool_accepts_the_metrics(self):
        _, _, body = self.device.get("/metrics")
        check = subprocess.run(["promtool", "check", "metrics"], input=body, capture_output=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn(b'vantorel_rule_stale{rule="5",channel="RS232",sentence="ZDA",mnemonic="Year"} 1',
                      body)

    @unittest.skipUnless(CLI, "vantorel-cli not built")
    def test_register_map_is_the_one_the_cli_writes(self):
        for path, form in [("/registers", "html"), ("/registers.csv", "csv")]:
            with self.subTest(form=form):
                cli = subprocess.run([CLI, "--home", self.device.dir, "registers",
                                      self.device.folder + "/", "--format", form],
                                     capture_output=True, check=True)
                self.assertEqual(self.device.get(path)[2], cli.stdout)

    def test_the_event_stream_sends_the_status_about_once_a_second(self):
        import http.client
        c = http.client.HTTPConnection("127.0.0.1", self.device.http_port, timeout=5)
        c.request("GET", "/events")
        r = c.getresponse()
        self.assertEqual(r.getheader("Content-Type"), "text/event-stream")
        start = time.monotonic()
        events = []
        while len(events) < 3:
            line = r.fp.readline()
            if line.startswith(b"data: "):
                events.append((time.monotonic(), json.loads(line[6:])))
        c.close()
        self.assertLess(events[-1][0] - start, 3.5)
        self.assertGreater(events[2][0] - events[1][0], 0.5, "at most about once a second")
        self.assertIn("rules", events[-1][1])


def publishing_folder(server, port, extra=""):
    """Prepares a copy of the status-page folder to publish the heading."""
    def prepare(folder):
        with open(os.path.join(folder, "ParGen.xml"), "w") as f:
            f.write("<Par_Gen><RS232_ENABLE>1</RS232_ENABLE>"
                    "<MQTT_Server_URL>%s</MQTT_Server_URL>"
                    "<MQTT_Server_Port>%d</MQTT_Server_Port>%s</Par_Gen>" % (server, port, extra))
        with open(os.path.join(folder, "MQTT_Set_Topic.xml"), "w") as f:
            f.write('<MQTT_Set_Topic><MQTT_Publish><row Topic="ship/heading" QoS="0" '
                    'DataType="Float" Dimension="4" Position="6" OnChange="Y" OnTimer="N" '
                    'Retained="N"/></MQTT_Publish></MQTT_Set_Topic>')
    return prepare


class NoSecretShown(unittest.TestCase):
    """A folder that publishes to a broker with a password: the status shows
    the broker and its state, never the password."""

    PASSWORD = "Sup3r-S3cret!pw"

    def test_the_mqtt_password_is_never_shown(self):
        device = Device(prepare=publishing_folder(
            "127.0.0.1", 1, "<MQTT_User_Name>deck</MQTT_User_Name>"
            "<MQTT_Password>%s</MQTT_Password>" % self.PASSWORD))
        try:
            status = json.loads(device.get("/api/status")[2])
            self.assertIsNotNone(status["outputs"]["mqtt"])
            self.assertFalse(status["outputs"]["mqtt"]["connected"])
            self.assertIn("password set", status["outputs"]["mqtt"]["broker"])
            for path in ["/", "/api/status", "/metrics", "/registers", "/registers.csv"]:
                with self.subTest(path=path):
                    self.assertNotIn(self.PASSWORD.encode(), device.get(path)[2])
            self.assertNotIn(self.PASSWORD, device.output())
        finally:
            device.stop()


class MqttState(unittest.TestCase):
    @unittest.skipUnless(shutil.which("mosquitto"), "mosquitto not installed")
    def test_the_broker_state_and_counts_follow_the_link(self):
        import tempfile
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        conf = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
        conf.write("listener %d 127.0.0.1\nallow_anonymous true\n" % port)
        conf.close()
        broker = subprocess.Popen(["mosquitto", "-c", conf.name], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        device = None
        try:
            time.sleep(0.3)
            device = Device(prepare=publishing_folder("127.0.0.1", port))
            device.send("HEHDT,42.5,T")
            end = time.monotonic() + 5
            while time.monotonic() < end:
                mqtt = json.loads(device.get("/api/status")[2])["outputs"]["mqtt"]
                if mqtt["connected"] and mqtt["published"] >= 1:
                    break
                time.sleep(0.1)
            self.assertTrue(mqtt["connected"], mqtt)
            self.assertGreaterEqual(mqtt["published"], 1)
            self.assertIn(b"vantorel_mqtt_connected 1", device.get("/metrics")[2])
            broker.terminate()
            broker.wait()
            device.wait_for(r"MQTT: .*lost")
            mqtt = json.loads(device.get("/api/status")[2])["outputs"]["mqtt"]
            self.assertFalse(mqtt["connected"])
        finally:
            if broker.poll() is None:
                broker.kill()
                broker.wait()
            os.unlink(conf.name)
            if device:
                device.stop()


class HttpAddress(unittest.TestCase):
    def test_loopback_unless_told_and_a_warning_for_anything_else(self):
        for given, listens, warned in [("0", "127.0.0.1", False),
                                       ("127.0.0.2:0", "127.0.0.2", False),
                                       ("0.0.0.0:0", "0.0.0.0", True)]:
            with self.subTest(given=given):
                device = Device(http=given)
                try:
                    out = device.output()
                    self.assertIn("status page: http://%s:" % listens, out)
                    self.assertEqual("anyone on the network" in out, warned, out)
                finally:
                    device.stop()

    def test_bad_values_are_usage_errors(self):
        from device_fixture import DEVICE
        for option, given in [("--http", "70000"), ("--http", "localhost:80"),
                              ("--http", "1.2.3:80"), ("--http", ""), ("--http", "80:"),
                              ("--stale", "0"), ("--stale", "-1"), ("--stale", "5s"),
                              ("--stale", "nan"), ("--stale", "86401")]:
            with self.subTest(option=option, given=given):
                run = subprocess.run([DEVICE, "--config", "x", option, given],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(option, run.stderr)

    def test_a_port_in_use_is_an_error_that_names_it(self):
        from device_fixture import DEVICE, FOLDER
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            run = subprocess.run([DEVICE, "--config", FOLDER, "--port", "0", "--boot-port", "0",
                                  "--http", str(port)], capture_output=True, text=True, timeout=10)
        self.assertEqual(run.returncode, 1)
        self.assertIn("--http: cannot serve on 127.0.0.1:%d: Address already in use" % port,
                      run.stderr)


if __name__ == "__main__":
    unittest.main()
