"""Plugins in the program on a private desktop, worked with real X input: the positional audio
viewer shows what the linked game plugin delivers and follows it, and typed keys reach only the
plugin allowed to monitor the keyboard, never from a password field."""

import os
import subprocess
import time
from pathlib import Path

import pytest

from conftest import Client
from drenot_desktop import keys as press_keys
from drenot_identity import identity_setting, make_identity
from test_plugin_api import ScriptedPlugin, wait_for

SENTINEL = "<nothing copied>"


def keys(desktop, *names, pause=0):
    press_keys(desktop, *names, pause=pause)


DESKTOP_TOOLS = ("xclip",)


@pytest.fixture
def shots() -> Path:
    """The test output folder that keeps the screenshots."""
    folder = Path(os.environ.get("DRENOT_BUILD_DIR", ".")) / "test-output" / "plugins"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def start_on_desktop(home, start, desktop, plugins, document, **env):
    """The program with the plugins, past its first-start wizards."""
    document.setdefault("misc", {})["audio_wizard_has_been_shown"] = True
    document["certificate"] = identity_setting(make_identity())
    home.write_settings(document)
    instance = start(QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display, DRENOT_TEST_QUIT_QUESTION="close",
                     DRENOT_TEST_DIALOGS=None, DRENOT_TEST_LOG_MIRROR="1", **plugins[0].env(), **env)
    for plugin in plugins:
        plugin.wait_for_line(lambda l: l == "started")
    return Client(instance.home, instance)


def activate(desktop, pattern):
    window = desktop.wait_for_window(pattern)
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    return window


def copied_text(desktop, may_be_empty=False):
    """What the focused field shows, as a user gets it: select all, copy, read the clipboard. An
    empty field copies nothing."""
    # xclip stays behind to serve the clipboard until the program takes it over.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=SENTINEL, text=True, env=desktop.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20, check=True)
    for _ in range(2 if may_be_empty else 5):
        keys(desktop, "ctrl+a", "ctrl+c")
        deadline = time.monotonic() + 1
        while time.monotonic() < deadline:
            text = desktop.tool("xclip", "-selection", "clipboard", "-o", check=False)
            if text != SENTINEL:
                return text
            time.sleep(0.05)
    assert may_be_empty, "the focused field copied nothing"
    return ""


VECTORS = ("playerPos", "playerDir", "playerAxis", "cameraPos", "cameraDir", "cameraAxis")


def read_viewer(desktop, window):
    """The viewer's 18 boxes (by name) and its two texts, read one after the other along the tab
    order, which goes once round the window."""
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    shown = {}
    for vector in VECTORS:
        shown[vector] = []
        for _ in "XYZ":
            shown[vector].append(float(copied_text(desktop)))
            keys(desktop, "Tab")
    for text in ("context", "identity"):
        shown[text] = copied_text(desktop, may_be_empty=True)
        keys(desktop, "Tab")
    return shown


def game(avatar, camera):
    facing, up = [0.0, 0.0, 1.0], [0.0, 1.0, 0.0]
    return {"playerPos": avatar, "playerDir": facing, "playerAxis": up,
            "cameraPos": camera, "cameraDir": facing, "cameraAxis": up}


def vectors(shown):
    return {name: shown[name] for name in VECTORS}


