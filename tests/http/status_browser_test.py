"""The status page in a real browser (headless Chromium): live values, stale
values, counters, no sideways scrolling on a phone or a laptop, contrast in
light and dark, axe-core's accessibility rules, and the page without its
script. Skipped, with the reason, where no browser starts."""
import os
import tempfile
import threading
import time
import unittest

from device_fixture import Device

HERE = os.path.dirname(os.path.abspath(__file__))
# Installed by scripts/install-deps from the npm registry.
AXE = os.path.join(
    os.environ.get("VANTOREL_AXE_DIR")
    or os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                    "vantorel", "axe-core-4.14.1"),
    "node_modules", "axe-core", "axe.min.js")
STALE_S = 2

# Every element with text of its own: its colour against the first opaque
# background behind it, as WCAG 2 computes contrast.
CONTRAST_SCRIPT = r"""
function rgb(text) { const m = text.match(/[\d.]+/g).map(Number); return {r: m[0], g: m[1], b: m[2], a: m.length > 3 ? m[3] : 1}; }
function lum(c) {
  const f = v => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b);
}
function background(el) {
  for (; el; el = el.parentElement) {
    const c = rgb(getComputedStyle(el).backgroundColor);
    if (c.a > 0) return c;
  }
  return rgb(getComputedStyle(document.documentElement).backgroundColor || 'rgb(255,255,255)');
}
const worst = [];
document.querySelectorAll('body *').forEach(el => {
  const own = Array.from(el.childNodes).some(n => n.nodeType === 3 && n.textContent.trim());
  if (!own || el.getClientRects().length === 0) return;
  const fg = lum(rgb(getComputedStyle(el).color)), bg = lum(background(el));
  const ratio = (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05);
  if (ratio < 4.5) worst.push(el.tagName + ' "' + el.textContent.trim().slice(0, 30) + '" ' + ratio.toFixed(2));
});
return worst;
"""


