"""A plugin in the running program calls the client's function table from its own thread: queries,
requests, settings, plugin data between two clients, log lines and samples, against the scripted
test server."""

import array
import hashlib
import math
import os
import shutil
import time
from pathlib import Path

import pytest

from conftest import Client, link
from drenot_program import Home, Instance
from speech_audio import played_left_channel

OK, FAILURE, INTERNAL_FAILURE = 0, -1, -2
UNKNOWN_USER, UNKNOWN_CHANNEL, CONNECTION_NOT_FOUND, NO_ACTIVE_CONNECTION = 3, 4, 5, 2
UNKNOWN_MODE, AUDIO_NOT_AVAILABLE, SAMPLE_NOT_PLAYABLE, INVALID_MUTE_TARGET = 6, 7, 8, 10
NOT_SYNCHRONIZED, UNKNOWN_KEY, WRONG_TYPE = 11, 14, 15
DATA_TOO_BIG, DATA_ID_TOO_LONG, UNSUPPORTED_BY_SERVER = 17, 18, 20

BORA, CEREN = 1, 2  # the users the scripted server has before anyone connects
LOBBY, GAMES = 1, 2


def text(value):
    """A text argument as the scripted plugin takes it."""
    if value is None:
        return "-"
    return value.encode("utf-8").hex() or "="


def untext(value):
    return "" if value == "=" else bytes.fromhex(value).decode("utf-8")


