"""A push-to-talk key bound on the Shortcuts page of the settings dialog works at once."""

import subprocess
import time


from conftest import link
from drenot_desktop import keys as press_keys
from drenot_identity import identity_setting, make_identity
from speech_audio import make_speech
from test_global_shortcuts import voice, wait_until


def keys(desktop, *names, pause=0.4):
    press_keys(desktop, *names, pause=pause)


DESKTOP_TOOLS = ("xmessage",)


def shot(desktop, path):
    subprocess.run(["import", "-window", "root", str(path)], env=desktop.env, timeout=20, check=False)


def test_a_key_bound_on_the_shortcuts_page_talks(home, desktop, start_server, start_client, tmp_path):
    speech = make_speech(tmp_path / "speech.wav", pause=0.2)
    # An identity and a shown wizard: the dialogs run as for a user here, so none may wait at start.
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "audio": {"transmit_mode": "PTT", "ptt_hold": 0},
                         "misc": {"audio_wizard_has_been_shown": True},
                         "certificate": identity_setting(make_identity())})
    server = start_server()
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_CAPTURE_FILE=str(speech), DISPLAY=desktop.display, QT_QPA_PLATFORM="xcb",
                          DRENOT_TEST_DIALOGS="run")
    client.wait_for_log("Connected.")
    window = desktop.main_window(client.instance.process.pid)
    desktop.tool("xdotool", "windowactivate", "--sync", window)

    # Configure > Settings, then the fourth category (after Audio Input, Audio Output and User
    # Interface): Shortcuts.
    keys(desktop, "alt+o", "s")
    settings = desktop.wait_for_window("Configuration")
    desktop.tool("xdotool", "windowactivate", "--sync", settings)
    keys(desktop, "Down", "Down", "Down")
    # Into the page: the enable box, the tree, then Add; the new row's action chooser opens.
    keys(desktop, "Tab", "Tab", "Tab", "space")
    shot(desktop, tmp_path / "added.png")
    # Space opens the list of actions and typing finds Push-to-Talk; Right goes on to the data and
    # then to the buttons, whose dialog opens.
    keys(desktop, "space")
    desktop.tool("xdotool", "type", "--delay", "40", "Push-to-T")
    time.sleep(0.4)
    keys(desktop, "Return", "Right", "Right")
    shot(desktop, tmp_path / "chosen.png")
    desktop.wait_for_window("Edit shortcut")
    # Add listens for the buttons the user holds; Remove, then OK.
    keys(desktop, "space")
    time.sleep(0.5)
    keys(desktop, "F9")
    shot(desktop, tmp_path / "captured.png")
    keys(desktop, "Tab", "Tab", "space")
    keys(desktop, "Return")
    wait_until(lambda: not desktop.windows_named("Configuration"), timeout=15, what="the settings dialog closing")

    defined = home.settings()["shortcuts"]["defined"]
    assert [entry["index"] for entry in defined] == [1], defined
    assert len(defined[0]["buttons"]) == 1

    # Another program takes the focus; the key talks at once.
    other = subprocess.Popen(["xmessage", "-name", "otherprogram", "-title", "Other program", "another program"],
                             env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        desktop.tool("xdotool", "windowactivate", "--sync", desktop.wait_for_window("Other program"))
        time.sleep(1.0)
        assert voice(server) == [], "voice before the key was pressed"
        desktop.tool("xdotool", "keydown", "F9")
        wait_until(lambda: len(voice(server)) >= 5, what="voice while the key is held")
        desktop.tool("xdotool", "keyup", "F9")
        wait_until(lambda: any(packet["terminator"] for packet in voice(server)), timeout=5,
                   what="the end of the transmission after the release")
    finally:
        other.terminate()
        other.wait(timeout=5)
    assert client.quit() == 0
