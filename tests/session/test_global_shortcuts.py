"""A push-to-talk key pressed on the X display while another program has the focus sends voice."""

import base64
import os
import struct
import subprocess
import sys
import time

import pytest

from conftest import link
from speech_audio import make_speech

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from drenot_desktop import Desktop  # noqa: E402

F9_SCAN_CODE = 0x43


def stored_variant(type_name, body):
    """A QVariant of a registered type as the settings file stores it (data stream Qt 5.0, base64)."""
    name = type_name.encode() + b"\0"
    return base64.b64encode(struct.pack(">IB", 1024, 0) + struct.pack(">I", len(name)) + name + body).decode()


def key_button(scan_code, extended=False):
    return stored_variant("InputKeyboard", struct.pack(">bh", 1 if extended else 0, scan_code))


NO_DATA = base64.b64encode(struct.pack(">IB", 0, 1)).decode()


DESKTOP_TOOLS = ("xmessage",)


def voice(server):
    return server.records(kind="voice")


def window_pixels(desktop, window):
    """The window's area of the screen as the screen shows it (PPM carries no time stamp, unlike PNG).

    The screen is captured, not the window itself: a capture of a window that is gone or not yet
    mapped makes ImageMagick wait for a mouse click. A capture can stall on a loaded machine while the
    X server is busy; it is tried again rather than failing the test on the first slow one."""
    geometry = desktop.geometry(window)
    area = f"{geometry['WIDTH']}x{geometry['HEIGHT']}+{geometry['X']}+{geometry['Y']}"
    for attempt in range(3):
        try:
            result = subprocess.run(["import", "-silent", "-window", "root", "-crop", area, "ppm:-"],
                                    env=desktop.env, capture_output=True, timeout=10, check=True)
            return result.stdout
        except subprocess.TimeoutExpired:
            if attempt == 2:
                raise
    raise AssertionError("unreachable")


def wait_until(predicate, timeout=20.0, what="the condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise AssertionError(f"{what} never came true")


def test_push_to_talk_key_works_while_another_window_has_the_focus(home, desktop, start_server, start_client,
                                                                   tmp_path):
    speech = make_speech(tmp_path / "speech.wav", pause=0.2)
    home.write_settings({
        "settings_version": 1,
        "ui": {"language": "en"},
        "audio": {"transmit_mode": "PTT", "ptt_hold": 0},
        "shortcuts": {"defined": [{"index": 1, "buttons": [key_button(F9_SCAN_CODE)], "data": NO_DATA,
                                   "suppress": False}]},
    })
    server = start_server()
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_CAPTURE_FILE=str(speech), DISPLAY=desktop.display, QT_QPA_PLATFORM="xcb")
    client.wait_for_log("Connected.")

    # Another program takes the focus.
    other = subprocess.Popen(["xmessage", "-name", "otherprogram", "-title", "Other program", "another program"],
                             env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = desktop.wait_for_window("Other program")
        # Side by side, so that the client's window is seen whole while the other has the focus.
        client_window = desktop.main_window(client.instance.process.pid)
        desktop.tool("xdotool", "windowmove", "--sync", client_window, "0", "0")
        desktop.tool("xdotool", "windowmove", "--sync", window, "1100", "900")
        desktop.tool("xdotool", "windowactivate", "--sync", window)
        focused = desktop.tool("xdotool", "getwindowfocus", "getwindowname").strip()
        assert focused == "Other program"

        time.sleep(1.5)
        assert voice(server) == [], "voice before the key was pressed"
        idle = window_pixels(desktop, client_window)

        desktop.tool("xdotool", "keydown", "F9")
        wait_until(lambda: len(voice(server)) >= 5, what="voice while the key is held")
        assert not any(packet["terminator"] for packet in voice(server))
        assert desktop.tool("xdotool", "getwindowfocus", "getwindowname").strip() == "Other program"
        # The client shows its own user talking (the user's icon in the tree).
        wait_until(lambda: window_pixels(desktop, client_window) != idle, timeout=15,
                   what="the client showing its user talking")

        desktop.tool("xdotool", "keyup", "F9")
        wait_until(lambda: any(packet["terminator"] for packet in voice(server)), timeout=5,
                   what="the end of the transmission after the release")
        wait_until(lambda: window_pixels(desktop, client_window) == idle, timeout=5,
                   what="the client showing its user silent again")
        time.sleep(1.0)
        count = len(voice(server))
        time.sleep(1.0)
        assert len(voice(server)) == count, "voice went on after the release"

        # Pressed again, it talks again.
        desktop.tool("xdotool", "keydown", "F9")
        wait_until(lambda: len(voice(server)) > count, what="voice on the second press")
        desktop.tool("xdotool", "keyup", "F9")
    finally:
        other.terminate()
        other.wait(timeout=5)
    assert client.quit() == 0


@pytest.mark.parametrize("keysym, twin, scan_code", [("Control_R", "Control_L", 0x1D), ("Up", "KP_Up", 0x48)],
                         ids=["right-control", "cursor-up"])
def test_extended_key_pressed_on_the_display_presses_its_stored_binding(home, desktop, start_server, start_client,
                                                                        tmp_path, keysym, twin, scan_code):
    """Bindings store keys as scan codes with the extended flag; the display's keys arrive so."""
    speech = make_speech(tmp_path / "speech.wav", pause=0.2)
    home.write_settings({
        "settings_version": 1,
        "ui": {"language": "en"},
        "audio": {"transmit_mode": "PTT", "ptt_hold": 0},
        "shortcuts": {"defined": [{"index": 1, "buttons": [key_button(scan_code, extended=True)], "data": NO_DATA,
                                   "suppress": False}]},
    })
    server = start_server()
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_CAPTURE_FILE=str(speech), DISPLAY=desktop.display, QT_QPA_PLATFORM="xcb")
    client.wait_for_log("Connected.")
    time.sleep(1.5)

    # The key with the same scan code but without the flag is another key.
    desktop.tool("xdotool", "keydown", twin)
    time.sleep(1.5)
    desktop.tool("xdotool", "keyup", twin)
    assert voice(server) == [], f"{twin} pressed the binding of {keysym}"

    desktop.tool("xdotool", "keydown", keysym)
    wait_until(lambda: len(voice(server)) >= 5, timeout=10, what=f"voice while {keysym} is held")
    desktop.tool("xdotool", "keyup", keysym)
    wait_until(lambda: any(packet["terminator"] for packet in voice(server)), timeout=5,
               what=f"the end of the transmission after {keysym} was let go")
    assert client.quit() == 0
