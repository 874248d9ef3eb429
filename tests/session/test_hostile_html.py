"""Hostile HTML from the server: the client stays responsive and small, and reads no local file."""

import time

import pytest

from conftest import link
from drenot_program import RpcClient

HOSTILE = {
    # 451 bytes that used to keep the GUI thread busy for good.
    "nested_tables": "<table><tr><td>" * 30 + "x",
    "unbroken_megabyte": "a" * (1 << 20),
    "unbroken_256k": "b" * (256 * 1024),
    "local_file_image": '<img src="file:///etc/hostname">',
    "endless_file_image": '<img src="file:///dev/zero">',
}


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


def wait_for_file_line(path, text, process, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path.exists():
            lines = path.read_text(errors="replace").splitlines()
            found = [line for line in lines if text in line]
            if found:
                return found[0]
        if process.poll() is not None:
            break
        time.sleep(0.05)
    raise AssertionError(f"{text!r} never reached the log file")


@pytest.mark.parametrize("where", ["welcome", "refusal"])
@pytest.mark.parametrize("name", sorted(HOSTILE))
def test_hostile_html_leaves_the_client_responsive(home, start_server, start_client, tmp_path, where, name):
    text = HOSTILE[name]
    if where == "welcome":
        server = start_server(welcome_text=text)
        expected = "Welcome message: "
    else:
        server = start_server(reject={"type": "None", "reason": text})
        expected = "Server connection rejected: "
    log_file = tmp_path / "log.txt"
    client = start_client(link(server), boxes="yes", DRENOT_TEST_LOG_FILE=str(log_file))
    line = wait_for_file_line(log_file, expected, client.instance.process)
    if name.startswith("unbroken"):
        assert "[[ Text object too large to display ]]" in line

    rpc = RpcClient(home.socket_path)
    try:
        for _ in range(5):
            started = time.monotonic()
            rpc.request(b"<url/>")
            assert time.monotonic() - started < 1.0
            time.sleep(0.2)
    finally:
        rpc.close()
    assert peak_memory_kib(client.instance.process.pid) < 200 * 1024
    assert client.quit() == 0
