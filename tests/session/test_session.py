"""The program connected to the scripted server: authentication, refusals, certificates, voice paths."""

import sqlite3
import time
import xml.etree.ElementTree as ET

from conftest import link, pinned_digests
from drenot_program import RpcClient


def authentications(server):
    return [entry["message"] for entry in server.records(name="Authenticate")]


def wait_for_authentications(server, count, timeout=10.0):
    """The Authenticate messages the server recorded, once there are count of them (or the time is up).

    The client's log runs ahead of the server's record: having seen the client connect, a test still
    waits for the server to have written the message down."""
    deadline = time.monotonic() + timeout
    while len(authentications(server)) < count and time.monotonic() < deadline:
        time.sleep(0.05)
    return authentications(server)


def test_first_connection_asks_about_the_certificate_then_connects(home, start_server, start_client):
    server = start_server()
    client = start_client(link(server, path="/Games"), boxes="yes")
    client.wait_for_log("Connected.")
    client.wait_for_log("Welcome message: Welcome to the Palvor test server.")

    boxes = home.message_boxes()
    assert len(boxes) == 1
    assert "Server presented a certificate which failed verification." in boxes[0]["text"]
    assert boxes[0]["defaultButton"] == "no"
    assert pinned_digests(home) == {("127.0.0.1", server.port): server.certificate.sha1}

    version = server.wait_for(lambda e: e.get("name") == "Version")["message"]
    assert version["release"] == "1.5.3"
    assert version["version_v2"] == 0x0001000500030000
    assert [a["username"] for a in wait_for_authentications(server, 1)] == ["alice"]

    # The link's channel path is where the client asks to go once the session has started.
    move = server.wait_for(lambda e: e.get("name") == "UserState" and "channel_id" in e.get("message", {}))
    assert move["message"]["channel_id"] == 2

    client.quit()


def test_a_pinned_certificate_connects_without_asking(home, start_server, start_client):
    server = start_server()
    first = start_client(link(server), boxes="yes")
    first.wait_for_log("Connected.")
    first.quit()

    boxes_before = len(home.message_boxes())
    second = start_client(link(server), boxes="no")
    second.wait_for_log("Connected.")
    assert len(home.message_boxes()) == boxes_before
    second.quit()


def test_declining_the_certificate_never_authenticates(home, start_server, start_client):
    server = start_server()
    client = start_client(link(server, password="secret"), boxes="no")
    client.wait_for_log("SSL Verification failed")
    client.wait_for_boxes(1)
    assert authentications(server) == []
    assert pinned_digests(home) == {}
    assert "Connected." not in client.log_lines()
    client.quit()


def test_a_changed_certificate_names_both_digests_and_is_refused(home, start_server, start_client):
    old = start_server()
    port = old.port
    old.stop()
    old_digest = "0" * 40
    home.data_dir.mkdir(parents=True, exist_ok=True)
    with sqlite3.connect(str(home.data_dir / "palvor.sqlite")) as database:
        database.execute("CREATE TABLE IF NOT EXISTS `cert` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "`hostname` TEXT, `port` INTEGER, `digest` TEXT)")
        database.execute("INSERT INTO cert (hostname, port, digest) VALUES (?, ?, ?)", ("127.0.0.1", port, old_digest))

    server = start_server(port=port)
    client = start_client(link(server), boxes="no")
    boxes = client.wait_for_boxes(1)
    assert len(boxes) == 1
    text = boxes[0]["text"]
    assert "<b>WARNING:</b> The server presented a certificate that was different from the stored one." in text
    assert "Expected certificate digest (SHA-1):\t00:00:00" in text
    assert authentications(server) == []
    assert pinned_digests(home) == {("127.0.0.1", port): old_digest}
    client.quit()


