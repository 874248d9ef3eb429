"""The remote control of the running instance over its local socket."""

import os
import shutil
import subprocess
import time
import xml.etree.ElementTree as ET

import pytest


def children(reply: bytes):
    root = ET.fromstring(reply)
    assert root.tag == "reply"
    return [(child.tag, child.text or "") for child in root]


@pytest.mark.parametrize("request_xml, expected", [
    (b"<focus/>", [("succeeded", "true")]),
    (b'<focus reqid="7"/>', [("reqid", "7"), ("succeeded", "true")]),
    (b"<Focus/>", [("succeeded", "false")]),
    (b"<nonsense><reqid>x</reqid></nonsense>", [("reqid", "x"), ("succeeded", "false")]),
    (b"<url/>", [("succeeded", "true")]),
    (b"<url><href>palvor://alice@127.0.0.1:1/Lobby</href></url>", [("succeeded", "true")]),
    (b"<url><href>https://voice.example/</href></url>", [("succeeded", "false")]),
    (b"<self><mute>true</mute></self>", [("succeeded", "true")]),
])
def test_requests_and_replies(start, rpc, request_xml, expected):
    instance = start()
    client = rpc()
    assert children(client.request(request_xml)) == expected
    assert instance.quit() == 0


def test_url_request_opens_a_palvor_url_only(start, rpc, home):
    instance = start(DRENOT_TEST_LOG_MIRROR="1")
    client = rpc()
    client.request(b"<url><href>https://other.example/</href></url>")
    # Port 1 on loopback refuses at once, so the attempt that follows ends without leaving the machine.
    client.request(b"<url><href>palvor://alice@127.0.0.1:1/Lobby</href></url>")
    instance.wait_for_console("Log: Opening URL palvor://alice@127.0.0.1:1/Lobby")
    instance.wait_for_console("Log: Connecting to server 127.0.0.1.")
    assert not any("other.example" in line for line in home.console_lines())
    assert instance.quit() == 0


def test_request_delivered_byte_by_byte_runs_once(start, rpc):
    instance = start()
    client = rpc()
    for byte in b'<focus reqid="9">\n <x>1</x>\n</focus>\n':
        client.send(bytes([byte]))
        time.sleep(0.002)
    assert children(client.reply()) == [("reqid", "9"), ("succeeded", "true"), ]
    client.sock.settimeout(0.5)
    with pytest.raises(OSError):
        client.sock.recv(1)  # nothing more: executed once
    assert instance.quit() == 0


def test_two_requests_back_to_back_get_two_replies_in_order(start, rpc):
    instance = start()
    client = rpc()
    client.send(b'<focus reqid="1"/>\n<Focus reqid="2"/>')
    assert children(client.reply()) == [("reqid", "1"), ("succeeded", "true")]
    assert children(client.reply()) == [("reqid", "2"), ("succeeded", "false")]
    assert instance.quit() == 0


def test_malformed_text_drops_the_connection(start, rpc, home):
    instance = start()
    client = rpc()
    client.send(b"hello, this is not xml")
    client.sock.settimeout(5)
    assert client.sock.recv(100) == b""
    instance.wait_for_console("Malformed 3")
    # The service keeps answering new connections.
    assert children(rpc().request(b"<focus/>")) == [("succeeded", "true")]
    assert instance.quit() == 0


# Each sequence of "self" requests, starting unmuted and undeafened, and the saved outcome.
SELF_CASES = [
    ([b"<self><mute>true</mute></self>"], {"mute": True}),
    ([b"<self><mute>true</mute></self>", b"<self><mute>true</mute></self>"], {"mute": True}),
    ([b'<self mute="true"/>', b'<self unmute="true"/>'], {}),
    ([b"<self><mute>1</mute><unmute>1</unmute></self>"], {}),
    ([b"<self><togglemute>0</togglemute></self>"], {"mute": True}),
    ([b"<self><togglemute>yes</togglemute></self>", b"<self><togglemute/></self>"], {}),
    ([b"<self><deaf>deaf</deaf></self>"], {"mute": True, "deaf": True}),
    # Deafening muted as well, so undeafening unmutes again.
    ([b"<self><deaf>true</deaf></self>", b"<self><undeaf>true</undeaf></self>"], {}),
    ([b"<self><mute>true</mute></self>", b"<self><deaf>true</deaf></self>", b"<self><undeaf>true</undeaf></self>"],
     {"mute": True}),
    ([b"<self><mute>false</mute></self>"], {}),
]


@pytest.mark.parametrize("requests, saved", SELF_CASES)
def test_self_requests_change_mute_and_deaf(start, rpc, home, requests, saved):
    instance = start()
    client = rpc()
    for request in requests:
        assert children(client.request(request)) == [("succeeded", "true")]
    assert instance.quit() == 0
    audio = home.settings().get("audio", {})
    assert {key: audio[key] for key in ("mute", "deaf") if key in audio} == saved


def test_rpc_command_line_reaches_the_instance(start, home):
    instance = start()
    result = home.run("rpc", "mute")
    assert result.returncode == 0
    result = home.run("rpc", "deaf")
    assert result.returncode == 0
    assert instance.quit() == 0
    assert home.settings()["audio"] == {"mute": True, "deaf": True}


def test_talking_requests_succeed(start, rpc):
    instance = start()
    client = rpc()
    assert children(client.request(b"<self><starttalking/></self>")) == [("succeeded", "true")]
    assert children(client.request(b"<self><stoptalking/></self>")) == [("succeeded", "true")]
    assert instance.quit() == 0


PEER_SCRIPT = r"""
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(5)
try:
    s.connect(sys.argv[1])
except OSError as error:
    sys.stdout.write("noconnect")
    sys.exit(2)
try:
    time.sleep(0.2)
    s.sendall(b"<focus/>")
    data = s.recv(100)
except OSError:
    data = b""
sys.stdout.write("reply" if data else "dropped")
"""


def test_peer_of_another_user_is_refused(start, home):
    setpriv = shutil.which("setpriv")
    if os.geteuid() != 0 or not setpriv:
        pytest.skip("running a peer as another user needs root and setpriv")
    instance = start()
    # The peer keeps the right to open the owner-only socket, so only the server's own check of the
    # peer's user id can refuse it.
    result = subprocess.run(
        [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=+dac_override",
         "--ambient-caps=+dac_override", "/usr/bin/python3", "-c", PEER_SCRIPT, str(home.socket_path)],
        capture_output=True, text=True, timeout=15)
    if result.stdout not in ("dropped", "reply"):
        pytest.skip(f"the peer could not run as another user: {result.stdout} {result.stderr.strip()}")
    assert result.stdout == "dropped"
    instance.wait_for_console("SocketRPC: Refused a connection from user id 65534")
    assert instance.quit() == 0
