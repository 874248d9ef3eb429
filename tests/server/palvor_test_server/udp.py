"""Voice and ping packets of the UDP format, in both the legacy and the protobuf form.

The same packets travel unencrypted inside UDPTunnel control frames. Peers from version 1.5.0 on
speak the protobuf form: a type byte (0 audio, 1 ping) followed by a PalvorUDP message. Older peers
speak the legacy form: a header byte (type in bits 7-5, target or context in bits 4-0) followed by
prefix-coded integers.
"""

import struct
from dataclasses import dataclass, field
from typing import List, Optional

MAX_PACKET = 1024
PROTOBUF_FROM_VERSION = 0x0001000500000000

LEGACY_OPUS = 4
LEGACY_PING = 1
LEGACY_CODECS = {0: "celt_alpha", 2: "speex", 3: "celt_beta", 4: "opus"}


class VarintError(ValueError):
    pass


def write_varint(value):
    """Prefix-coded integer of the legacy format; value is a signed or unsigned 64-bit number."""
    value &= (1 << 64) - 1
    out = bytearray()
    if value >> 63:
        complement = ~value & ((1 << 64) - 1)
        if complement < (1 << 32):
            if complement <= 3:
                return bytes([0xFC | complement])
            out.append(0xF8)
            value = complement
    if value < 0x80:
        out.append(value)
    elif value < 0x4000:
        out += bytes([0x80 | (value >> 8), value & 0xFF])
    elif value < 0x200000:
        out += bytes([0xC0 | (value >> 16), (value >> 8) & 0xFF, value & 0xFF])
    elif value < 0x10000000:
        out += bytes([0xE0 | (value >> 24)]) + (value & 0xFFFFFF).to_bytes(3, "big")
    elif value < (1 << 32):
        out += b"\xF0" + value.to_bytes(4, "big")
    else:
        out += b"\xF4" + value.to_bytes(8, "big")
    return bytes(out)


class VarintReader:
    def __init__(self, data):
        self.data = bytes(data)
        self.pos = 0

    @property
    def left(self):
        return len(self.data) - self.pos

    def _take(self, count):
        if self.left < count:
            raise VarintError("read past the end")
        chunk = self.data[self.pos:self.pos + count]
        self.pos += count
        return chunk

    def integer(self, depth=0):
        first = self._take(1)[0]
        if first < 0x80:
            return first
        if first < 0xC0:
            return ((first & 0x3F) << 8) | self._take(1)[0]
        if first < 0xE0:
            return ((first & 0x1F) << 16) | int.from_bytes(self._take(2), "big")
        if first < 0xF0:
            return ((first & 0x0F) << 24) | int.from_bytes(self._take(3), "big")
        if first < 0xF4:
            return int.from_bytes(self._take(4), "big")
        if first < 0xF8:
            return int.from_bytes(self._take(8), "big")
        if first < 0xFC:
            if depth >= 8:
                raise VarintError("too many complement prefixes")
            return ~self.integer(depth + 1) & ((1 << 64) - 1)
        return ~(first & 0x03) & ((1 << 64) - 1)

    def floats(self, count):
        return list(struct.unpack("<%df" % count, self._take(4 * count)))

    def rest(self, count):
        return self._take(count)


@dataclass
class Voice:
    target: int = 0          # client to server: voice target; server to client: context
    sender_session: int = 0  # server to client only
    frame_number: int = 0
    payload: bytes = b""
    terminator: bool = False
    position: Optional[List[float]] = None
    volume_adjustment: float = 0.0  # protobuf form only, 0 = absent
    codec: str = "opus"

    def to_record(self):
        record = {"kind": "voice", "target": self.target, "frame_number": self.frame_number,
                  "payload_hex": self.payload.hex(), "terminator": self.terminator, "codec": self.codec}
        if self.position is not None:
            record["position"] = self.position
        return record


@dataclass
class Ping:
    timestamp: int = 0
    request_extended: bool = False
    extended: Optional[dict] = field(default=None)  # server_version, user_count, max_user_count, max_bandwidth

    def to_record(self):
        record = {"kind": "ping", "timestamp": self.timestamp}
        if self.request_extended:
            record["request_extended_information"] = True
        return record


