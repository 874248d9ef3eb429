"""Runs the built program in a private home folder, as the black-box tests need."""

import json
import os
import signal
import socket
import subprocess
import time
from pathlib import Path

BINARY = os.environ.get("DRENOT_BINARY", "")
START_TIMEOUT = 20.0


class Home:
    """A temporary HOME with its XDG folders, English settings and scripted dialogs."""

    def __init__(self, root: Path):
        self.root = root
        self.home = root / "home"
        self.runtime = root / "run"
        self.config = self.home / ".config"
        self.data = self.home / ".local" / "share"
        for folder in (self.home, self.config, self.data, self.home / ".cache"):
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime.mkdir(mode=0o700)
        self.boxes = root / "boxes.jsonl"
        # Where the program serves its remote control; tests that move it set this.
        self.socket_path = self.runtime / "Drenot"
        self.settings_dir = self.config / "Drenot" / "Drenot"
        self.settings_dir.mkdir(parents=True)
        self.data_dir = self.data / "Drenot" / "Drenot"
        self.write_settings({"settings_version": 1, "ui": {"language": "en"}})

    @property
    def settings_path(self) -> Path:
        return self.settings_dir / "palvor_settings.json"

    @property
    def console(self) -> Path:
        return self.data_dir / "Console.txt"

    def write_settings(self, document: dict) -> None:
        self.settings_path.write_text(json.dumps(document))

    def settings(self) -> dict:
        return json.loads(self.settings_path.read_text())

    def env(self, **extra) -> dict:
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.config),
            "XDG_DATA_HOME": str(self.data),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "QT_QPA_PLATFORM": "offscreen",
            "DRENOT_TEST_MESSAGEBOX": "ok",
            "DRENOT_TEST_MESSAGEBOX_LOG": str(self.boxes),
            "DRENOT_TEST_DIALOGS": "reject",
        }
        # None removes a variable.
        for key, value in extra.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def message_boxes(self) -> list:
        if not self.boxes.exists():
            return []
        return [json.loads(line) for line in self.boxes.read_text().splitlines() if line]

    def console_lines(self) -> list:
        if not self.console.exists():
            return []
        return [line.split(" ", 2)[-1] if line.startswith("<") else line
                for line in self.console.read_text(errors="replace").splitlines()]

    def run(self, *args, timeout=20, **env):
        """Runs the program to its end; the completed process."""
        return subprocess.run([BINARY, *args], env=self.env(**env), capture_output=True, text=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)


class Instance:
    """A running client whose remote control answers."""

    count = 0

    def __init__(self, home: Home, args, env, prefix=()):
        """prefix: a program the client runs under (a memory checker), with its arguments."""
        self.home = home
        Instance.count += 1
        self.output_path = home.root / f"instance-{Instance.count}.out"
        self.output = open(self.output_path, "w")
        self.process = subprocess.Popen([*prefix, BINARY, *args], env=home.env(**env), stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)

    def output_text(self) -> str:
        self.output.flush()
        return self.output_path.read_text(errors="replace")

    def wait_until_serving(self, timeout=START_TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError("the program ended early:\n" + self.output_text())
            if "Startup: event loop" in self.home.console_lines():
                try:
                    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                        probe.connect(str(self.home.socket_path))
                    return self
                except OSError:
                    pass
            time.sleep(0.05)
        raise AssertionError("the program did not start in time")

    def wait_for_console(self, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(text in line for line in self.home.console_lines()):
                return
            time.sleep(0.05)
        raise AssertionError(f"{text!r} never appeared in the debug log")

    def quit(self, timeout=15) -> int:
        """Asks for an orderly end (as a session end does) and returns the exit code."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=timeout)
        finally:
            self.kill()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=5)
        self.output.close()


class RpcClient:
    """A plain client of the remote-control socket."""

    def __init__(self, path: Path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(5)
        self.sock.connect(str(path))
        self.buffer = b""

    def send(self, data: bytes):
        self.sock.sendall(data)

    def reply(self, timeout=5.0) -> bytes:
        """One complete reply document."""
        end = b"</reply>"
        deadline = time.monotonic() + timeout
        while end not in self.buffer:
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("closed before a reply")
            self.buffer += chunk
        index = self.buffer.index(end) + len(end)
        document, self.buffer = self.buffer[:index], self.buffer[index:]
        return document

    def request(self, data: bytes) -> bytes:
        self.send(data)
        return self.reply()

    def close(self):
        self.sock.close()