class ScriptedPlugin:
    """The scripted test plugin installed and enabled in a home; commands go to its thread."""

    def __init__(self, home, name="Scripted test plugin", copy=None):
        """copy: the file name of a further copy of the library, loaded beside the first."""
        built = Path(os.environ.get("DRENOT_BUILD_DIR", "")) / "tests" / "plugins" / "test-plugins"
        library = built / "libplugin_scripted.so"
        if not library.exists():
            pytest.skip(f"the scripted test plugin is not built in {built}")
        folder = home.data_dir / "Plugins"
        folder.mkdir(parents=True, exist_ok=True)
        self.path = folder / (copy or "libplugin_scripted.so")
        shutil.copyfile(library, self.path)
        self.root = home.root / "plugin-script"
        # A further copy has its command and result files in a folder named like its file.
        self.script = self.root / copy if copy else self.root
        self.script.mkdir(parents=True, exist_ok=True)
        (self.script / "commands").write_text("")
        self.name = name
        self.sent = 0

    def settings(self, positional=False, keyboard=False, **audio):
        key = hashlib.sha1(str(self.path).encode("utf-8")).hexdigest()
        document = {"settings_version": 1, "ui": {"language": "en"},
                    "plugins": {key: {"path": str(self.path), "enabled": True, "positional_data_enabled": positional,
                                      "keyboard_monitoring_allowed": keyboard}}}
        if positional:
            document["positional_audio"] = {"transmit_position": True}
        if audio:
            document["audio"] = audio
        return document

    def env(self):
        return {"TEST_PLUGIN_SCRIPT_DIR": str(self.root), "TEST_PLUGIN_NAME": self.name}

    def lines(self):
        results = self.script / "results"
        return results.read_text().splitlines() if results.exists() else []

    def wait_for_line(self, predicate, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.lines():
                if predicate(line):
                    return line
            time.sleep(0.02)
        raise AssertionError("the plugin never wrote the line; it wrote:\n" + "\n".join(self.lines()))

    def call(self, *words):
        """Runs one command in the plugin; its code and the values it wrote."""
        self.sent += 1
        number = self.sent
        with open(self.script / "commands", "a") as commands:
            commands.write(" ".join(str(w) for w in words) + "\n")
        line = self.wait_for_line(lambda l: l.split(" ", 1)[0] == str(number))
        parts = line.split()
        return int(parts[1]), parts[2:]

    def code(self, *words):
        return self.call(*words)[0]

    def received(self):
        return [line.split()[1:] for line in self.lines() if line.startswith("received ")]


@pytest.fixture
def plugin(home):
    return ScriptedPlugin(home)


def start_with_plugin(home, plugin, start_client, url, **audio):
    home.write_settings(plugin.settings(**audio))
    client = start_client(url, boxes="yes", **plugin.env())
    plugin.wait_for_line(lambda l: l == "started")
    return client


def start_offline(home, start, plugin, audio=None, **env):
    """The program without a server to connect to, its log lines mirrored to the debug log."""
    home.write_settings(plugin.settings(**(audio or {})))
    instance = start(DRENOT_TEST_LOG_MIRROR="1", DRENOT_TEST_MESSAGEBOX="yes", **plugin.env(), **env)
    plugin.wait_for_line(lambda l: l == "started")
    return Client(home, instance)


def wait_for(condition, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def messages(server, name):
    return [r["message"] for r in server.records(name=name)]


def test_queries_answer_by_the_connections_state(home, start_server, start_client, plugin):
    # Never connected: only the local state answers.
    server = start_server(session_start=["CryptSetup", "CodecVersion", "ChannelStates", "UserStates"])
    client = start_with_plugin(home, plugin, start_client, link(server))
    # The program connects at start; this server never synchronises the connection.
    assert wait_for(lambda: plugin.code("connection") == OK)
    server.wait_for(lambda e: e.get("name") == "Authenticate")
    code, values = plugin.call("connection")
    connection = int(values[0])
    assert connection == 0, "the first connection of a process has id 0"
    unsynchronised = [
        (("synchronized", connection), OK, ["0"]),
        (("localUser", connection), NOT_SYNCHRONIZED, []),
        (("userName", connection, BORA), NOT_SYNCHRONIZED, []),
        (("allUsers", connection), NOT_SYNCHRONIZED, []),
        (("serverHash", connection), NOT_SYNCHRONIZED, []),
        (("synchronized", connection + 1), CONNECTION_NOT_FOUND, []),
        (("transmissionMode",), OK, ["1"]),
        (("selfMuted",), OK, ["0"]),
    ]
    for words, code, values in unsynchronised:
        assert plugin.call(*words) == (code, values), words

    # Once the server synchronised the connection, everything the model holds.
    [session] = [c.session for c in server.server.clients()]
    server.call(server.server.send_entries, session, ["ServerSync", "ServerConfig"])
    client.wait_for_log("Welcome to the Palvor test server.")
    assert plugin.call("connection") == (OK, [str(connection)])
    own = int(plugin.call("localUser", connection)[1][0])
    assert own == session
    table = [
        (("synchronized", connection), OK, ["1"]),
        (("userName", connection, BORA), OK, [text("Bora")]),
        (("userName", connection, 999), UNKNOWN_USER, []),
        (("channelName", connection, 0), OK, [text("Root")]),
        (("channelName", connection, 99), UNKNOWN_CHANNEL, []),
        (("channelOfUser", connection, CEREN), OK, [str(GAMES)]),
        (("usersInChannel", connection, LOBBY), OK, ["1", str(BORA)]),
        (("usersInChannel", connection, 3), OK, ["0"]),
        (("userLocallyMuted", connection, BORA), OK, ["0"]),
        (("findUser", connection, text("Ceren")), OK, [str(CEREN)]),
        (("findUser", connection, text("ceren")), UNKNOWN_USER, []),
        (("findUser", connection, text(None)), UNKNOWN_USER, []),
        (("findChannel", connection, text("Games")), OK, [str(GAMES)]),
        (("findChannel", connection, text("Nowhere")), UNKNOWN_CHANNEL, []),
        (("userHash", connection, BORA), OK, ["="]),
        (("userComment", connection, BORA), OK, ["="]),
        (("channelDescription", connection, 0), OK, ["="]),
        (("userName", connection + 1, BORA), CONNECTION_NOT_FOUND, []),
    ]
    for words, code, values in table:
        assert plugin.call(*words) == (code, values), words
    code, users = plugin.call("allUsers", connection)
    assert code == OK and sorted(int(u) for u in users[1:]) == sorted([BORA, CEREN, own])
    code, channels = plugin.call("allChannels", connection)
    assert code == OK and 0 in [int(c) for c in channels[1:]] and int(channels[0]) == len(channels) - 1
    code, digest = plugin.call("serverHash", connection)
    assert code == OK and len(untext(digest[0])) == 40

    # Once the server is gone the old connection id names no live connection: the handler that
    # is left has no own session (11), or a new attempt replaced it (5).
    server.call(server.server.send_entries, None, [{"action": "disconnect"}])
    server.wait_for(lambda e: e.get("event") == "disconnected", timeout=10)
    server.stop()
    client.wait_for_log("Server connection failed", timeout=15)
    assert wait_for(lambda: plugin.code("userName", connection, BORA) in (NOT_SYNCHRONIZED, CONNECTION_NOT_FOUND))
    assert plugin.code("allUsers", connection) in (NOT_SYNCHRONIZED, CONNECTION_NOT_FOUND)
    assert plugin.call("transmissionMode") == (OK, ["1"])
    assert client.quit() == 0


def test_requests_reach_the_window_and_the_server(home, start_server, start_client, plugin):
    comment = "<i>from a plugin</i>"
    # Deniz's comment arrives as its hash only: the text is what the own comment will be.
    deniz = {"name": "Deniz", "channel_id": LOBBY, "comment_hash": hashlib.sha1(comment.encode()).hexdigest()}
    server = start_server(users=[{"name": "Bora", "channel_id": LOBBY}, {"name": "Ceren", "channel_id": GAMES}, deniz])
    client = start_with_plugin(home, plugin, start_client, link(server))
    client.wait_for_log("Welcome to the Palvor test server.")
    connection = int(plugin.call("connection")[1][0])
    own = int(plugin.call("localUser", connection)[1][0])

    assert plugin.code("requestMode", 3) == UNKNOWN_MODE
    assert plugin.code("requestMode", 2) == OK
    client.wait_for_log("Transmit Mode set to Push-to-Talk")
    assert plugin.call("transmissionMode") == (OK, ["2"])
    before = len(client.log_lines())
    assert plugin.code("requestMode", 2) == OK
    assert plugin.call("transmissionMode") == (OK, ["2"])
    assert not any("Transmit Mode" in line for line in client.log_lines()[before:])

    assert plugin.code("selfMute", 1) == OK
    client.wait_for_log("Muted.")
    server.wait_for(lambda e: e.get("name") == "UserState" and e["message"].get("self_mute") is True)
    assert plugin.call("selfMuted") == (OK, ["1"])
    assert plugin.code("selfDeaf", 1) == OK
    server.wait_for(lambda e: e.get("name") == "UserState" and e["message"].get("self_deaf") is True)
    assert plugin.call("selfDeafened") == (OK, ["1"])
    assert plugin.code("selfDeaf", 0) == OK
    server.wait_for(lambda e: e.get("name") == "UserState" and e["message"].get("self_deaf") is False)

    assert plugin.code("localMute", connection, own, 1) == INVALID_MUTE_TARGET
    assert plugin.code("localMute", connection, 999, 1) == UNKNOWN_USER
    assert plugin.code("localMute", connection, BORA, 1) == OK
    assert plugin.call("userLocallyMuted", connection, BORA) == (OK, ["1"])

    # A move to the channel the user is in sends nothing; a move elsewhere carries the password.
    own_channel = int(plugin.call("channelOfUser", connection, own)[1][0])
    moves_before = [m for m in messages(server, "UserState") if "channel_id" in m]
    assert plugin.code("move", connection, own, own_channel, text(None)) == OK
    assert plugin.code("move", connection, own, 99, text(None)) == UNKNOWN_CHANNEL
    assert plugin.code("move", connection, own, GAMES, text("secret")) == OK
    move = server.wait_for(lambda e: e.get("name") == "UserState" and e["message"].get("channel_id") == GAMES)
    assert move["message"]["session"] == own
    assert move["message"]["temporary_access_tokens"] == ["secret"]
    assert [m for m in messages(server, "UserState") if "channel_id" in m] == moves_before + [move["message"]]

    deniz_session = int(plugin.call("findUser", connection, text("Deniz"))[1][0])
    assert plugin.code("userComment", connection, deniz_session) == 13  # not in the local cache
    assert plugin.code("setComment", connection, text(comment)) == OK
    assert plugin.call("userComment", connection, own) == (OK, [text(comment)])
    # The own comment went into the cache under its hash: now Deniz's comment is known too.
    assert plugin.call("userComment", connection, deniz_session) == (OK, [text(comment)])
    assert plugin.code("microphone", 1) == OK
    assert client.quit() == 0
    assert home.settings()["audio"]["transmit_mode"] == "PTT"


def test_settings_are_read_and_written_by_key_and_type(home, start, plugin):
    client = start_offline(home, start, plugin, audio={"vad_min": 0.8})
    cases = [
        (("getInt", 0), OK, ["20"]),
        (("getDouble", 1), OK, [repr(float.fromhex("0x1.99999ap-1"))]),  # the float 0.8
        (("getDouble", 0), WRONG_TYPE, []),
        (("getInt", 1), WRONG_TYPE, []),
        (("getBool", 3), WRONG_TYPE, []),
        (("getString", 6), WRONG_TYPE, []),
        (("getInt", 7), UNKNOWN_KEY, []),
        (("getDouble", -1), UNKNOWN_KEY, []),
        (("setBool", 0, 1), WRONG_TYPE, []),
        (("setString", 2, text("0.5")), WRONG_TYPE, []),
        (("setDouble", 7, 0.5), UNKNOWN_KEY, []),
        (("setInt", 0, 30), OK, []),
        (("getInt", 0), OK, ["30"]),
        (("setDouble", 0, 5.0), WRONG_TYPE, []),
        (("getInt", 0), OK, ["30"]),
        (("setDouble", 2, 0.5), OK, []),
        (("getDouble", 2), OK, ["0.5"]),
        (("setDouble", 5, 0.1), OK, []),
        (("getDouble", 5), OK, [repr(float.fromhex("0x1.99999ap-4"))]),  # rounded to a float
        # Nothing the audio code could not compute with, nor beyond the settings pages' ranges.
        (("setDouble", 5, "nan"), FAILURE, []),
        (("setDouble", 5, "inf"), FAILURE, []),
        (("setDouble", 4, "1e300"), FAILURE, []),
        (("setDouble", 1, 1.5), FAILURE, []),
        (("setDouble", 6, -0.1), FAILURE, []),
        (("setInt", 0, 1 << 40), FAILURE, []),
        (("setInt", 0, -5), FAILURE, []),
        (("getDouble", 5), OK, [repr(float.fromhex("0x1.99999ap-4"))]),
        (("getInt", 0), OK, ["30"]),
    ]
    for words, code, values in cases:
        got_code, got_values = plugin.call(*words)
        assert got_code == code, words
        if values and words[0] == "getDouble":
            assert float(got_values[0]) == float(values[0]), words
        else:
            assert got_values == values, words
    assert client.quit() == 0
    saved = home.settings()
    assert saved["audio"]["voice_hold"] == 30
    assert saved["audio"]["vad_max"] == 0.5


def test_log_lines_are_escaped_and_samples_play(home, start, tmp_path):
    plugin = ScriptedPlugin(home, name="Tom & <Jerry>")
    tone = tmp_path / "tone.wav"
    rate = 48000
    frames = array.array("h", (int(0.2 * 32767 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(rate)))
    header = b"RIFF" + (36 + len(frames) * 2).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + rate.to_bytes(4, "little")
    header += (rate * 2).to_bytes(4, "little") + (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    header += b"data" + (len(frames) * 2).to_bytes(4, "little")
    tone.write_bytes(header + frames.tobytes())
    not_sound = tmp_path / "notes.wav"
    not_sound.write_text("no sound in here")
    played = home.root / "played.wav"

    client = start_offline(home, start, plugin, DRENOT_AUDIO_DEVICES="virtual",
                           DRENOT_AUDIO_PLAYBACK_FILE=str(played))

    assert plugin.code("log", text('<a href="x">tags</a> & more')) == OK
    # The log shows the name and the message as the text they are: only the bold prefix is markup.
    line = client.wait_for_log("tags")
    assert client.log_lines()[line] == 'Tom & <Jerry>: <a href="x">tags</a> & more'

    assert plugin.code("play", text(str(not_sound)), 1.0) == SAMPLE_NOT_PLAYABLE
    # A volume far beyond the client's own controls plays no louder than they allow (200 %).
    assert plugin.code("play", text(str(tone)), 1e9) == OK

    def loud_stretch():
        if not played.exists() or played.stat().st_size <= 44:
            return []
        left = played_left_channel(played)
        return [v for v in left if abs(v) > 0.02]

    assert wait_for(lambda: len(loud_stretch()) > rate // 2, timeout=20), "the sample never reached the playback file"
    # A tone of amplitude 0.2 at twice its volume; unbounded it would clip at full scale.
    peak = max(abs(v) for v in loud_stretch())
    assert 0.3 <= peak <= 0.45
    assert client.quit() == 0


def test_log_before_the_log_window_is_shown_later(home, start, plugin):
    # Plugins start before the main window and its log exist.
    client = start_offline(home, start, plugin, TEST_PLUGIN_INIT_LOG="early line")
    assert plugin.wait_for_line(lambda l: l.startswith("init-log ")) == "init-log 0"
    line = client.wait_for_log("early line")
    assert client.log_lines()[line] == "Scripted test plugin: early line"
    assert client.quit() == 0


def start_other_client(tmp_path, url, plugin_name="Other"):
    root = tmp_path / "other"
    root.mkdir()
    other_home = Home(root)
    other_plugin = ScriptedPlugin(other_home, name=plugin_name)
    other_home.write_settings(other_plugin.settings())
    extra = {"DRENOT_TEST_LOG_MIRROR": "1", "DRENOT_TEST_MESSAGEBOX": "yes"}
    extra.update(other_plugin.env())
    instance = Instance(other_home, [url], extra)
    client = Client(other_home, instance.wait_until_serving())
    other_plugin.wait_for_line(lambda l: l == "started")
    return client, other_plugin, instance


def test_plugin_data_travels_between_two_clients(home, start_server, start_client, plugin, tmp_path):
    server = start_server()
    sender = start_with_plugin(home, plugin, start_client, link(server, user="sender"))
    sender.wait_for_log("Welcome to the Palvor test server.")
    receiver, receiving_plugin, instance = start_other_client(tmp_path, link(server, user="receiver"))
    try:
        receiver.wait_for_log("Welcome to the Palvor test server.")
        connection = int(plugin.call("connection")[1][0])
        own = int(plugin.call("localUser", connection)[1][0])
        assert wait_for(lambda: plugin.code("findUser", connection, text("receiver")) == OK)
        target = int(plugin.call("findUser", connection, text("receiver"))[1][0])

        cases = [
            (("x" * 1001, "id", [target]), DATA_TOO_BIG),
            (("x" * 10, "i" * 101, [target]), DATA_ID_TOO_LONG),
            (("x" * 1001, "i" * 101, [target]), DATA_TOO_BIG),
            (("x" * 10, "ü" * 100, [target]), DATA_ID_TOO_LONG),  # 200 bytes
            (("x" * 10, "id", [target, 999]), UNKNOWN_USER),
        ]
        for (data, data_id, receivers), code in cases:
            assert plugin.code("send", connection, text(data_id), text(data), *receivers) == code, (len(data), data_id)
        assert plugin.code("send", connection + 1, text("id"), text("x"), target) == CONNECTION_NOT_FOUND
        assert messages(server, "PluginDataTransmission") == []

        assert plugin.code("send", connection, text("i" * 100), text("d" * 1000), target) == OK
        assert plugin.code("send", connection, text("empty"), "=") == OK
        first = server.wait_for(lambda e: e.get("name") == "PluginDataTransmission")
        assert first["message"]["senderSession"] == own
        assert first["message"]["receiverSessions"] == [target]
        assert first["message"]["data"] == ("d" * 1000).encode().hex()
        empty = server.wait_for(lambda e: e.get("name") == "PluginDataTransmission" and
                                e["message"].get("dataID") == "empty")
        assert empty["message"]["senderSession"] == own and "receiverSessions" not in empty["message"]

        assert wait_for(lambda: receiving_plugin.received())
        [(_, sender_session, data_id, data)] = receiving_plugin.received()
        assert int(sender_session) == own
        assert untext(data_id) == "i" * 100 and untext(data) == "d" * 1000

        # Data over the sending limits that a server passes on anyway is dropped by the receiver.
        too_big = {"type": "PluginDataTransmission", "fields": {"senderSession": own, "data": "00" * 1001,
                                                                "dataID": "big"}}
        fitting = {"type": "PluginDataTransmission", "fields": {"senderSession": own, "data": "2a",
                                                                "dataID": "fits"}}
        server.call(server.server.send_entries, target, [too_big, fitting])
        assert wait_for(lambda: len(receiving_plugin.received()) == 2)
        assert [untext(r[2]) for r in receiving_plugin.received()] == ["i" * 100, "fits"]
    finally:
        receiver.quit()
    assert sender.quit() == 0


def test_an_old_server_relays_no_plugin_data(home, start_server, start_client, plugin):
    server = start_server(server_version="1.3.9")
    client = start_with_plugin(home, plugin, start_client, link(server))
    client.wait_for_log("Welcome to the Palvor test server.")
    connection = int(plugin.call("connection")[1][0])
    assert plugin.code("send", connection, text("id"), text("data"), BORA) == UNSUPPORTED_BY_SERVER
    assert plugin.code("send", connection, text("id"), text("x" * 1001), BORA) == DATA_TOO_BIG
    assert messages(server, "PluginDataTransmission") == []
    assert client.quit() == 0
