"""Fixtures that connect the built program to the scripted test server on loopback."""

import os
import sqlite3
import sys
import time

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "server"))

from drenot_desktop import open_desktop  # noqa: E402
from drenot_fixtures import home, start  # noqa: E402,F401
from drenot_program import Home, Instance  # noqa: E402
from palvor_test_server.fixtures import start_server  # noqa: E402,F401


class Client:
    """A running program whose log lines reach its debug log."""

    def __init__(self, home, instance):
        self.home = home
        self.instance = instance

    def log_lines(self):
        return [line[len("Log: "):] for line in self.home.console_lines() if line.startswith("Log: ")]

    def wait_for_log(self, text, timeout=15.0, after=0):
        """Waits until a log line (from the after-th on) contains text; returns its index."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for index, line in enumerate(self.log_lines()[after:], after):
                if text in line:
                    return index
            if self.instance.process.poll() is not None:
                break
            time.sleep(0.05)
        raise AssertionError(f"{text!r} never appeared in the log:\n" + "\n".join(self.log_lines()))

    def wait_for_boxes(self, count, timeout=15.0):
        """The message boxes shown so far, once there are at least count of them."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            boxes = self.home.message_boxes()
            if len(boxes) >= count:
                return boxes
            time.sleep(0.05)
        raise AssertionError(f"fewer than {count} message boxes appeared: {self.home.message_boxes()}")

    def quit(self):
        return self.instance.quit()


@pytest.fixture
def start_client(start):
    """Starts the program with a link to the server; answers boxes and text prompts as scripted."""

    def start_with_link(url, boxes="no", answers=None, **env):
        extra = {"DRENOT_TEST_LOG_MIRROR": "1", "DRENOT_TEST_MESSAGEBOX": boxes}
        if answers is not None:
            extra["DRENOT_TEST_INPUT"] = answers
        extra.update(env)
        instance = start(url, **extra)
        return Client(instance.home, instance)

    return start_with_link


@pytest.fixture
def start_second_client(tmp_path):
    """Like start_client, in a home of its own: a second program beside the first, which would
    otherwise take over its link as the running instance."""
    started = []

    def start_with_link(url, boxes="no", **env):
        root = tmp_path / f"second-{len(started) + 1}"
        root.mkdir()
        other = Home(root)
        extra = {"DRENOT_TEST_LOG_MIRROR": "1", "DRENOT_TEST_MESSAGEBOX": boxes}
        extra.update(env)
        instance = Instance(other, [url], extra)
        started.append(instance)
        return Client(other, instance.wait_until_serving())

    yield start_with_link
    for instance in started:
        instance.kill()


def link(server, user="alice", password=None, path="/"):
    credentials = user if password is None else f"{user}:{password}"
    return f"palvor://{credentials}@{server.host}:{server.port}{path}"


def pinned_digests(home):
    """The certificate digests the program stored, by (host, port)."""
    database = home.data_dir / "palvor.sqlite"
    if not database.exists():
        return {}
    with sqlite3.connect(str(database)) as connection:
        rows = connection.execute("SELECT hostname, port, digest FROM cert").fetchall()
    return {(host, int(port)): digest for host, port, digest in rows}


@pytest.fixture
def desktop(request, tmp_path):
    """A private X display with a window manager and a tray; a test file lists the further tools it
    needs in DESKTOP_TOOLS."""
    screen = open_desktop(tmp_path, getattr(request.module, "DESKTOP_TOOLS", ()))
    yield screen
    screen.close()
