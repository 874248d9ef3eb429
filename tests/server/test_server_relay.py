"""The test server passes one client's normal speech on to the others when asked to."""

import struct

from palvor_test_server.udp import Voice


def logged_in(server, connect, name):
    client = connect(server)
    client.login(name)
    client.read_until("ServerConfig")
    return client


def test_normal_speech_is_relayed_to_other_clients_but_not_whispers(start_server, connect):
    server = start_server(echo_voice=False, relay_voice=True)
    talker = logged_in(server, connect, "Deniz")
    listener = logged_in(server, connect, "Emre")
    for target, frame_number in ((1, 4), (0, 5)):
        packet = talker.codec.encode_voice(Voice(target=target, frame_number=frame_number, payload=b"opus"),
                                           to_client=False)
        talker.send_raw(struct.pack(">HI", 1, len(packet)) + packet)
    name, payload = listener.read_until("UDPTunnel")[-1]
    relayed = listener.codec.decode(payload, from_client=False)
    assert (relayed.target, relayed.sender_session, relayed.frame_number) == (0, talker.session, 5)
    assert relayed.payload == b"opus"
