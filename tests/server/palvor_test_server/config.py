"""What the test server offers: channels, users, passwords, tokens, limits and the script.

A script is a JSON object whose keys override the defaults below. Besides the plain settings it
holds message lists and rules:

- "on_connect": sent right after the server's own Version, before the client has said anything.
- "after_authenticate": sent once Authenticate is accepted, before the session start.
- "session_start": the session start itself, a list of step names ("CryptSetup", "CodecVersion",
  "ChannelStates", "UserStates", "ServerSync", "ServerConfig", "SuggestConfig") and message entries;
  leave a step out or reorder them to test a client against a misbehaving server. The steps
  "CryptResync" (the server's encrypt nonce as server_nonce) and "CryptRequest" (an empty
  CryptSetup asking for the client's nonce) may stand in any list, like every step name.
- "after_sync": sent after the session start.
- "ban_list": the entries a BanList query returns; a channel's "acl" entry is what an ACL query
  about it returns (see replies.py for the other administration answers).
- "rules": [{"on": "TextMessage", "match": {"message": "hi"}, "reply": [entries],
  "replace_default": false, "once": false}]; "match" compares fields of the received message
  (in the record's form) and may be left out.

A message entry is one of
- {"type": "TextMessage", "fields": {...}}: a control message by its schema field names, bytes in
  hex, enumeration values by name or number (the form the record uses too); the strings
  "$session", "$channel" and "$name" stand for the client's session, channel id and user name;
- {"raw": {"type": 7, "hex": "0a00"}}: a frame with that type and payload, exactly as given;
- {"frame_hex": "..."}: bytes written to the stream as they are (for broken frames);
- {"voice": {"session": 1, "payload_hex": "...", "frame_number": 0, "context": 0,
  "terminator": false, "position": [x, y, z], "via": "udp" | "tcp"}}: a voice packet to the client
  ("udp" goes through the tunnel until the client's first datagram has arrived);
- {"action": "sleep", "seconds": 0.5} or {"action": "disconnect"}.
"""

import copy
import json
from dataclasses import dataclass, field, fields
from typing import Any, Dict, List, Optional

DEFAULT_SESSION_START = ["CryptSetup", "CodecVersion", "ChannelStates", "UserStates", "ServerSync",
                         "ServerConfig", "SuggestConfig"]


def _default_channels():
    return [
        {"channel_id": 0, "name": "Root"},
        {"channel_id": 1, "parent": 0, "name": "Lobby", "position": 0},
        {"channel_id": 2, "parent": 0, "name": "Games", "position": 1, "links": [1]},
        {"channel_id": 3, "parent": 1, "name": "Quiet corner", "description": "Talk softly."},
        {"channel_id": 4, "parent": 0, "name": "Private", "position": 2, "token": "letmein"},
    ]


def _default_users():
    return [{"name": "Bora", "channel_id": 1}, {"name": "Ceren", "channel_id": 2, "self_mute": True}]


def parse_version(text):
    """"1.5.0" → the 64-bit version form (major << 48 | minor << 32 | patch << 16)."""
    parts = [int(p) for p in str(text).split(".")]
    parts += [0] * (3 - len(parts))
    return (parts[0] << 48) | (parts[1] << 32) | (parts[2] << 16)


@dataclass
class ServerConfig:
    host: str = "127.0.0.1"
    port: int = 0
    password: Optional[str] = None
    # Registered users may log in without the server password, with their own: {"name", "user_id", "password"}.
    registered: List[Dict[str, Any]] = field(default_factory=list)
    server_version: str = "1.5.0"
    release: str = "Palvor test server"
    os: str = "Linux"
    os_version: str = "test"
    min_client_version: Optional[str] = None
    # What a BanList query returns (BanEntry fields; "address" in hex).
    ban_list: List[Dict[str, Any]] = field(default_factory=list)
    channels: List[Dict[str, Any]] = field(default_factory=_default_channels)
    # Users already on the server (UserState fields; "session" is assigned when missing).
    users: List[Dict[str, Any]] = field(default_factory=_default_users)
    default_channel: int = 0
    max_users: int = 100
    max_bandwidth: int = 558000
    welcome_text: Optional[str] = "Welcome to the Palvor test server."
    # The local user's permissions in the root channel (ServerSync) and the answer to PermissionQuery.
    permissions: int = 0x30E
    server_config: Dict[str, Any] = field(default_factory=lambda: {
        "allow_html": True, "message_length": 5000, "image_message_length": 131072, "recording_allowed": True})
    suggest_config: Optional[Dict[str, Any]] = None
    codec_version: Dict[str, Any] = field(default_factory=lambda: {
        "alpha": -2147483637, "beta": 0, "prefer_alpha": True, "opus": True})
    # Rejects every Authenticate with this {"type": name or number, "reason": text}.
    reject: Optional[Dict[str, Any]] = None
    send_version: bool = True
    drop_udp: bool = False
    echo_voice: bool = True
    # Normal speech of one client is passed on to the others.
    relay_voice: bool = False
    # Session given as the echoed voice's sender; the sender's own session when None.
    echo_session: Optional[int] = None
    tcp_ping_reply: bool = True
    udp_ping_reply: bool = True
    on_connect: List[Any] = field(default_factory=list)
    after_authenticate: List[Any] = field(default_factory=list)
    session_start: List[Any] = field(default_factory=lambda: list(DEFAULT_SESSION_START))
    after_sync: List[Any] = field(default_factory=list)
    rules: List[Dict[str, Any]] = field(default_factory=list)
    record_path: Optional[str] = None
    proto_dir: Optional[str] = None

    @classmethod
    def from_script(cls, path, **overrides):
        with open(path, encoding="utf-8") as handle:
            script = json.load(handle)
        if not isinstance(script, dict):
            raise ValueError("a script is a JSON object")
        return cls.from_dict(script, **overrides)

    @classmethod
    def from_dict(cls, values, **overrides):
        known = {f.name for f in fields(cls)}
        unknown = set(values) - known
        if unknown:
            raise ValueError("unknown script keys: %s" % ", ".join(sorted(unknown)))
        merged = dict(copy.deepcopy(values))
        merged.update({k: v for k, v in overrides.items() if v is not None})
        return cls(**merged)
