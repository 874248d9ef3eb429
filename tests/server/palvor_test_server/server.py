"""The scripted voice server: TLS control channel with 6-byte frames and encrypted UDP voice.

`PalvorTestServer` runs on an asyncio loop; `TestServer` runs one on a thread of its own for tests
and offers thread-safe access to the record of everything the clients sent.

The record is a list of dicts (also written as JSON lines when a record file is given), each with
"seq" and "time" (seconds since the server was created):
- a control message from a client: "client" (connection number), "session", "transport" "tcp",
  "type", "name" and "message" (its fields, see `proto.to_dict`); one that does not parse has
  "parse_error" and "payload_hex" instead;
- a voice packet or ping, from a datagram ("transport" "udp") or a UDPTunnel frame ("transport"
  "tcp", "name" "UDPTunnel"): "kind" "voice" (target, frame_number, payload_hex, terminator,
  codec, position) or "ping" (timestamp);
- an event: "event" is one of listening, connected, authenticated, rejected, disconnected,
  frame_too_large, udp_dropped, udp_too_large, udp_undecryptable, bad_packet,
  packet_before_authenticate, connectionless_ping, script_error, handler_error, udp_error, error,
  voice_targets (the ids a client has defined after each VoiceTarget: "ids").
"""

import asyncio
import copy
import ipaddress
import json
import os
import ssl
import struct
import threading
import time

from google.protobuf.message import DecodeError

from . import proto
from .certificate import ServerCertificate
from .config import ServerConfig, parse_version
from .ocb2 import CryptState
from .replies import AdminReplies
from .udp import MAX_PACKET, PROTOBUF_FROM_VERSION, UdpCodec, Voice, Ping, legacy_extended_ping_reply

MAX_FRAME_LENGTH = 0x7FFFFF
REJECT_REASONS = {
    "WrongVersion": "Client version too old",
    "InvalidUsername": "Invalid username",
    "WrongUserPW": "Wrong certificate or password for existing user",
    "WrongServerPW": "Wrong server password",
    "UsernameInUse": "Username already in use",
    "ServerFull": "Server is full",
}
# Voice contexts towards the receiver.
CONTEXT_NORMAL, CONTEXT_SHOUT, CONTEXT_WHISPER = 0, 1, 2
LOOPBACK_TARGET = 31
PERMISSION_ENTER = 0x4
# UserState fields that describe a change, not a state to show later arrivals.
_TRANSIENT_USER_FIELDS = {"actor", "listening_channel_add", "listening_channel_remove",
                          "listening_volume_adjustment", "temporary_access_tokens"}


def require_loopback(host):
    """The server never listens beyond this machine."""
    if host == "localhost":
        return "127.0.0.1"
    try:
        if ipaddress.ip_address(host).is_loopback:
            return host
    except ValueError:
        pass
    raise ValueError("the test server listens on loopback addresses only, not %r" % host)


def frame(type_number, payload):
    return struct.pack(">HI", type_number, len(payload)) + payload


def _version_from_message(message):
    if message.HasField("version_v2"):
        return message.version_v2
    if message.HasField("version_v1"):
        v1 = message.version_v1
        return ((v1 >> 16) << 48) | (((v1 >> 8) & 0xFF) << 32) | ((v1 & 0xFF) << 16)
    return 0


def _substitute(value, client):
    if isinstance(value, dict):
        return {k: _substitute(v, client) for k, v in value.items()}
    if isinstance(value, list):
        return [_substitute(v, client) for v in value]
    if value == "$session":
        return client.session
    if value == "$channel":
        return client.channel_id
    if value == "$name":
        return client.name
    return value


def _matches(expected, actual):
    if isinstance(expected, dict):
        return isinstance(actual, dict) and all(k in actual and _matches(v, actual[k]) for k, v in expected.items())
    return expected == actual


class Client:
    """One TLS connection and, once authenticated, the user it became."""

    def __init__(self, number, writer):
        self.number = number
        self.writer = writer
        peer = writer.get_extra_info("peername")
        self.peer_host = peer[0]
        self.session = None
        self.name = None
        self.channel_id = 0
        self.tokens = []
        self.version = 0
        self.authenticated = False
        self.synced = False
        self.crypt = None
        self.codec = None
        self.udp_address = None
        self.voice_targets = {}
        self.state = {}
        self.queue = asyncio.Queue()
        self.worker = None
        self.closed = False


