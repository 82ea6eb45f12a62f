"""vantorel-device started with --http on free loopback ports, fed NMEA lines
over a TCP input, and stopped again: what the status page tests share."""
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.request

DEVICE = os.environ["VANTOREL_DEVICE"]
CLI = os.environ.get("VANTOREL_CLI", "")
SOURCE = os.environ["VANTOREL_SOURCE_DIR"]
FOLDER = os.path.join(SOURCE, "tests", "data", "status-page")


def checksum(body):
    value = 0
    for ch in body.encode():
        value ^= ch
    return "$%s*%02X\r\n" % (body, value)


class Device:
    """The emulator running the status-page folder: rule 1 GGA latitude
    degrees, 2 latitude minutes, 3 HDT heading (x 10), 4 N/S, 5 ZDA year."""

    def __init__(self, *extra, http="0", prepare=None):
        self.dir = tempfile.mkdtemp(prefix="vantorel-http-")
        self.folder = os.path.join(self.dir, "Status Ship")
        shutil.copytree(FOLDER, self.folder)
        if prepare:
            prepare(self.folder)
        self.out_path = os.path.join(self.dir, "out")
        self.out = open(self.out_path, "w")
        args = [DEVICE, "--config", self.folder, "--rs232", "tcp:0", "--port", "0",
                "--boot-port", "0", "--http", http, *extra]
        env = dict(os.environ, VANTOREL_HOME=self.dir)
        self.proc = subprocess.Popen(args, stdout=self.out, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, env=env)
        self.http_port = int(self.wait_for(r"status page: http://[0-9.]+:(\d+)/"))
        self.input_port = int(self.wait_for(r"RS232: tcp 127\.0\.0\.1:(\d+)"))
        self.modbus_port = int(self.wait_for(r"Modbus TCP: 127\.0\.0\.1:(\d+)"))
        self.base = "http://127.0.0.1:%d" % self.http_port
        self.feed = socket.create_connection(("127.0.0.1", self.input_port))

    def output(self):
        with open(self.out_path) as f:
            return f.read()

    def wait_for(self, pattern, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            m = re.search(pattern, self.output())
            if m:
                return m.group(1) if m.groups() else m.group(0)
            if self.proc.poll() is not None:
                break
            time.sleep(0.02)
        raise AssertionError("no %r in:\n%s" % (pattern, self.output()))

    def send(self, *bodies):
        self.feed.sendall("".join(checksum(b) for b in bodies).encode())

    def get(self, path, timeout=5):
        with urllib.request.urlopen(self.base + path, timeout=timeout) as r:
            return r.status, dict(r.headers), r.read()

    def stop(self):
        """Ends the program with SIGTERM; raises unless it exits with 0, as it
        does unless something went wrong inside (a sanitizer's report, say)."""
        self.feed.close()
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.out.close()
        output = self.output()
        shutil.rmtree(self.dir, ignore_errors=True)
        if self.proc.returncode != 0:
            raise AssertionError("vantorel-device ended with %s:\n%s"
                                 % (self.proc.returncode, output[-3000:]))


def raw_request(port, data, timeout=5):
    """The bytes sent as they are, and everything the server answers."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        chunks = []
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                chunks.append(chunk)
        except (socket.timeout, ConnectionResetError):
            pass
        return b"".join(chunks)