def start_browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-gpu",
              "--disable-background-networking", "--disable-component-update", "--disable-sync",
              "--no-first-run", "--disable-dev-shm-usage",
              "--user-data-dir=" + tempfile.mkdtemp(prefix="vantorel-chromium-")]:
        options.add_argument(a)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class StatusBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            cls.browser = start_browser()
        except Exception as e:  # no browser, no driver, no display: say so and skip
            raise unittest.SkipTest("no headless Chromium starts here: %s" % str(e).splitlines()[0])
        cls.device = Device("--stale", str(STALE_S))
        cls.heading = 100.0
        cls.feeding = True
        # The boat: a fix and a heading every 0.3 s; ZDA only when a test sends it.
        def feed():
            while cls.feeding:
                cls.device.send("GPGGA,130711,5012.790800,N,00806.879600,W,2,,,,,,,",
                                "HEHDT,%g,T" % cls.heading)
                time.sleep(0.3)
        cls.feeder = threading.Thread(target=feed)
        cls.feeder.start()
        time.sleep(0.5)

    @classmethod
    def tearDownClass(cls):
        cls.feeding = False
        cls.feeder.join()
        cls.browser.quit()
        cls.device.stop()

    def setUp(self):
        self.view(1366, 768)
        self.scheme("light")
        self.browser.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
        self.browser.get(self.device.base + "/")
        self.wait_until(lambda: self.text("#live").startswith("Live"), 3, "the stream is live")

    def view(self, width, height):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})

    def scheme(self, value):
        self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": value}]})

    def text(self, selector):
        return self.browser.execute_script(
            "const e = document.querySelector(arguments[0]); return e ? e.textContent : '';",
            selector)

    def wait_until(self, condition, seconds, what):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition():
                return time.monotonic()
            time.sleep(0.05)
        self.fail("not within %s s: %s" % (seconds, what))

    def test_page_loads_without_a_console_error(self):
        self.browser.get(self.device.base + "/")
        time.sleep(1.5)
        errors = [e for e in self.browser.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def test_a_value_appears_and_changes_within_two_seconds(self):
        for heading in (271.5, 12.25):
            sent = time.monotonic()
            type(self).heading = heading
            seen = self.wait_until(
                lambda: self.text("#rule-3 .value") == ("%g" % heading), 2.5, "heading %g" % heading)
            self.assertLess(seen - sent, 2.0)

    def test_a_rule_whose_sentence_stops_turns_stale_within_the_threshold_and_a_second(self):
        self.assertIn("no value yet", self.text("#rule-5 .age"))
        self.device.send("GPZDA,130711.00,14,12,2026,00,00")
        self.wait_until(lambda: self.text("#rule-5 .value") == "2026", 2, "the year")
        last = time.monotonic()
        self.assertNotIn("stale", self.text("#rule-5 .age"))
        stale = self.wait_until(lambda: "stale" in self.text("#rule-5 .age"), STALE_S + 1.5,
                                "the year turns stale")
        self.assertLess(stale - last, STALE_S + 1.0)
        self.assertTrue(self.browser.execute_script(
            "return document.getElementById('rule-5').classList.contains('stale')"))
        # Still there, struck through, not hidden.
        self.assertEqual(self.text("#rule-5 .value"), "2026")
        self.assertNotIn("stale", self.text("#rule-3 .age"), "the heading keeps coming")

    def test_the_counters_move(self):
        first = int(self.text('[data-k="counters.seen"]'))
        self.wait_until(lambda: int(self.text('[data-k="counters.seen"]')) > first, 2.5,
                        "seen grows")

    def test_nothing_scrolls_sideways_on_a_phone_or_a_laptop(self):
        for width, height in [(375, 667), (1366, 768)]:
            with self.subTest(width=width):
                self.view(width, height)
                time.sleep(0.3)
                sizes = self.browser.execute_script(
                    "return [document.documentElement.scrollWidth, window.innerWidth];")
                self.assertLessEqual(sizes[0], sizes[1], sizes)

    def test_every_text_keeps_a_contrast_of_4_5_in_light_and_dark(self):
        self.device.send("GPZDA,130711.00,14,12,2026,00,00")  # a stale row to look at too
        time.sleep(STALE_S + 1.2)
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                self.scheme(scheme)
                time.sleep(0.2)
                self.assertTrue(self.browser.execute_script(
                    "return matchMedia('(prefers-color-scheme: %s)').matches" % scheme))
                self.assertEqual(self.browser.execute_script(CONTRAST_SCRIPT), [])

    def test_axe_finds_no_serious_or_critical_violation(self):
        if not os.path.exists(AXE):
            self.skipTest("axe-core not installed (scripts/install-deps installs it): " + AXE)
        with open(AXE) as f:
            axe = f.read()
        for scheme in ("light", "dark"):
            for width, height in [(375, 667), (1366, 768)]:
                with self.subTest(scheme=scheme, width=width):
                    self.scheme(scheme)
                    self.view(width, height)
                    self.browser.execute_script(axe)
                    result = self.browser.execute_async_script(
                        "const done = arguments[arguments.length - 1];"
                        "axe.run(document).then(r => done(r.violations.map("
                        "v => [v.id, v.impact, v.nodes.length])));")
                    serious = [v for v in result if v[1] in ("serious", "critical")]
                    self.assertEqual(serious, [])

    def test_without_javascript_the_table_is_there(self):
        self.browser.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        self.browser.get(self.device.base + "/")
        rows = self.browser.execute_script(
            "return document.querySelectorAll('#rules tbody tr').length")
        self.assertEqual(rows, 5)
        self.assertEqual(self.text("#rule-1 .value"), "50")
        self.assertIn("refresh", self.text("#live"))
        self.assertEqual(self.text('nav a[href="/"]'), "Refresh")


class Screens(StatusBrowser):
    """Not a test unless asked: VANTOREL_SCREENS=DIR writes the page as a
    phone and a laptop show it, light and dark, for the documentation."""

    @classmethod
    def setUpClass(cls):
        if not os.environ.get("VANTOREL_SCREENS"):
            raise unittest.SkipTest("VANTOREL_SCREENS not set")
        super().setUpClass()

    def test_screens(self):
        out = os.environ["VANTOREL_SCREENS"]
        self.device.send("GPZDA,130711.00,14,12,2026,00,00")
        time.sleep(STALE_S + 1.5)  # the year stale, the rest fresh
        for scheme in ("light", "dark"):
            for name, width, height in [("phone", 375, 667), ("laptop", 1366, 768)]:
                self.scheme(scheme)
                self.view(width, height)
                # The phone shows the values, the laptop the whole top.
                self.browser.execute_script(
                    "document.getElementById(arguments[0]).scrollIntoView()",
                    "h-rules" if name == "phone" else "h-out")
                time.sleep(1.2)
                self.browser.save_screenshot(
                    os.path.join(out, "status-page-%s-%s.png" % (name, scheme)))

    # The checks ran above; the screens need none of them again.
    test_page_loads_without_a_console_error = None
    test_a_value_appears_and_changes_within_two_seconds = None
    test_a_rule_whose_sentence_stops_turns_stale_within_the_threshold_and_a_second = None
    test_the_counters_move = None
    test_nothing_scrolls_sideways_on_a_phone_or_a_laptop = None
    test_every_text_keeps_a_contrast_of_4_5_in_light_and_dark = None
    test_axe_finds_no_serious_or_critical_violation = None
    test_without_javascript_the_table_is_there = None


if __name__ == "__main__":
    unittest.main()