class PalvorTestServer(AdminReplies):
    def __init__(self, config=None, schema=None):
        self.config = config or ServerConfig()
        self.host = require_loopback(self.config.host)
        self.schema = schema or proto.load(self.config.proto_dir)
        self.server_version = parse_version(self.config.server_version)
        self.drop_udp = self.config.drop_udp
        self.certificate = None
        self.port = None
        self.records = []
        self.records_changed = threading.Condition()
        self._record_file = None
        self._started = time.monotonic()
        self._tcp = None
        self._udp = None
        self._clients = []
        self._client_counter = 0
        self._rules = copy.deepcopy(self.config.rules)
        self._channels = {c["channel_id"]: dict(c) for c in self.config.channels}
        self._users = []
        session = 1
        taken = {u["session"] for u in self.config.users if "session" in u}
        for user in self.config.users:
            user = dict(user)
            if "session" not in user:
                while session in taken:
                    session += 1
                user["session"] = session
                taken.add(session)
            self._users.append(user)
        self._next_session = max(taken | {0}) + 1

    # -- life -------------------------------------------------------------------------------------

    async def start(self):
        if self.config.record_path:
            fd = os.open(self.config.record_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            self._record_file = os.fdopen(fd, "w", encoding="utf-8")
        self.certificate = ServerCertificate()
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.certificate.cert_path, self.certificate.key_path)
        loop = asyncio.get_running_loop()
        loop.set_exception_handler(self._loop_exception)
        # Control and voice share one port: bind TCP, then UDP on the same number, retrying when
        # another program holds the UDP side of a port chosen by the system.
        for _ in range(20):
            tcp = await asyncio.start_server(self._on_client, self.host, self.config.port, ssl=context,
                                             ssl_handshake_timeout=10)
            port = tcp.sockets[0].getsockname()[1]
            try:
                transport, _ = await loop.create_datagram_endpoint(lambda: _UdpProtocol(self),
                                                                   local_addr=(self.host, port))
            except OSError:
                tcp.close()
                await tcp.wait_closed()
                if self.config.port:
                    raise
                continue
            self._tcp, self._udp, self.port = tcp, transport, port
            self._record({"event": "listening", "host": self.host, "port": port})
            return
        raise OSError("no port free for both TCP and UDP")

    async def close(self):
        for client in list(self._clients):
            self._drop(client)
        if self._tcp:
            self._tcp.close()
        if self._udp:
            self._udp.close()
        if self.certificate:
            self.certificate.remove()
        if self._record_file:
            self._record_file.close()
            self._record_file = None

    def _loop_exception(self, loop, context):
        # TLS handshakes the client refuses end up here; they belong in the record, not on stderr.
        error = context.get("exception")
        self._record({"event": "error", "message": context.get("message", ""),
                      "exception": repr(error) if error else None})

    # -- record -----------------------------------------------------------------------------------

    def _record(self, entry):
        entry = dict(entry)
        with self.records_changed:
            entry["seq"] = len(self.records)
            entry["time"] = round(time.monotonic() - self._started, 6)
            self.records.append(entry)
            if self._record_file:
                self._record_file.write(json.dumps(entry, sort_keys=True) + "\n")
                self._record_file.flush()
            self.records_changed.notify_all()

    def _message_dict(self, message):
        return proto.to_dict(message)

    # -- control channel --------------------------------------------------------------------------

    async def _on_client(self, reader, writer):
        self._client_counter += 1
        client = Client(self._client_counter, writer)
        self._clients.append(client)
        client.worker = asyncio.ensure_future(self._work(client))
        self._record({"event": "connected", "client": client.number,
                      "peer": list(writer.get_extra_info("peername")[:2])})
        try:
            if self.config.send_version:
                self._send(client, self.schema.new(
                    "Version", version_v1=self._v1(self.server_version), version_v2=self.server_version,
                    release=self.config.release, os=self.config.os, os_version=self.config.os_version))
            self._enqueue(client, self.config.on_connect)
            while not client.closed:
                header = await reader.readexactly(6)
                type_number = header[1]
                length = struct.unpack(">I", header[2:])[0]
                if length > MAX_FRAME_LENGTH:
                    self._record({"event": "frame_too_large", "client": client.number, "length": length})
                    break
                payload = await reader.readexactly(length)
                self._on_frame(client, type_number, payload)
                await writer.drain()
        except (asyncio.IncompleteReadError, ConnectionError, ssl.SSLError, OSError):
            pass
        finally:
            self._drop(client)

    @staticmethod
    def _v1(version):
        return ((version >> 48) << 16) | (((version >> 32) & 0xFF) << 8) | ((version >> 16) & 0xFF)

    def _drop(self, client):
        if client.closed:
            return
        client.closed = True
        if client in self._clients:
            self._clients.remove(client)
        if client.worker and client.worker is not asyncio.current_task():
            client.worker.cancel()
        try:
            client.writer.close()
        except Exception:
            pass
        self._record({"event": "disconnected", "client": client.number, "session": client.session})
        if client.synced:
            remove = self.schema.new("UserRemove", session=client.session)
            for other in self._clients:
                if other.synced:
                    self._send(other, remove)

    def _send(self, client, message):
        self._write(client, frame(proto.TYPE_NUMBERS[message.DESCRIPTOR.name], message.SerializeToString()))

    def _write(self, client, data):
        if not client.closed:
            client.writer.write(data)

    def _on_frame(self, client, type_number, payload):
        entry = {"client": client.number, "session": client.session, "transport": "tcp", "type": type_number}
        cls = self.schema.message_class(type_number)
        if type_number == proto.TYPE_NUMBERS["UDPTunnel"]:
            entry["name"] = "UDPTunnel"
            self._on_packet(client, payload, entry, via_udp=False)
            return
        if cls is None:
            entry.update(name=None, payload_hex=payload.hex())
            self._record(entry)
            return
        message = cls()
        entry["name"] = cls.DESCRIPTOR.name
        try:
            message.ParseFromString(payload)
        except DecodeError:
            entry.update(parse_error=True, payload_hex=payload.hex())
            self._record(entry)
            return
        fields = self._message_dict(message)
        entry["message"] = fields
        self._record(entry)
        if self._apply_rules(client, entry["name"], fields):
            return
        handler = getattr(self, "_msg_" + entry["name"], None)
        if handler:
            try:
                handler(client, message)
            except Exception as error:  # odd client input is recorded; the connection goes on
                self._record({"event": "handler_error", "client": client.number, "name": entry["name"],
                              "error": repr(error)})

    def _apply_rules(self, client, name, fields):
        replaced = False
        for rule in list(self._rules):
            if rule.get("on") != name or not _matches(rule.get("match", {}), fields):
                continue
            self._enqueue(client, rule.get("reply", []))
            replaced = replaced or bool(rule.get("replace_default"))
            if rule.get("once"):
                self._rules.remove(rule)
        return replaced

    # -- scripted entries -------------------------------------------------------------------------

    def _enqueue(self, client, entries):
        for entry in entries:
            client.queue.put_nowait(entry)

    async def _work(self, client):
        while True:
            entry = await client.queue.get()
            try:
                await self._carry_out(client, entry)
            except asyncio.CancelledError:
                raise
            except Exception as error:  # a broken script entry is reported, not fatal
                self._record({"event": "script_error", "client": client.number, "entry": repr(entry),
                              "error": repr(error)})
            if client.closed:
                return

    async def _carry_out(self, client, entry):
        if callable(entry):
            entry()
        elif isinstance(entry, str):
            getattr(self, "_step_" + entry)(client)
        elif "type" in entry:
            self._send(client, self._parse(entry["type"], _substitute(entry.get("fields", {}), client)))
        elif "raw" in entry:
            self._write(client, frame(int(entry["raw"]["type"]), bytes.fromhex(entry["raw"].get("hex", ""))))
        elif "frame_hex" in entry:
            self._write(client, bytes.fromhex(entry["frame_hex"]))
        elif "voice" in entry:
            spec = _substitute(entry["voice"], client)
            voice = Voice(target=spec.get("context", 0), sender_session=spec.get("session", 0),
                          frame_number=spec.get("frame_number", 0), payload=bytes.fromhex(spec["payload_hex"]),
                          terminator=spec.get("terminator", False), position=spec.get("position"),
                          volume_adjustment=spec.get("volume_adjustment", 0.0))
            self._send_voice(client, voice, via_udp=spec.get("via", "udp") == "udp")
        elif entry.get("action") == "sleep":
            await client.writer.drain()
            await asyncio.sleep(float(entry.get("seconds", 0)))
        elif entry.get("action") == "disconnect":
            await client.writer.drain()
            self._drop(client)
        else:
            raise ValueError("unknown script entry")
        await client.writer.drain()

    # -- handlers of client messages --------------------------------------------------------------

    def _msg_Version(self, client, message):
        client.version = _version_from_message(message)

    def _msg_Authenticate(self, client, message):
        if client.authenticated:
            # A later Authenticate only brings new access tokens.
            client.tokens = list(message.tokens)
            for channel in self._channels.values():
                if "token" in channel:
                    self._send(client, self.schema.new("ChannelState", channel_id=channel["channel_id"],
                                                       is_enter_restricted=True,
                                                       can_enter=channel["token"] in client.tokens))
            return
        reject = self._check_login(client, message)
        if reject:
            kind, reason = reject
            self._send(client, self.schema.new("Reject", type=self.schema.control.Reject.RejectType.Value(kind),
                                               reason=reason))
            self._record({"event": "rejected", "client": client.number, "reject_type": kind})
            client.queue.put_nowait({"action": "disconnect"})
            return
        client.authenticated = True
        client.name = message.username
        client.tokens = list(message.tokens)
        client.session = self._next_session
        self._next_session += 1
        client.channel_id = self.config.default_channel
        client.crypt = CryptState.generated()
        protobuf = min(client.version, self.server_version) >= PROTOBUF_FROM_VERSION
        client.codec = UdpCodec(self.schema.udp, protobuf)
        client.state = {"session": client.session, "name": client.name, "channel_id": client.channel_id}
        registered = self._registered(client.name)
        if registered and "user_id" in registered:
            client.state["user_id"] = registered["user_id"]
        self._record({"event": "authenticated", "client": client.number, "session": client.session,
                      "udp_format": "protobuf" if protobuf else "legacy"})
        self._enqueue(client, self.config.after_authenticate)
        self._enqueue(client, self.config.session_start)
        self._enqueue(client, self.config.after_sync)

    def _registered(self, name):
        for user in self.config.registered:
            if user.get("name", "").lower() == (name or "").lower():
                return user
        return None

    def _check_login(self, client, message):
        if self.config.reject:
            kind = self.config.reject.get("type", "None")
            if isinstance(kind, int):
                kind = self.schema.control.Reject.RejectType.Name(kind)
            return kind, self.config.reject.get("reason", REJECT_REASONS.get(kind, ""))
        if self.config.min_client_version and client.version < parse_version(self.config.min_client_version):
            return "WrongVersion", REJECT_REASONS["WrongVersion"]
        name = message.username
        if not name or name != name.strip() or len(name) > 128 or any(ord(ch) < 32 for ch in name):
            return "InvalidUsername", REJECT_REASONS["InvalidUsername"]
        registered = self._registered(name)
        if registered and registered.get("password") is not None:
            if message.password != registered["password"]:
                return "WrongUserPW", REJECT_REASONS["WrongUserPW"]
        elif self.config.password is not None and message.password != self.config.password:
            return "WrongServerPW", REJECT_REASONS["WrongServerPW"]
        names = {u.get("name", "").lower() for u in self._users}
        names |= {c.name.lower() for c in self._clients if c.authenticated and c is not client}
        if name.lower() in names:
            return "UsernameInUse", REJECT_REASONS["UsernameInUse"]
        if len(self._users) + sum(1 for c in self._clients if c.authenticated) >= self.config.max_users:
            return "ServerFull", REJECT_REASONS["ServerFull"]
        return None

    def _msg_Ping(self, client, message):
        if not self.config.tcp_ping_reply:
            return
        reply = self.schema.new("Ping", timestamp=message.timestamp)
        if client.crypt:
            reply.good, reply.late = client.crypt.good, client.crypt.late
            reply.lost, reply.resync = client.crypt.lost, client.crypt.resync
        self._send(client, reply)

    def _msg_CryptSetup(self, client, message):
        if not client.crypt:
            return
        if message.HasField("client_nonce"):
            if client.crypt.set_decrypt_nonce(message.client_nonce):
                client.crypt.resync += 1
        else:
            self._send(client, self.schema.new("CryptSetup", server_nonce=bytes(client.crypt.encrypt_nonce)))

    def _msg_VoiceTarget(self, client, message):
        if not message.targets:
            self._withdraw_voice_target(client, message.id)
            return
        shout = any(t.HasField("channel_id") for t in message.targets)
        client.voice_targets[message.id] = CONTEXT_SHOUT if shout else CONTEXT_WHISPER
        self._record_voice_targets(client)

    def _withdraw_voice_target(self, client, target_id):
        """A VoiceTarget without targets removes the definition of its id."""
        client.voice_targets.pop(target_id, None)
        self._record_voice_targets(client)

    def _record_voice_targets(self, client):
        """Records the ids the client has defined now, so tests see the server's side of the pool."""
        self._record({"event": "voice_targets", "client": client.number, "session": client.session,
                      "ids": sorted(client.voice_targets)})

    def _msg_PermissionQuery(self, client, message):
        if client.synced:
            self._send(client, self.schema.new("PermissionQuery", channel_id=message.channel_id,
                                               permissions=self.config.permissions & 0xFFFFFFFF))

    def _msg_UserState(self, client, message):
        if not client.synced or (message.HasField("session") and message.session != client.session):
            return
        if message.HasField("channel_id"):
            channel = self._channels.get(message.channel_id)
            if channel is None:
                return
            if "token" in channel and channel["token"] not in client.tokens:
                self._send(client, self.schema.new("PermissionDenied", type=1, permission=PERMISSION_ENTER,
                                                   channel_id=message.channel_id, session=client.session))
                return
            client.channel_id = message.channel_id
        update = copy.deepcopy(message)
        update.session = client.session
        update.actor = client.session
        client.state.update({k: v for k, v in self._message_dict(update).items() if k not in _TRANSIENT_USER_FIELDS})
        for other in self._clients:
            if other.synced:
                self._send(other, update)

    def _msg_PluginDataTransmission(self, client, message):
        """Passes plugin data on to each named receiver that is connected, with the sender's
        session filled in and the receiver list left out, as a real server does."""
        if not client.synced:
            return
        relayed = self.schema.new("PluginDataTransmission", senderSession=client.session,
                                  data=message.data, dataID=message.dataID)
        receivers = set(message.receiverSessions)
        for other in self._clients:
            if other.synced and other.session in receivers:
                self._send(other, relayed)

    # -- session start steps ----------------------------------------------------------------------

    def _step_CryptSetup(self, client):
        crypt = client.crypt
        # The client's encrypt nonce is the server's decrypt nonce and the other way round.
        self._send(client, self.schema.new("CryptSetup", key=crypt.key, client_nonce=bytes(crypt.decrypt_nonce),
                                           server_nonce=bytes(crypt.encrypt_nonce)))

    def _channel_order(self):
        ordered, frontier = [], [c for c in self._channels.values() if "parent" not in c]
        while frontier:
            ordered += frontier
            ids = {c["channel_id"] for c in frontier}
            frontier = [c for c in self._channels.values() if c.get("parent") in ids and c not in ordered]
        return ordered

    def _step_ChannelStates(self, client):
        linked = []
        for channel in self._channel_order():
            fields = {k: v for k, v in channel.items() if k not in ("token", "links", "acl")}
            if "token" in channel:
                fields.update(is_enter_restricted=True, can_enter=channel["token"] in client.tokens)
            self._send(client, self._parse("ChannelState", fields))
            if channel.get("links"):
                linked.append(channel)
        for channel in linked:
            self._send(client, self.schema.new("ChannelState", channel_id=channel["channel_id"],
                                               links=channel["links"]))

    def _step_UserStates(self, client):
        for user in self._users:
            self._send(client, self._parse("UserState", user))
        for other in self._clients:
            if other.synced and other is not client:
                self._send(client, self._parse("UserState", other.state))
        self._send(client, self._parse("UserState", client.state))

    def _step_ServerSync(self, client):
        fields = {"session": client.session, "max_bandwidth": self.config.max_bandwidth,
                  "permissions": self.config.permissions}
        if self.config.welcome_text is not None:
            fields["welcome_text"] = self.config.welcome_text
        self._send(client, self.schema.new("ServerSync", **fields))
        client.synced = True
        arrival = self._parse("UserState", client.state)
        for other in self._clients:
            if other.synced and other is not client:
                self._send(other, arrival)

    def _step_ServerConfig(self, client):
        fields = {"max_users": self.config.max_users}
        fields.update(self.config.server_config)
        self._send(client, self._parse("ServerConfig", fields))

    def _step_SuggestConfig(self, client):
        if self.config.suggest_config:
            self._send(client, self._parse("SuggestConfig", self.config.suggest_config))

    def _step_CryptResync(self, client):
        """Hands the client the server's current encrypt nonce again (its decrypt nonce)."""
        self._send(client, self.schema.new("CryptSetup", server_nonce=bytes(client.crypt.encrypt_nonce)))

    def _step_CryptRequest(self, client):
        """Asks the client for its encrypt nonce; the answer resynchronises the server's decrypt nonce."""
        self._send(client, self.schema.new("CryptSetup"))

    def _step_CodecVersion(self, client):
        self._send(client, self._parse("CodecVersion", self.config.codec_version))

    def _parse(self, name, fields):
        return proto.from_dict(getattr(self.schema.control, name), fields)

    # -- voice and pings --------------------------------------------------------------------------

    def on_datagram(self, data, address):
        entry = {"transport": "udp", "length": len(data), "peer": list(address[:2])}
        if self.drop_udp:
            self._record(dict(entry, event="udp_dropped"))
            return
        if len(data) > MAX_PACKET:
            self._record(dict(entry, event="udp_too_large"))
            return
        client, plain = self._decrypting_client(data, address)
        if client is None:
            self._connectionless_ping(data, address, entry)
            return
        client.udp_address = address
        entry.update(client=client.number, session=client.session)
        self._on_packet(client, plain, entry, via_udp=True)

    def _decrypting_client(self, data, address):
        candidates = [c for c in self._clients if c.crypt and c.peer_host == address[0]]
        candidates.sort(key=lambda c: c.udp_address != address)
        for client in candidates:
            plain = client.crypt.decrypt(data)
            if plain is not None:
                return client, plain
        return None, None

    def _connectionless_ping(self, data, address, entry):
        facts = dict(server_version=self.server_version, max_user_count=self.config.max_users,
                     max_bandwidth=self.config.max_bandwidth,
                     user_count=len(self._users) + sum(1 for c in self._clients if c.authenticated))
        if len(data) == 12 and data[:4] == bytes(4):
            self._record(dict(entry, event="connectionless_ping", format="legacy"))
            self._udp.sendto(legacy_extended_ping_reply(data, facts["server_version"], facts["user_count"],
                                                        facts["max_user_count"], facts["max_bandwidth"]), address)
            return
        ping = UdpCodec(self.schema.udp, True).decode(data)
        if isinstance(ping, Ping) and ping.request_extended:
            self._record(dict(entry, event="connectionless_ping", format="protobuf"))
            self._udp.sendto(UdpCodec(self.schema.udp, True).encode_ping(ping.timestamp, facts), address)
            return
        self._record(dict(entry, event="udp_undecryptable"))

    def _on_packet(self, client, plain, entry, via_udp):
        if client.codec is None:
            self._record(dict(entry, event="packet_before_authenticate"))
            return
        packet = client.codec.decode(plain, from_client=True)
        if packet is None:
            self._record(dict(entry, event="bad_packet", payload_hex=bytes(plain).hex()))
            return
        entry.update(packet.to_record())
        self._record(entry)
        if isinstance(packet, Ping):
            if via_udp and self.config.udp_ping_reply:
                self._send_packet(client, client.codec.encode_ping(packet.timestamp), via_udp=True)
            elif not via_udp and self.config.tcp_ping_reply:
                self._send_packet(client, client.codec.encode_ping(packet.timestamp), via_udp=False)
            return
        if self.config.echo_voice:
            if packet.target in (0, LOOPBACK_TARGET):
                context = CONTEXT_NORMAL
            else:
                context = client.voice_targets.get(packet.target, CONTEXT_WHISPER)
            sender = self.config.echo_session if self.config.echo_session is not None else client.session
            echo = Voice(target=context, sender_session=sender, frame_number=packet.frame_number,
                         payload=packet.payload, terminator=packet.terminator, position=packet.position)
            self._send_voice(client, echo, via_udp)
        if self.config.relay_voice:
            self._relay_voice(client, packet)

    def _relay_voice(self, sender, packet):
        """Passes normal speech on to every other synchronised client, as a real server would."""
        if packet.target != 0:
            return
        voice = Voice(target=CONTEXT_NORMAL, sender_session=sender.session, frame_number=packet.frame_number,
                      payload=packet.payload, terminator=packet.terminator, position=packet.position)
        for other in self._clients:
            if other is not sender and other.synced:
                self._send_voice(other, voice, via_udp=other.udp_address is not None)

    def _send_voice(self, client, voice, via_udp):
        if client.codec is None:
            return
        self._send_packet(client, client.codec.encode_voice(voice, to_client=True), via_udp)

    def _send_packet(self, client, packet, via_udp):
        if not via_udp or client.udp_address is None:
            self._write(client, frame(proto.TYPE_NUMBERS["UDPTunnel"], packet))
            return
        if self.drop_udp:
            return
        datagram = client.crypt.encrypt(packet)
        if len(datagram) > MAX_PACKET:
            self._record({"event": "udp_too_large", "client": client.number, "length": len(datagram)})
            return
        self._udp.sendto(datagram, client.udp_address)

    # -- access for tests -------------------------------------------------------------------------

    def clients(self):
        return list(self._clients)

    def send_entries(self, session, entries):
        for client in self._clients:
            if client.session == session or (session is None and client.synced):
                self._enqueue(client, entries)


