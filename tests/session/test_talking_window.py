"""The talking window of the running program, on a virtual X screen: a user whose voice arrives gets a
row, and the row goes once the user has been silent for the configured time."""

import os
import shutil
import subprocess
import time

import pytest

from conftest import link
from test_received_voice import tone_packets, voice_script

SILENT_LIFETIME = 2  # seconds


@pytest.fixture
def x_screen(tmp_path):
    """A private Xvfb screen; the display name."""
    for tool in ("Xvfb", "xdotool", "xwininfo"):
        if not shutil.which(tool):
            pytest.skip(f"{tool} is not installed, so no X screen can be started and read")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
                               "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    if not number:
        server.kill()
        pytest.skip("Xvfb could not start a screen")
    yield f":{number}"
    server.terminate()
    server.wait(timeout=10)


def window_height(display, title):
    """The height of the visible top-level window with exactly that title; None when there is none."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], env=env,
                           capture_output=True, text=True)
    ids = found.stdout.split()
    if not ids:
        return None
    info = subprocess.run(["xwininfo", "-id", ids[0]], env=env, capture_output=True, text=True).stdout
    for line in info.splitlines():
        if line.strip().startswith("Height:"):
            return int(line.split(":")[1])
    return None


def wait_for_height(display, accept, timeout):
    deadline = time.monotonic() + timeout
    height = None
    while time.monotonic() < deadline:
        height = window_height(display, "Talking UI")
        if height is not None and accept(height):
            return height
        time.sleep(0.05)
    raise AssertionError(f"the talking window's height stayed {height}")


def save_screenshot(display, name):
    folder = os.environ.get("DRENOT_TEST_OUTPUT_DIR")
    if not folder or not shutil.which("import"):
        return
    os.makedirs(os.path.join(folder, "talking"), exist_ok=True)
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Talking UI$"],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True).stdout.split()
    if ids:
        # A window that closed meanwhile makes ImageMagick wait for a click: such a picture is skipped.
        try:
            subprocess.run(["import", "-silent", "-display", display, "-window", ids[0],
                            os.path.join(folder, "talking", name)], check=False, timeout=20)
        except subprocess.TimeoutExpired:
            pass


def test_a_speaker_gets_a_row_that_goes_after_the_silent_lifetime(home, start_server, start_client, x_screen):
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "talkingui": {"display_talkingui": True, "silent_user_lifetime": SILENT_LIFETIME}})
    # Two seconds of Bora's voice, three seconds after the connection is up.
    packets = tone_packets(440, 0.3, 20, 100)
    server = start_server(after_sync=[{"action": "sleep", "seconds": 3.0}] + voice_script(packets, 20))
    client = start_client(link(server), boxes="yes", QT_QPA_PLATFORM="xcb", DISPLAY=x_screen,
                          DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_PLAYBACK_FILE=str(home.root / "played.wav"))
    client.wait_for_log("Connected.")
    empty = wait_for_height(x_screen, lambda height: height > 0, timeout=10)

    # The speaker's box and row make the window taller while the voice lasts and for the lifetime after.
    started = time.monotonic()
    with_row = wait_for_height(x_screen, lambda height: height > empty, timeout=15)
    save_screenshot(x_screen, "talking-window-session.png")
    appeared = time.monotonic() - started
    assert with_row > empty

    # Gone again once the voice has ended and the lifetime has run out.
    wait_for_height(x_screen, lambda height: height < with_row, timeout=2.0 + SILENT_LIFETIME + 10)
    assert time.monotonic() - started - appeared >= SILENT_LIFETIME
    assert client.quit() == 0
