"""The test server's UDP packet codec and prefix-coded integers."""

import pytest

from palvor_test_server.udp import UdpCodec, Voice, VarintError, VarintReader, write_varint


@pytest.mark.parametrize("value, encoded", [
    (0x7F, "7f"), (0x80, "8080"), (300, "812c"), (0x3FFF, "bfff"), (0x4000, "c04000"),
    (0x10000000, "f010000000"), (1 << 32, "f40000000100000000"),
    (-1, "fc"), (-4, "ff"), (-5, "f804"), (-(1 << 32), "f8f0ffffffff"),
])
def test_varint_encodings(value, encoded):
    assert write_varint(value).hex() == encoded
    assert VarintReader(bytes.fromhex(encoded)).integer() == value & ((1 << 64) - 1)


@pytest.mark.parametrize("data", ["c040", "f8" * 9 + "00", ""])
def test_varint_reader_refuses_short_or_endless_input(data):
    with pytest.raises(VarintError):
        VarintReader(bytes.fromhex(data)).integer()


def test_legacy_packet_from_the_server(schema):
    payload = bytes(range(60))
    packet = bytes([0x80, 0x05, 0x81, 0x2C, 0x3C]) + payload
    codec = UdpCodec(schema.udp, protobuf=False)
    voice = codec.decode(packet, from_client=False)
    assert (voice.target, voice.sender_session, voice.frame_number, voice.payload) == (0, 5, 300, payload)
    assert not voice.terminator and voice.position is None
    assert codec.encode_voice(voice, to_client=True) == packet
    assert codec.decode(packet + bytes(13), from_client=False) is None
    assert codec.decode(packet + bytes(12), from_client=False).position == [0.0, 0.0, 0.0]
    assert codec.decode(bytes([0xA0]) + packet[1:], from_client=False) is None  # legacy type 5


@pytest.mark.parametrize("protobuf, position, size", [(False, None, 64), (False, [1, 2, 3], 76),
                                                       (True, None, 68), (True, [1, 2, 3], 82)])
def test_client_packet_sizes(schema, protobuf, position, size):
    codec = UdpCodec(schema.udp, protobuf)
    voice = Voice(target=0, frame_number=300, payload=bytes(60), position=position)
    packet = codec.encode_voice(voice, to_client=False)
    assert len(packet) == size
    assert codec.decode(packet, from_client=True) == Voice(target=0, frame_number=300, payload=bytes(60),
                                                           position=position)


def test_protobuf_audio_needs_payload_and_three_coordinates(schema):
    codec = UdpCodec(schema.udp, protobuf=True)
    assert codec.decode(b"\x00" + schema.udp.Audio(frame_number=1).SerializeToString()) is None
    two = schema.udp.Audio(opus_data=b"x", positional_data=[1.0, 2.0])
    assert codec.decode(b"\x00" + two.SerializeToString()) is None
