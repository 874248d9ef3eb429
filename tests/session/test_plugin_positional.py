"""A game plugin links, its context and identity reach the server, and its link and its errors are
reported in the log."""

from conftest import link
from test_plugin_api import ScriptedPlugin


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