class UdpCodec:
    """Encodes and decodes packets for one peer. `protobuf` picks the form; `from_client` tells
    which direction the decoder reads (client packets carry no sender session in legacy form)."""

    def __init__(self, proto_udp, protobuf):
        self._pb = proto_udp
        self.protobuf = protobuf

    # -- decoding ---------------------------------------------------------------------------------

    def decode(self, packet, from_client=True):
        """Returns a Voice or Ping, or None when the packet is not valid in this peer's form."""
        packet = bytes(packet)
        if len(packet) < 2:
            return None
        if self.protobuf:
            return self._decode_protobuf(packet)
        return self._decode_legacy(packet, from_client)

    def _decode_protobuf(self, packet):
        kind, body = packet[0], packet[1:]
        try:
            if kind == 0:
                msg = self._pb.Audio()
                msg.ParseFromString(body)
                if not msg.opus_data:
                    return None
                if len(msg.positional_data) not in (0, 3):
                    return None
                header = msg.WhichOneof("Header")
                target = getattr(msg, header) if header else 0
                return Voice(target=target, sender_session=msg.sender_session, frame_number=msg.frame_number,
                             payload=bytes(msg.opus_data), terminator=msg.is_terminator,
                             position=list(msg.positional_data) or None,
                             volume_adjustment=msg.volume_adjustment)
            if kind == 1:
                msg = self._pb.Ping()
                msg.ParseFromString(body)
                return Ping(timestamp=msg.timestamp, request_extended=msg.request_extended_information)
        except Exception:  # DecodeError and friends: not a valid message
            return None
        return None

    def _decode_legacy(self, packet, from_client):
        kind = packet[0] >> 5
        if kind == LEGACY_PING:
            body = packet[1:]
            try:
                return Ping(timestamp=VarintReader(body).integer())
            except VarintError:
                return None
        if kind not in LEGACY_CODECS:
            return None
        reader = VarintReader(packet[1:])
        voice = Voice(target=packet[0] & 0x1F, codec=LEGACY_CODECS[kind])
        try:
            if not from_client:
                voice.sender_session = reader.integer() & 0xFFFFFFFF
            voice.frame_number = reader.integer()
            if kind == LEGACY_OPUS:
                header = reader.integer()
                voice.terminator = bool(header & 0x2000)
                voice.payload = reader.rest(header & 0x1FFF)
            else:
                start = reader.pos
                while True:
                    frame_header = reader.rest(1)[0]
                    length = frame_header & 0x7F
                    reader.rest(length)
                    if length == 0:
                        voice.terminator = True
                    if not frame_header & 0x80:
                        break
                voice.payload = reader.data[start:reader.pos]
            if reader.left == 12:
                voice.position = reader.floats(3)
            elif reader.left != 0:
                return None
        except VarintError:
            return None
        return voice

    # -- encoding ---------------------------------------------------------------------------------

    def encode_voice(self, voice, to_client=True):
        """The packet for `voice`; `target` is sent as the context towards a client."""
        if self.protobuf:
            msg = self._pb.Audio()
            if to_client:
                msg.context = voice.target
                msg.sender_session = voice.sender_session
            else:
                msg.target = voice.target
            msg.frame_number = voice.frame_number
            msg.opus_data = voice.payload
            msg.is_terminator = voice.terminator
            if voice.position is not None:
                msg.positional_data.extend(voice.position)
            if voice.volume_adjustment:
                msg.volume_adjustment = voice.volume_adjustment
            return b"\x00" + msg.SerializeToString()
        out = bytearray([(LEGACY_OPUS << 5) | (voice.target & 0x1F)])
        if to_client:
            out += write_varint(voice.sender_session)
        out += write_varint(voice.frame_number)
        out += write_varint((len(voice.payload) & 0x1FFF) | (0x2000 if voice.terminator else 0))
        out += voice.payload
        if voice.position is not None:
            out += struct.pack("<3f", *voice.position)
        return bytes(out)

    def encode_ping(self, timestamp, extended=None):
        """A ping echoing `timestamp`; `extended` (a dict) adds the server facts."""
        if self.protobuf:
            msg = self._pb.Ping()
            msg.timestamp = timestamp
            if extended:
                msg.server_version_v2 = extended["server_version"]
                msg.user_count = extended["user_count"]
                msg.max_user_count = extended["max_user_count"]
                msg.max_bandwidth_per_user = extended["max_bandwidth"]
            return b"\x01" + msg.SerializeToString()
        return b"\x20" + write_varint(timestamp)


def legacy_extended_ping_reply(request, server_version, user_count, max_user_count, max_bandwidth):
    """The 24-byte answer to a 12-byte connectionless ping (four zero bytes, eight timestamp bytes)."""
    major = (server_version >> 48) & 0xFF
    minor = (server_version >> 32) & 0xFF
    patch = (server_version >> 16) & 0xFF
    return (bytes([0, major, minor, patch]) + request[4:12] +
            struct.pack(">III", user_count, max_user_count, max_bandwidth))
