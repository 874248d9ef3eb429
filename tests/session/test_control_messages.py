"""The server's control messages about users, channels, chat and refusals, as the program logs them."""

import re
import time
import xml.etree.ElementTree as ET

from conftest import link
from drenot_program import RpcClient

NEWCOMER = 50


def user_state(**fields):
    return {"type": "UserState", "fields": fields}


def wait_for_file_line(path, text, process, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path.exists():
            for line in path.read_text(errors="replace").splitlines():
                if text in line:
                    return line
        if process.poll() is not None:
            break
        time.sleep(0.05)
    raise AssertionError(f"{text!r} never reached the log file")


def assert_responsive(home, limit=1.0):
    rpc = RpcClient(home.socket_path)
    try:
        for _ in range(3):
            started = time.monotonic()
            rpc.request(b"<url/>")
            assert time.monotonic() - started < limit
    finally:
        rpc.close()


def test_a_user_arrives_moves_talks_and_leaves(home, start_server, start_client, tmp_path):
    server = start_server()
    log_file = tmp_path / "log.txt"
    client = start_client(link(server), boxes="yes", DRENOT_TEST_LOG_FILE=str(log_file))
    synced = client.wait_for_log("Welcome message:")

    server.send([
        user_state(session=NEWCOMER, name="Dilek", channel_id=0),
        user_state(session=NEWCOMER, actor=NEWCOMER, channel_id=1),
        user_state(session=NEWCOMER, actor=NEWCOMER, name="Dila"),
        {"type": "TextMessage", "fields": {"actor": NEWCOMER, "channel_id": [0], "message": "hi <b>all</b>"}},
        {"type": "TextMessage", "fields": {"actor": NEWCOMER, "session": ["$session"], "message": "psst"}},
        {"type": "PermissionDenied", "fields": {"type": "ChannelFull"}},
        {"type": "UserRemove", "fields": {"session": NEWCOMER}},
    ])
    expected = ["Dilek connected and entered channel.", "Dilek moved to Lobby.", "Dilek renamed to Dila.",
                "(Channel) Dila: hi all", "(Private) Dila: psst", "Channel is full.", "Dila disconnected."]
    for text in expected:
        synced = client.wait_for_log(text, after=synced)
    # What the log shows is what the log file received.
    wait_for_file_line(log_file, "Dila disconnected.", client.instance.process)
    client.quit()


def test_removing_the_own_channel_ends_the_connection(home, start_server, start_client):
    server = start_server(default_channel=1)
    client = start_client(link(server), boxes="yes")
    client.wait_for_log("Welcome message:")
    server.send([{"type": "ChannelRemove", "fields": {"channel_id": 1}}])
    client.wait_for_log("Protocol violation. Server sent remove for occupied channel.")
    server.wait_for(lambda e: e.get("event") == "disconnected", timeout=10)
    client.quit()


def test_hostile_channel_states_change_nothing_and_cost_no_freeze(home, start_server, start_client, tmp_path):
    server = start_server()
    log_file = tmp_path / "log.txt"
    client = start_client(link(server, path="/Lobby/Quiet corner"), boxes="yes", DRENOT_TEST_LOG_FILE=str(log_file))
    synced = client.wait_for_log("Welcome message:")
    client.wait_for_log("You joined Quiet corner.", after=synced)

    flood = [{"type": "ChannelState", "fields": {"channel_id": 1000 + i, "parent": 0, "name": f"Flood {i:05d}"}}
             for i in range(10000)]
    server.send([
        # Lobby (1) below its own child Quiet corner (3), and itself as its own parent.
        {"type": "ChannelState", "fields": {"channel_id": 1, "parent": 3, "name": "Hijacked"}},
        {"type": "ChannelState", "fields": {"channel_id": 1, "parent": 1}},
        {"type": "ChannelState", "fields": {"channel_id": 9999, "name": "No parent"}},
        user_state(session=777, self_mute=True),
        {"type": "UserRemove", "fields": {"session": 778}},
    ] + flood + [
        {"type": "TextMessage", "fields": {"actor": 1, "channel_id": [0], "message": "x" * (5 * 1024 * 1024)}},
        {"type": "TextMessage", "fields": {"channel_id": [0], "message": "after the flood"}},
    ])
    started = time.monotonic()
    client.wait_for_log("after the flood", after=synced, timeout=60)
    elapsed = time.monotonic() - started
    line = wait_for_file_line(log_file, "(Channel) Bora:", client.instance.process)
    assert "[[ Text object too large to display ]]" in line
    assert elapsed < 30, f"10,000 channel states took {elapsed:.1f} s"
    assert_responsive(home)

    # The cycle was refused with its name: the own channel's path is what it was.
    rpc = RpcClient(home.socket_path)
    try:
        href = ET.fromstring(rpc.request(b"<url/>")).findtext("href")
    finally:
        rpc.close()
    assert href == f"palvor://alice@127.0.0.1:{server.port}/Lobby/Quiet%20corner?version=1.2.0"
    client.quit()


def test_a_flood_of_refusals_for_unknown_sessions_costs_a_line_a_second(home, start_server, start_client):
    server = start_server()
    client = start_client(link(server), boxes="yes")
    client.wait_for_log("Welcome message:")
    refusal = {"type": "PermissionDenied", "fields": {"type": "Permission", "session": 999, "channel_id": 0}}
    started = time.monotonic()
    server.send([refusal] * 10000 + [{"action": "sleep", "seconds": 1.2}, refusal,
                                     {"type": "TextMessage", "fields": {"channel_id": [0], "message": "after"}}])
    client.wait_for_log("after", timeout=60)
    elapsed = time.monotonic() - started
    warning = "MainWindow: Message for nonexistent victim 999."
    lines = [line for line in home.console_lines() if warning in line]
    assert 2 <= len(lines) <= elapsed + 2, lines
    # Every refusal is accounted for: each line stands for itself and for those it says were left out.
    counted = 0
    for line in lines:
        match = re.search(r"\((\d+) more like it left out\)", line)
        counted += 1 + (int(match.group(1)) if match else 0)
    assert counted == 10001, lines
    client.quit()
