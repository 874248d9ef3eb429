"""A game plugin links, its context and identity reach the server, and its link and its errors are
reported in the log."""

import array
import math

import pytest

from conftest import link
from test_plugin_api import ScriptedPlugin
from test_received_voice import tone_packets, voice_script, wait_for_sound


def user_states(server):
    return [r["message"] for r in server.records(name="UserState")]


def test_a_linked_game_tells_the_server_its_context_and_identity(home, start_server, start_client):
    plugin = ScriptedPlugin(home)
    home.write_settings(plugin.settings(positional=True))
    server = start_server()
    client = start_client(link(server), boxes="yes", TEST_PLUGIN_POSITIONAL="link", **plugin.env())
    plugin.wait_for_line(lambda l: l == "started")
    client.wait_for_log("Scripted test plugin linked")
    # The plugin was offered the running processes, the test's own among them.
    assert "event offered 1" in plugin.lines()
    # The context goes after the plugin's prefix (its name, having no prefix of its own) and U+0000.
    sent = server.wait_for(lambda e: e.get("name") == "UserState" and "plugin_context" in e["message"], timeout=15)
    assert sent["message"]["plugin_context"] == b"Scripted test plugin\0ctx".hex()
    assert sent["message"]["plugin_identity"] == "id-1"
    assert sent["message"]["session"] == [c.session for c in server.server.clients()][0]

    # The game ends: the link is reported lost and the server told to forget both.
    assert plugin.code("game", 0) == 0
    client.wait_for_log("Scripted test plugin lost link")
    cleared = server.wait_for(lambda e: e.get("name") == "UserState" and e["message"].get("plugin_identity") == "",
                              timeout=15)
    assert cleared["message"]["plugin_context"] == ""
    assert "session" not in cleared["message"]
    assert "event positionalShutdown" in plugin.lines()
    # Sent once each: the unchanged context is not repeated every half second.
    assert len([m for m in user_states(server) if "plugin_identity" in m]) == 2
    assert client.quit() == 0


def test_a_permanent_error_is_reported_once_and_the_plugin_not_asked_again(home, start_server, start_client):
    plugin = ScriptedPlugin(home, name="Broken <game>")
    home.write_settings(plugin.settings(positional=True))
    server = start_server()
    client = start_client(link(server), boxes="yes", TEST_PLUGIN_POSITIONAL="error", **plugin.env())
    plugin.wait_for_line(lambda l: l == "started")
    line = client.wait_for_log("encountered a permanent error in positional data gathering")
    assert client.log_lines()[line] == 'Plugin "Broken <game>" encountered a permanent error in positional data gathering'
    client.wait_for_log("Welcome to the Palvor test server.")
    # Its permission is withdrawn for the run: it is not offered the processes again.
    assert plugin.lines().count("event offered 1") == 1
    assert len([l for l in client.log_lines() if "permanent error" in l]) == 1
    assert client.quit() == 0


def channel_levels(path):
    data = path.read_bytes()[44:]
    samples = array.array("f")
    samples.frombytes(data[: len(data) // 8 * 8])
    left, right = samples[0::2], samples[1::2]

    def rms(values):
        return math.sqrt(sum(v * v for v in values) / len(values)) if values else 0.0

    return rms(left), rms(right)


@pytest.mark.parametrize("offset, louder", [(3.0, "right"), (-3.0, "left")])
def test_the_mixer_places_a_speaker_beside_the_game_camera(home, start_server, start_client, offset, louder):
    # The camera is at (1, 2, 3) looking along +z with +y up: +x is to its right.
    plugin = ScriptedPlugin(home)
    document = plugin.settings(positional=True)
    document["positional_audio"]["enable_positional_audio"] = True
    home.write_settings(document)
    packets = tone_packets(440, 0.3, 20, 100)
    script = [{"action": "sleep", "seconds": 1.5}]
    for entry in voice_script(packets, 20):
        if "voice" in entry:
            entry["voice"]["position"] = [1.0 + offset, 2.0, 3.0]
        script.append(entry)
    server = start_server(after_sync=script)
    played = home.root / "played.wav"
    client = start_client(link(server), boxes="yes", TEST_PLUGIN_POSITIONAL="link", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_PLAYBACK_FILE=str(played), **plugin.env())
    client.wait_for_log("Scripted test plugin linked")
    assert wait_for_sound(played, seconds=1.0), "the positioned voice never played"
    left, right = channel_levels(played)
    if louder == "right":
        assert right > 1.5 * left, (left, right)
    else:
        assert left > 1.5 * right, (left, right)
    assert client.quit() == 0
