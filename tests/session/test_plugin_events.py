"""A loaded plugin hears every event of a scripted session once, in order; its audio hooks change
the captured and the played sound."""

import array
import math

import pytest

from conftest import link
from speech_audio import played_left_channel
from test_plugin_api import ScriptedPlugin, wait_for
from test_received_voice import tone_packets, voice_script, wait_for_sound

BORA = 1
LOBBY, GAMES = 1, 2
EMRE = 20  # arrives after the session started


def events(plugin):
    return [line.split()[1:] for line in plugin.lines() if line.startswith("event ")]


def after_connected(seen):
    return seen[seen.index(["connected", "0"]):] if ["connected", "0"] in seen else []


def test_the_plugin_sees_each_event_of_a_session_once_and_in_order(home, start_server, start_client):
    plugin = ScriptedPlugin(home)
    packets = tone_packets(440, 0.3, 20, 25)
    script = [{"action": "sleep", "seconds": 0.5},
              {"type": "UserState", "fields": {"session": EMRE, "name": "Emre", "channel_id": LOBBY}},
              {"type": "UserState", "fields": {"session": EMRE, "channel_id": GAMES}},
              {"type": "ChannelState", "fields": {"channel_id": GAMES, "name": "Arcade"}}]
    script += voice_script(packets, 20)
    script += [{"action": "sleep", "seconds": 0.5}, {"type": "UserRemove", "fields": {"session": EMRE}}]
    server = start_server(after_sync=script)
    home.write_settings(plugin.settings())
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_PLAYBACK_FILE=str(home.root / "played.wav"), **plugin.env())
    plugin.wait_for_line(lambda l: l == "started")
    client.wait_for_log("Welcome to the Palvor test server.")
    assert wait_for(lambda: ["userRemoved", "0", str(EMRE)] in events(plugin), timeout=20), events(plugin)
    server.call(server.server.send_entries, None, [{"action": "disconnect"}])
    # The first attempt's end is reported too (see below): only one after the session's start counts.
    assert wait_for(lambda: ["disconnected", "0"] in after_connected(events(plugin))), events(plugin)

    seen = events(plugin)
    # The first attempt ends at the untrusted certificate (which the scripted box then accepts):
    # its end is reported, but the session starts with the connection that gets through.
    assert seen.count(["connected", "0"]) == 1
    seen = seen[seen.index(["connected", "0"]):]
    names = [e[0] for e in seen]
    # The session start: synchronised once after the model holds the server's channels and
    # users, the own user among them.
    assert names.count("synchronized") == 1 and names.count("connected") == 1
    before_sync = seen[:names.index("synchronized")]
    assert ["channelAdded", "0", str(GAMES)] in before_sync
    assert ["userAdded", "0", str(BORA)] in before_sync
    # A user enters the root first, then moves into the channel the server names.
    assert ["entered", "0", str(BORA), "-1", "0"] in before_sync
    assert ["entered", "0", str(BORA), "0", str(LOBBY)] in before_sync

    after_sync = seen[names.index("synchronized") + 1:]
    emre = [e for e in after_sync if str(EMRE) in e[2:3]]
    assert emre == [["entered", "0", str(EMRE), "-1", "0"],
                    ["userAdded", "0", str(EMRE)],
                    ["exited", "0", str(EMRE), "0"],
                    ["entered", "0", str(EMRE), "0", str(LOBBY)],
                    ["exited", "0", str(EMRE), str(LOBBY)],
                    ["entered", "0", str(EMRE), str(LOBBY), str(GAMES)],
                    ["exited", "0", str(EMRE), str(GAMES)],
                    ["userRemoved", "0", str(EMRE)]], after_sync
    assert ["channelRenamed", "0", str(GAMES)] in after_sync
    talking = [e for e in after_sync if e[0] == "talking"]
    assert talking[0] == ["talking", "0", str(BORA), "1"] and talking[-1] == ["talking", "0", str(BORA), "0"]
    # The disconnection is reported from the connection thread before the window clears the tree,
    # so only the tree's removals may follow it.
    assert names.count("disconnected") == 1
    teardown = names[names.index("disconnected") + 1:]
    assert set(teardown) <= {"channelRemoved", "userRemoved", "exited"}, seen
    assert client.quit() == 0


def test_a_plugin_that_silences_playback_leaves_the_playback_file_silent(home, start_server, start_client):
    # Without the plugin this voice plays at its level (test_received_voice); the plugin zeroes
    # every mixed block and says it changed it.
    packets = tone_packets(440, 0.3, 20, 150)
    played = home.root / "played.wav"
    plugin = ScriptedPlugin(home)
    server = start_server(after_sync=[{"action": "sleep", "seconds": 1.0}] + voice_script(packets, 20))
    home.write_settings(plugin.settings())
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_PLAYBACK_FILE=str(played), TEST_PLUGIN_AUDIO="silence", **plugin.env())
    plugin.wait_for_line(lambda l: l == "started")
    # The voice was decoded and mixed (its talking state came and went) while the file stays silent.
    assert wait_for(lambda: ["talking", "0", str(BORA), "0"] in events(plugin), timeout=20)
    assert wait_for(lambda: played.exists() and played.stat().st_size > 48000 * 4)
    left = played_left_channel(played)
    assert max(abs(v) for v in left) < 0.001
    assert client.quit() == 0


def skewed_tone(path, seconds=4, rate=48000):
    """A 440 Hz tone with its second harmonic, whose negative peaks (-0.45) are twice its positive
    ones: the sign of its skew tells the waveform from its inverse."""
    frames = array.array("h", (int(32767 * (0.3 * math.sin(2 * math.pi * 440 * i / rate) +
                                            0.15 * math.cos(4 * math.pi * 440 * i / rate)))
                               for i in range(rate * seconds)))
    header = b"RIFF" + (36 + len(frames) * 2).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + rate.to_bytes(4, "little")
    header += (rate * 2).to_bytes(4, "little") + (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    header += b"data" + (len(frames) * 2).to_bytes(4, "little")
    path.write_bytes(header + frames.tobytes())
    return path


def skew(samples):
    return sum(v * v * v for v in samples) / len(samples)


@pytest.mark.parametrize("mode, sign", [("none", -1), ("invert", 1)])
def test_a_plugin_that_inverts_the_microphone_makes_the_other_client_hear_it_inverted(
        home, start_server, start_client, start_second_client, tmp_path, mode, sign):
    tone = skewed_tone(tmp_path / "tone.wav")
    plugin = ScriptedPlugin(home)
    settings = plugin.settings(transmit_mode="Continuous", noise_cancel_mode="Off", audio_quality=96000)
    home.write_settings(settings)
    server = start_server(echo_voice=False, relay_voice=True)
    played = tmp_path / "played.wav"
    talker = start_client(link(server, user="talker"), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_CAPTURE_FILE=str(tone), TEST_PLUGIN_AUDIO=mode, **plugin.env())
    plugin.wait_for_line(lambda l: l == "started")
    talker.wait_for_log("Connected.")
    listener = start_second_client(link(server, user="listener"), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                                   DRENOT_AUDIO_PLAYBACK_FILE=str(played))
    listener.wait_for_log("Connected.")
    sound = wait_for_sound(played)
    assert sound, "the talker's tone never reached the listener's playback file"
    middle = sound[len(sound) // 4: 3 * len(sound) // 4]
    # The listener hears the waveform as captured, or its inverse when the plugin flipped it.
    assert skew(middle) * sign > 0.002, skew(middle)
    talker.quit()
    listener.quit()
