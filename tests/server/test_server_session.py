"""The test server's control channel: session start, rejections, pings, scripts and the record."""

import json
import os
import subprocess
import sys
import time

import pytest


def names(messages):
    return [name for name, _ in messages]


def test_session_start_comes_in_the_order_the_client_expects(start_server, connect):
    server = start_server()
    client = connect(server)
    assert client.certificate_sha1 == server.certificate.sha1
    received = client.login("Deniz")
    received += client.read_until("ServerConfig")
    order = names(received)

    assert order[0] == "Version"
    assert order[1:3] == ["CryptSetup", "CodecVersion"]
    assert order[-2:] == ["ServerSync", "ServerConfig"]
    assert order.index("ChannelState") < order.index("UserState")
    # Every channel comes after its parent; links follow once all channels are known.
    seen = set()
    for name, message in received:
        if name == "ChannelState" and message.HasField("name"):
            assert not message.HasField("parent") or message.parent in seen
            seen.add(message.channel_id)
    link_states = [m for n, m in received if n == "ChannelState" and m.links]
    assert link_states and all(not m.HasField("name") for m in link_states)

    sync = received[order.index("ServerSync")][1]
    user_states = [m for n, m in received if n == "UserState"]
    # The local user's own UserState is there before ServerSync names its session.
    assert [m.name for m in user_states] == ["Bora", "Ceren", "Deniz"]
    assert user_states[-1].session == sync.session
    assert len({m.session for m in user_states}) == 3
    crypt = received[1][1]
    assert len(crypt.key) == len(crypt.client_nonce) == len(crypt.server_nonce) == 16


@pytest.mark.parametrize("settings, username, password, reject_type", [
    ({"password": "sesame"}, "Deniz", "wrong", "WrongServerPW"),
    ({"password": "sesame"}, "Deniz", None, "WrongServerPW"),
    ({"registered": [{"name": "Emre", "user_id": 7, "password": "own"}]}, "Emre", "wrong", "WrongUserPW"),
    ({}, "Bora", None, "UsernameInUse"),
    ({}, " Deniz", None, "InvalidUsername"),
    ({"max_users": 2}, "Deniz", None, "ServerFull"),
    ({"min_client_version": "1.6.0"}, "Deniz", None, "WrongVersion"),
    ({"reject": {"type": "NoCertificate", "reason": "a<b"}}, "Deniz", None, "NoCertificate"),
])
def test_login_is_rejected_and_the_connection_closed(start_server, connect, schema, settings, username, password,
                                                     reject_type):
    server = start_server(**settings)
    client = connect(server)
    received = client.login(username, password)
    name, reject = received[-1]
    assert name == "Reject"
    assert schema.control.Reject.RejectType.Name(reject.type) == reject_type
    assert reject.reason
    assert "CryptSetup" not in names(received)
    with pytest.raises(EOFError):
        client.read()


@pytest.mark.parametrize("settings, username, password", [
    ({"password": "sesame"}, "Deniz", "sesame"),
    # A registered user logs in with the own password instead of the server's.
    ({"password": "sesame", "registered": [{"name": "Emre", "user_id": 7, "password": "own"}]}, "Emre", "own"),
])
def test_right_password_is_accepted(start_server, connect, settings, username, password):
    client = connect(start_server(**settings))
    assert names(client.login(username, password))[-1] == "ServerSync"


def test_access_tokens_open_restricted_channels(start_server, connect):
    server = start_server()
    results = {}
    for username, tokens in (("Deniz", []), ("Emre", ["letmein"])):
        client = connect(server)
        received = client.login(username, tokens=tokens)
        private = [m for n, m in received if n == "ChannelState" and m.name == "Private"][0]
        assert private.is_enter_restricted
        results[username] = private.can_enter
    assert results == {"Deniz": False, "Emre": True}


def test_tcp_ping_is_answered_with_the_timestamp_and_counters(start_server, connect):
    client = connect(start_server())
    client.login("Deniz")
    client.send("Ping", timestamp=987654321012, good=3)
    reply = client.read_until("Ping")[-1][1]
    assert reply.timestamp == 987654321012
    assert reply.HasField("good") and reply.HasField("lost")


def test_tcp_pings_go_unanswered_when_the_script_says_so(start_server, connect):
    client = connect(start_server(tcp_ping_reply=False, session_start=["ServerSync"]))
    client.login("Deniz")
    client.send("Ping", timestamp=5)
    client.tls.settimeout(0.3)
    with pytest.raises(TimeoutError):
        client.read()


def test_record_holds_what_the_client_sent(start_server, connect, tmp_path):
    record_file = tmp_path / "record.jsonl"
    server = start_server(password="sesame", record_path=str(record_file))
    client = connect(server)
    client.login("Deniz", "sesame", tokens=["a", "b"])
    client.send("UserState", self_mute=True)
    server.wait_for(lambda e: e.get("name") == "UserState")

    sent = [e for e in server.records() if e.get("transport") == "tcp"]
    assert [e["name"] for e in sent] == ["Version", "Authenticate", "UserState"]
    assert sent[0]["message"]["version_v2"] == (1 << 48) | (5 << 32) | (3 << 16)
    assert sent[1]["message"] == {"username": "Deniz", "password": "sesame", "tokens": ["a", "b"], "opus": True}
    assert sent[2]["message"] == {"self_mute": True}
    lines = [json.loads(line) for line in record_file.read_text().splitlines()]
    assert [e for e in lines if e.get("transport") == "tcp"] == sent
    assert oct(os.stat(record_file).st_mode & 0o777) == "0o600"


