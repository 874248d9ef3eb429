"""The settings dialog as a person reaches it: Configure > Settings in the running program."""

import json
import subprocess
import time


def keys(desktop, window, *names):
    desktop.tool("xdotool", "windowactivate", "--sync", window, check=False)
    for name in names:
        desktop.tool("xdotool", "key", "--clearmodifiers", name)
        time.sleep(0.15)


def wait_for(condition, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


def saved(home) -> dict:
    try:
        return home.settings()
    except (OSError, json.JSONDecodeError):
        return {}


def test_defaults_for_all_pages_and_a_mute_meanwhile_reach_the_file(home, start, desktop, shots):
    home.write_settings({"settings_version": 1,
                         "ui": {"language": "en", "display_user_count": True},
                         "network": {"restrict_to_tcp": True}})
    # A first run makes the identity and passes the wizards, so that the second one opens no dialog
    # of its own.
    first = start(QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display, DRENOT_TEST_QUIT_QUESTION="close")
    assert first.quit() == 0

    instance = start(QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display, DRENOT_TEST_QUIT_QUESTION="close",
                     DRENOT_TEST_DIALOGS=None, DRENOT_TEST_MESSAGEBOX="yes;no")
    # The server browser opens at start; the user closes it first.
    desktop.dismiss("^Drenot Server Connect$", instance.process.pid)
    window = desktop.wait_for_window("^Drenot$")
    subprocess.run(["sleep", "1"])
    keys(desktop, window, "alt+o", "s")
    dialog = desktop.wait_for_window("^Drenot Configuration$")
    subprocess.run(["sleep", "1"])
    shot = desktop.screenshot(shots / "settings-dialog.png")
    print(f"screenshot: {shot}")

    # Muted from outside while the dialog is open.
    assert home.run("rpc", "mute").returncode == 0
    # From the category list back to "Defaults (All)": OK, Cancel, Apply, then the page buttons.
    keys(desktop, dialog, "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space")
    # On to OK: Apply, Cancel, OK.
    keys(desktop, dialog, "Tab", "Tab", "Tab", "space")

    settings = wait_for(lambda: saved(home) if saved(home).get("audio", {}).get("mute") else None)
    assert settings, "OK saved the settings file with the mute"
    assert not settings.get("ui", {}).get("display_user_count", False)
    assert not settings.get("network", {}).get("restrict_to_tcp", False)
    boxes = [(box["text"], box["answer"]) for box in home.message_boxes()]
    assert ("Reset all settings?", "yes") in boxes
    assert any(text.startswith("Some settings will only apply after a restart") and answer == "no"
               for text, answer in boxes)
    assert not desktop.windows_named("^Drenot Configuration$")
    assert instance.quit() == 0
