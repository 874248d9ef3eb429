"""The test server's voice side: encrypted UDP pings and voice echo, tunnelled voice, dropped UDP."""

import socket
import struct

import pytest

from palvor_test_server.ocb2 import CryptState
from palvor_test_server.udp import Ping, Voice


def logged_in(server, connect, **login):
    client = connect(server)
    client.login("Deniz", **login)
    client.read_until("ServerConfig")
    return client


def test_udp_ping_is_answered_encrypted_with_the_crypt_setup_keys(start_server, connect):
    client = logged_in(start_server(), connect)
    client.send_datagram(client.codec.encode_ping(123456789))
    plain = client.receive_datagram()
    assert plain is not None, "reply does not decrypt with the CryptSetup key and server nonce"
    assert client.codec.decode(plain, from_client=False) == Ping(timestamp=123456789)
    assert client.crypt.good == 1


@pytest.mark.parametrize("server_version, first_byte", [("1.5.0", 0x00), ("1.4.0", 0x80)])
def test_voice_is_echoed_to_the_sender_in_the_peer_format(start_server, connect, server_version, first_byte):
    server = start_server(server_version=server_version)
    client = logged_in(server, connect)
    sent = Voice(target=0, frame_number=300, payload=bytes(range(60)), terminator=True, position=[1.0, -2.5, 3.0])
    client.send_datagram(client.codec.encode_voice(sent, to_client=False))
    plain = client.receive_datagram()
    assert plain[0] == first_byte
    echo = client.codec.decode(plain, from_client=False)
    assert (echo.target, echo.sender_session, echo.frame_number) == (0, client.session, 300)
    assert (echo.payload, echo.terminator, echo.position) == (sent.payload, True, sent.position)
    entry = server.wait_for(lambda e: e.get("kind") == "voice")
    assert entry["transport"] == "udp" and entry["payload_hex"] == sent.payload.hex()


def test_whisper_echo_carries_the_whisper_context(start_server, connect):
    client = logged_in(start_server(), connect)
    client.send("VoiceTarget", id=3, targets=[])
    client.send("Ping", timestamp=1)  # the Ping reply shows that VoiceTarget was handled
    client.read_until("Ping")
    client.send_datagram(client.codec.encode_voice(Voice(target=3, frame_number=1, payload=b"x"), to_client=False))
    assert client.codec.decode(client.receive_datagram(), from_client=False).target == 2


def test_tunnelled_voice_is_echoed_through_the_tunnel(start_server, connect):
    server = start_server()
    client = logged_in(server, connect)
    packet = client.codec.encode_voice(Voice(target=0, frame_number=9, payload=b"opus"), to_client=False)
    client.send_raw(struct.pack(">HI", 1, len(packet)) + packet)
    name, payload = client.read_until("UDPTunnel")[-1]
    echo = client.codec.decode(payload, from_client=False)
    assert (echo.sender_session, echo.frame_number, echo.payload) == (client.session, 9, b"opus")
    assert server.wait_for(lambda e: e.get("kind") == "voice")["name"] == "UDPTunnel"


def test_drop_udp_mode_answers_nothing_over_udp(start_server, connect):
    server = start_server(drop_udp=True)
    client = logged_in(server, connect)
    client.udp.settimeout(0.3)
    client.send_datagram(client.codec.encode_ping(42))
    client.send_datagram(client.codec.encode_voice(Voice(frame_number=1, payload=b"v"), to_client=False))
    with pytest.raises(TimeoutError):
        client.udp.recvfrom(2048)
    assert len(server.records(event="udp_dropped")) == 2
    # The control channel still works, and the server's counters show that no datagram arrived.
    client.send("Ping", timestamp=7)
    assert client.read_until("Ping")[-1][1].good == 0
    # Switched off at run time, datagrams are answered again.
    server.set_drop_udp(False)
    client.udp.settimeout(3)
    client.send_datagram(client.codec.encode_ping(43))
    assert client.codec.decode(client.receive_datagram(), from_client=False).timestamp == 43


def test_datagram_under_a_wrong_key_is_recorded_and_ignored(start_server, connect):
    server = start_server()
    client = logged_in(server, connect)
    forged = CryptState(bytes(16), bytes(client.crypt.encrypt_nonce), bytes(16))
    client.udp.sendto(forged.encrypt(client.codec.encode_ping(1)), client.server_address)
    assert server.wait_for(lambda e: e.get("event") == "udp_undecryptable")["length"] > 4


def test_crypt_resync_request_is_answered_with_the_server_nonce(start_server, connect):
    client = logged_in(start_server(), connect)
    client.send_datagram(client.codec.encode_ping(1))
    client.receive_datagram()
    client.send("CryptSetup")
    reply = client.read_until("CryptSetup")[-1][1]
    assert reply.ListFields()[0][0].name == "server_nonce" and len(reply.ListFields()) == 1
    assert reply.server_nonce == bytes(client.crypt.decrypt_nonce)


def test_crypt_request_answer_resynchronises_the_server(start_server, connect):
    client = logged_in(start_server(after_sync=["CryptRequest"]), connect)
    request = client.read_until("CryptSetup")[-1][1]
    assert not request.ListFields()
    client.send("CryptSetup", client_nonce=bytes(client.crypt.encrypt_nonce))
    client.send("Ping", timestamp=1)
    assert client.read_until("Ping")[-1][1].resync == 1
    client.send_datagram(client.codec.encode_ping(2))
    assert client.receive_datagram() is not None


def test_connectionless_ping_gets_the_extended_reply(start_server):
    server = start_server(server_version="1.5.3", max_users=50, max_bandwidth=72000)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.settimeout(3)
        sock.sendto(bytes(4) + bytes(range(1, 9)), (server.host, server.port))
        reply, _ = sock.recvfrom(64)
    assert reply == bytes([0, 1, 5, 3]) + bytes(range(1, 9)) + struct.pack(">III", 2, 50, 72000)
