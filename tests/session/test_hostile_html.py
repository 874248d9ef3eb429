"""Hostile HTML from the server: the client stays responsive and small, and reads no local file."""

import base64
import os
import struct
import time
import zlib

import pytest

from conftest import link
from palvor_test_server.config import DEFAULT_SESSION_START
from drenot_program import RpcClient


def png(width, height, shade):
    """A PNG of one colour, made here so that no image file is needed."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\x00" + bytes([shade, 255 - shade, shade // 2]) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height, 9)) + chunk(b"IEND", b""))


def data_image(data, kind="png"):
    return f'<img src="data:image/{kind};base64,{base64.b64encode(data).decode()}">'


SVG = b"<svg xmlns='http://www.w3.org/2000/svg'><image href='file:///proc/self/fd/0'/></svg>"

HOSTILE = {
    # 451 bytes that used to keep the GUI thread busy for good.
    "nested_tables": "<table><tr><td>" * 30 + "x",
    "unbroken_megabyte": "a" * (1 << 20),
    "unbroken_256k": "b" * (256 * 1024),
    "local_file_image": '<img src="file:///etc/hostname">',
    "endless_file_image": '<img src="file:///dev/zero">',
    # A quote inside a tag once hid the nesting from the bounds: minutes of layout.
    "quote_hides_nesting": '<b x">' + "<table><tr><td>" * 20 + 'x<i y">z',
    "data_in_text": '"data:' + "a" * (1 << 20),
    "deep_divisions": "<div>" * 10000 + "x",
    "disallowed_links": '<a href="javascript:x">l</a> ' * 5500,
    "svg_image": "a" + data_image(SVG, "svg+xml") + "b",
    "many_large_images": "".join(data_image(png(2048, 2048, i)) for i in range(16)),
}


def memory_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError(f"no {field}")


# What the hostile texts name: none of it may ever be open in the client.
LOCAL_FILES = ("/etc/hostname", "/dev/zero")


def open_local_files(pid):
    opened = []
    fds = f"/proc/{pid}/fd"
    for fd in os.listdir(fds):
        try:
            target = os.readlink(os.path.join(fds, fd))
        except OSError:
            continue  # closed meanwhile
        if target in LOCAL_FILES:
            opened.append(target)
    return opened


def log_line(path, text):
    if path.exists():
        for line in path.read_text(errors="replace").splitlines():
            if text in line:
                return line
    return None


def wait_for_file_line(path, text, process, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        line = log_line(path, text)
        if line:
            return line
        if process.poll() is not None:
            break
        time.sleep(0.05)
    raise AssertionError(f"{text!r} never reached the log file")


# The hostile text waits this long on the server, so that the client is measured before it comes.
HOLD_BACK = {"action": "sleep", "seconds": 1.5}


@pytest.mark.parametrize("where", ["welcome", "refusal", "chat"])
@pytest.mark.parametrize("name", sorted(HOSTILE))
def test_hostile_html_leaves_the_client_responsive(home, start_server, start_client, tmp_path, where, name):
    text = HOSTILE[name]
    if where == "welcome":
        steps = list(DEFAULT_SESSION_START)
        steps.insert(steps.index("ServerSync"), HOLD_BACK)
        server = start_server(welcome_text=text, session_start=steps)
        expected = "Welcome message: "
    elif where == "chat":
        server = start_server(after_sync=[HOLD_BACK,
                                          {"type": "TextMessage", "fields": {"channel_id": [0], "message": text}}])
        expected = "(Channel) Server: "
    else:
        server = start_server(on_connect=[HOLD_BACK], reject={"type": "None", "reason": text})
        expected = "Server connection rejected: "
    log_file = tmp_path / "log.txt"
    client = start_client(link(server), boxes="yes", DRENOT_TEST_LOG_FILE=str(log_file))
    pid = client.instance.process.pid

    # Asked all the while the text arrives and is shown: every answer within a second, the memory
    # within 64 MiB of what the client held before, no named local file ever open.
    rpc = RpcClient(home.socket_path)
    try:
        rpc.request(b"<url/>")
        before = memory_kib(pid, "VmRSS")
        deadline = time.monotonic() + 30
        line = None
        settled = 0
        while settled < 5:
            assert client.instance.process.poll() is None, "the client ended"
            assert time.monotonic() < deadline, f"{expected!r} never reached the log file"
            started = time.monotonic()
            rpc.request(b"<url/>")
            assert time.monotonic() - started < 1.0
            assert open_local_files(pid) == []
            line = line or log_line(log_file, expected)
            settled += 1 if line else 0
            time.sleep(0.1)
    finally:
        rpc.close()
    if name.startswith("unbroken") or name in ("data_in_text", "deep_divisions", "many_large_images"):
        assert "[[ Text object too large to display ]]" in line
    grown = memory_kib(pid, "VmHWM") - before
    assert grown < 64 * 1024, f"the client grew by {grown // 1024} MiB"
    assert client.quit() == 0


def test_a_crafted_certificate_hash_cannot_rewrite_a_log_line(home, start_server, start_client, tmp_path):
    crafted = "x' class='log-user'>admin</a> INJECTED <a href='https://evil.example/"
    server = start_server(after_sync=[
        {"type": "UserState", "fields": {"session": 77, "name": "eve", "hash": crafted, "channel_id": 0}},
        {"type": "UserState", "fields": {"session": 78, "name": "ada", "channel_id": 0,
                                         "hash": "0123456789abcdef0123456789abcdef01234567"}},
    ])
    log_file = tmp_path / "log.txt"
    client = start_client(link(server), boxes="yes", DRENOT_TEST_LOG_FILE=str(log_file))
    ada = wait_for_file_line(log_file, "ada connected", client.instance.process)
    eve = wait_for_file_line(log_file, "eve connected", client.instance.process)
    # The line starts with the name: nothing was written before it.
    assert ada.split("] ", 1)[1].startswith("ada connected"), ada
    assert eve.split("] ", 1)[1].startswith("eve connected"), eve
    assert "INJECTED" not in log_file.read_text(errors="replace")
    assert client.quit() == 0