class _UdpProtocol(asyncio.DatagramProtocol):
    def __init__(self, server):
        self.server = server

    def datagram_received(self, data, addr):
        self.server.on_datagram(data, addr)

    def error_received(self, exc):
        self.server._record({"event": "udp_error", "error": repr(exc)})


class TestServer:
    """A PalvorTestServer on a thread of its own: `with TestServer(config) as server: ...`."""

    __test__ = False  # not a pytest test class

    def __init__(self, config=None, **settings):
        self.config = config or ServerConfig(**settings)
        self.server = None
        self._loop = None
        self._thread = None
        self._ready = threading.Event()
        self._error = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self, timeout=20):
        self._thread = threading.Thread(target=self._run, name="palvor-test-server", daemon=True)
        self._thread.start()
        if not self._ready.wait(timeout):
            raise TimeoutError("test server did not start")
        if self._error:
            raise self._error

    def _run(self):
        self._loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self._loop)
        try:
            self.server = PalvorTestServer(self.config)
            self._loop.run_until_complete(self.server.start())
        except Exception as error:
            self._error = error
            self._ready.set()
            return
        self._ready.set()
        self._loop.run_forever()
        self._loop.run_until_complete(self.server.close())
        pending = [t for t in asyncio.all_tasks(self._loop) if not t.done()]
        for task in pending:
            task.cancel()
        self._loop.run_until_complete(asyncio.gather(*pending, return_exceptions=True))
        self._loop.close()

    def stop(self):
        if self._loop and self._thread.is_alive():
            self._loop.call_soon_threadsafe(self._loop.stop)
            self._thread.join(10)

    def call(self, function, *args):
        """Runs `function(*args)` on the server's loop and returns its result."""
        async def run():
            return function(*args)
        return asyncio.run_coroutine_threadsafe(run(), self._loop).result(10)

    @property
    def port(self):
        return self.server.port

    @property
    def host(self):
        return self.server.host

    @property
    def certificate(self):
        return self.server.certificate

    def records(self, **match):
        with self.server.records_changed:
            return [dict(r) for r in self.server.records if all(r.get(k) == v for k, v in match.items())]

    def wait_for(self, predicate, timeout=5.0):
        """The first record entry that satisfies `predicate`, waiting up to `timeout` seconds."""
        deadline = time.monotonic() + timeout
        with self.server.records_changed:
            while True:
                for entry in self.server.records:
                    if predicate(entry):
                        return dict(entry)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("no record entry matched within %.1f s" % timeout)
                self.server.records_changed.wait(left)

    def set_drop_udp(self, drop):
        self.call(setattr, self.server, "drop_udp", bool(drop))

    def send(self, entries, session=None):
        """Queues script entries for the client with `session` (every synced client when None)."""
        self.call(self.server.send_entries, session, list(entries))

    def info(self):
        return {"host": self.host, "port": self.port, "certificate_sha1": self.certificate.sha1,
                "public_key_sha1": self.certificate.public_key_sha1, "certificate": self.certificate.cert_path}