def test_user_state_changes_are_applied_and_echoed(start_server, connect):
    server = start_server()
    client = connect(server)
    client.login("Deniz")
    client.send("UserState", channel_id=3, self_deaf=True)
    update = client.read_until("UserState")[-1][1]
    assert (update.session, update.actor, update.channel_id, update.self_deaf) == (client.session,) * 2 + (3, True)
    client.send("UserState", channel_id=4)  # restricted, no token
    assert client.read_until("PermissionDenied", "UserState")[-1][0] == "PermissionDenied"


def test_script_messages_and_rules(start_server, connect, schema):
    server = start_server(
        after_sync=[{"type": "TextMessage", "fields": {"actor": 1, "session": ["$session"], "message": "hello"}}],
        rules=[{"on": "TextMessage", "match": {"message": "ping?"}, "once": True,
                "reply": [{"type": "TextMessage", "fields": {"actor": 2, "message": "pong!"}},
                          {"raw": {"type": 11, "hex": ""}}]}])
    client = connect(server)
    client.login("Deniz")
    greeting = client.read_until("TextMessage")[-1][1]
    assert list(greeting.session) == [client.session] and greeting.message == "hello"

    client.send("TextMessage", message="ping?")
    assert client.read_until("TextMessage")[-1][1].message == "pong!"
    # The raw frame is sent exactly as given: an empty TextMessage, which lacks its required field.
    header = client._read_exactly(6)
    assert header == bytes([0, 11, 0, 0, 0, 0])
    client.send("TextMessage", message="ping?")  # a rule marked once fires once
    client.send("Ping", timestamp=1)
    assert client.read_until("Ping", "TextMessage")[-1][0] == "Ping"


def test_custom_session_start_and_closing_script(start_server, connect):
    server = start_server(session_start=["CryptSetup", "ServerSync"],
                          after_sync=[{"action": "sleep", "seconds": 0.05}, {"action": "disconnect"}])
    client = connect(server)
    assert names(client.login("Deniz")) == ["Version", "CryptSetup", "ServerSync"]
    with pytest.raises(EOFError):
        client.read()
    server.wait_for(lambda e: e.get("event") == "disconnected")


def test_frame_longer_than_the_limit_ends_the_connection(start_server, connect):
    server = start_server()
    client = connect(server)
    client.read()  # the server's Version
    client.send_raw(bytes([0, 11, 0, 0x80, 0, 0]))
    entry = server.wait_for(lambda e: e.get("event") == "frame_too_large")
    assert entry["length"] == 0x800000
    with pytest.raises((EOFError, ConnectionError)):
        client.read()


def test_unparsable_message_is_recorded_with_its_bytes(start_server, connect):
    server = start_server()
    client = connect(server)
    client.send_raw(bytes([0, 11, 0, 0, 0, 2, 0xFF, 0xFF]))
    entry = server.wait_for(lambda e: e.get("type") == 11)
    assert entry["parse_error"] and entry["payload_hex"] == "ffff"


def test_command_line_writes_port_and_digest(tmp_path, schema):
    from palvor_test_server.client import ProtocolClient

    info_file = tmp_path / "info.json"
    source = os.path.dirname(os.path.abspath(__file__))
    process = subprocess.Popen(
        [sys.executable, "-m", "palvor_test_server", "--host", "127.0.0.1", "--port", "0",
         "--info-file", str(info_file), "--password", "sesame", "--lifetime", "30"],
        cwd=source, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 10
        while not info_file.exists():
            assert process.poll() is None, process.stderr.read().decode()
            assert time.monotonic() < deadline
            time.sleep(0.02)
        info = json.loads(info_file.read_text())
        assert info["host"] == "127.0.0.1" and info["pid"] == process.pid
        with ProtocolClient(info["host"], info["port"], schema) as client:
            assert client.certificate_sha1 == info["certificate_sha1"]
            assert names(client.login("Deniz", "sesame"))[-1] == "ServerSync"
    finally:
        process.terminate()
        process.communicate(timeout=10)
    assert process.returncode == 0
    assert not info_file.exists()


def test_command_line_refuses_addresses_beyond_loopback(tmp_path):
    source = os.path.dirname(os.path.abspath(__file__))
    result = subprocess.run([sys.executable, "-m", "palvor_test_server", "--host", "0.0.0.0",
                             "--info-file", str(tmp_path / "info.json")],
                            cwd=source, capture_output=True, timeout=30)
    assert result.returncode != 0 and b"loopback" in result.stderr
    assert not (tmp_path / "info.json").exists()


def test_other_clients_see_arrival_and_departure(start_server, connect):
    server = start_server()
    first = connect(server)
    first.login("Deniz")
    first.read_until("ServerConfig")
    second = connect(server)
    seen = [m.name for n, m in second.login("Emre") if n == "UserState"]
    assert seen == ["Bora", "Ceren", "Deniz", "Emre"]
    arrival = first.read_until("UserState")[-1][1]
    assert (arrival.session, arrival.name) == (second.session, "Emre")
    second.close()
    assert first.read_until("UserRemove")[-1][1].session == second.session