def test_a_wrong_password_is_asked_again_and_the_retry_connects(home, start_server, start_client):
    server = start_server(password="right")
    client = start_client(link(server, password="wrong"), boxes="yes", answers="right")
    rejected = client.wait_for_log("Server connection rejected: Wrong password.")
    client.wait_for_log("Connected.", after=rejected)

    assert [a.get("password") for a in wait_for_authentications(server, 2)] == ["wrong", "right"]
    # The refusal already said why; the disconnection that follows it is not reported again.
    assert not any(line.startswith("Server connection failed") for line in client.log_lines())
    client.quit()


def test_cancelling_the_password_prompt_stays_disconnected(home, start_server, start_client):
    server = start_server(password="right")
    client = start_client(link(server, password="wrong"), boxes="yes", answers="<cancel>")
    client.wait_for_log("Server connection rejected: Wrong password.")
    server.wait_for(lambda e: e.get("name") == "Authenticate")
    client.instance.wait_for_console("ModalDialog: scripted answer")
    assert len(authentications(server)) == 1
    client.quit()


def test_a_server_that_drops_udp_moves_voice_to_tcp_and_is_remembered(home, start_server, start_client):
    server = start_server(drop_udp=True)
    client = start_client(link(server), boxes="yes", DRENOT_TEST_TIME_SCALE="0.05")
    client.wait_for_log("Connected.")
    client.wait_for_log("UDP packets cannot be sent to or received from the server. Switching to TCP mode.", timeout=30)
    with sqlite3.connect(str(home.data_dir / "palvor.sqlite")) as database:
        assert database.execute("SELECT COUNT(*) FROM udp").fetchone()[0] == 1
    client.quit()


def test_remote_control_reports_the_own_position_as_a_link(home, start_server, start_client):
    server = start_server()
    client = start_client(link(server, path="/Lobby/Quiet corner"), boxes="yes")
    client.wait_for_log("Connected.")
    server.wait_for(lambda e: e.get("name") == "UserState" and e.get("message", {}).get("channel_id") == 3)

    rpc = RpcClient(home.socket_path)
    try:
        expected = f"palvor://alice@127.0.0.1:{server.port}/Lobby/Quiet%20corner?version=1.2.0"
        deadline = time.monotonic() + 10
        href = None
        while time.monotonic() < deadline and href != expected:
            reply = ET.fromstring(rpc.request(b"<url/>"))
            href = reply.findtext("href")
            time.sleep(0.05)
        assert href == expected
    finally:
        rpc.close()
    client.quit()


def test_a_link_to_another_server_replaces_the_connection(home, start_server, start_client):
    first = start_server()
    second = start_server()
    # The first server's certificate, the question before leaving it, the second server's certificate.
    client = start_client(link(first), boxes="yes;yes;yes")
    connected = client.wait_for_log("Connected.")

    rpc = RpcClient(home.socket_path)
    try:
        rpc.request(f"<url><href>{link(second, user='deniz')}</href></url>".encode())
    finally:
        rpc.close()
    client.wait_for_log("Connected.", after=connected + 1)
    question = client.wait_for_boxes(2)[1]
    assert question["title"] == "Drenot"
    assert f"127.0.0.1:{second.port}" in question["text"] and question["defaultButton"] == "no"
    assert [a["username"] for a in wait_for_authentications(second, 1)] == ["deniz"]
    assert not any("rejected" in line for line in client.log_lines())
    first.wait_for(lambda e: e.get("event") == "disconnected")
    client.quit()


def test_declining_to_leave_the_server_keeps_the_connection(home, start_server, start_client):
    first = start_server()
    second = start_server()
    client = start_client(link(first), boxes="yes;no")
    client.wait_for_log("Connected.")

    rpc = RpcClient(home.socket_path)
    try:
        rpc.request(f"<url><href>{link(second, user='deniz')}</href></url>".encode())
    finally:
        rpc.close()
    assert len(client.wait_for_boxes(2)) == 2
    time.sleep(1)
    assert wait_for_authentications(second, 1, timeout=0.5) == []
    assert not any(e.get("event") == "disconnected" for e in first.records())
    client.quit()