def test_the_viewer_shows_the_linked_games_positions_and_follows_them(home, start, desktop, shots):
    plugin = ScriptedPlugin(home)
    document = plugin.settings(positional=True)
    document["ui"]["show_developer_menu"] = True
    client = start_on_desktop(home, start, desktop, [plugin], document, TEST_PLUGIN_POSITIONAL="link")
    client.wait_for_log("Scripted test plugin linked")
    desktop.dismiss("Server Connect$", client.instance.process.pid)
    window = activate(desktop, "^Drenot$")
    # Developer > Positional Audio Viewer, twice: the second time raises the one window.
    keys(desktop, "alt+d", "a")
    viewer = activate(desktop, "^Positional Audio Viewer$")
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    keys(desktop, "alt+d", "a")

    # The game's avatar and camera at (1, 2, 3) facing +z, not the tuning wizard's demo at the origin.
    shown = read_viewer(desktop, viewer)
    assert desktop.windows_named("^Positional Audio Viewer$") == [viewer]
    assert vectors(shown) == game([1.0, 2.0, 3.0], [1.0, 2.0, 3.0]), shown
    # The context after the plugin's name and U+0000, which the clipboard may leave out.
    assert shown["context"].replace("\0", "") == "Scripted test pluginctx", shown["context"]
    assert shown["identity"] == "id-1"

    # The game moves its avatar and camera; the viewer follows within its refreshes.
    assert plugin.code("place", 5, -6, 7.5, -8, 9, 10.25) == 0
    expected = game([5.0, -6.0, 7.5], [-8.0, 9.0, 10.25])
    deadline = time.monotonic() + 15
    while vectors(shown) != expected and time.monotonic() < deadline:
        shown = read_viewer(desktop, viewer)
    assert vectors(shown) == expected, shown
    geometry = desktop.geometry(viewer)
    assert geometry["X"] >= 0 and geometry["Y"] >= 0 and geometry["X"] + geometry["WIDTH"] <= 1280 \
        and geometry["Y"] + geometry["HEIGHT"] <= 1024, geometry
    desktop.screenshot(shots / "positional-audio-viewer-live.png")

    # The game ends: the link is lost and the viewer shows the reset record.
    assert plugin.code("game", 0) == 0
    client.wait_for_log("Scripted test plugin lost link")
    deadline = time.monotonic() + 15
    while shown["playerPos"] != [0.0, 0.0, 0.0] and time.monotonic() < deadline:
        shown = read_viewer(desktop, viewer)
    assert shown["playerPos"] == [0.0, 0.0, 0.0] and shown["identity"] == "", shown
    assert client.quit() == 0


def keys_seen(plugin):
    return [(int(e[2]), e[3] == "1") for e in (line.split() for line in plugin.lines()) if e[:2] == ["event", "key"]]


def test_typed_keys_reach_only_the_plugin_allowed_them_and_never_from_a_password_field(home, start, desktop,
                                                                                        shots):
    watcher = ScriptedPlugin(home)
    other = ScriptedPlugin(home, copy="libplugin_scripted_other.so")
    document = watcher.settings(keyboard=True)
    document["plugins"].update(other.settings(keyboard=False)["plugins"])
    client = start_on_desktop(home, start, desktop, [watcher, other], document)
    # The server browser opens at start: Add New opens the server's form. The user name is an
    # ordinary field; for the super user the form shows the password field below it, which hides
    # what is typed; the label comes next.
    activate(desktop, "Server Connect$")
    keys(desktop, "alt+a")
    activate(desktop, "^Add Server$")
    keys(desktop, "alt+u", "ctrl+a")
    desktop.tool("xdotool", "type", "--delay", "30", "superuser")
    keys(desktop, "Tab")
    desktop.tool("xdotool", "type", "--delay", "30", "xyz")
    desktop.screenshot(shots / "keys-typed-into-a-password-field.png")
    keys(desktop, "Tab")
    desktop.tool("xdotool", "type", "--delay", "30", "q")
    # The keys reach the plugins in the order they were typed: once Q is released, X, Y and Z
    # have been handled.
    assert wait_for(lambda: (ord("Q"), False) in keys_seen(watcher)), watcher.lines()
    seen = keys_seen(watcher)
    # Pressed and released in the ordinary fields (A also with Alt and Ctrl before), never in the
    # password field.
    for letter in "SUPERQ":
        assert (ord(letter), True) in seen and (ord(letter), False) in seen, (letter, seen)
    assert not [key for key in seen if key[0] in (ord("X"), ord("Y"), ord("Z"))], seen
    assert keys_seen(other) == []
    keys(desktop, "Escape")
    desktop.dismiss("Server Connect$", client.instance.process.pid)
    assert client.quit() == 0
