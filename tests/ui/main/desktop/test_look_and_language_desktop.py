"""The program's language and theme as a person sees them: Turkish with the dark Drenot theme by
default, English with the classic light style when chosen. The window is connected to the scripted
server, so the tree and the log are filled; the screenshots go to test-output/main-window."""

import subprocess
import time

from test_context_menus_desktop import USERS, MenuLog, log_lines, wait_for_log

CHANNELS = [{"channel_id": 0, "name": "Root"}, {"channel_id": 1, "name": "Lobby", "parent": 0},
            {"channel_id": 2, "name": "Oyun Odası", "parent": 0}]


def window_brightness(desktop, window, shot):
    """The mean brightness (0 to 1) of the window's area of the screenshot."""
    geometry = desktop.geometry(window)
    area = f"{geometry['WIDTH']}x{geometry['HEIGHT']}+{geometry['X']}+{geometry['Y']}"
    out = subprocess.run(["convert", str(shot), "-crop", area, "+repage", "-colorspace", "Gray", "-format",
                          "%[fx:mean]", "info:"], capture_output=True, text=True, timeout=30, env=desktop.env)
    return float(out.stdout.strip())


def run_connected(home, start, desktop, start_server, tmp_path, ui):
    home.write_settings({"settings_version": 1, "ui": ui})
    server = start_server(users=USERS, channels=CHANNELS)
    instance = start(f"palvor://alice@{server.host}:{server.port}/", QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display,
                     DRENOT_TEST_LOG_MIRROR="1", DRENOT_TEST_QUIT_QUESTION="close", DRENOT_TEST_MESSAGEBOX="yes",
                     DRENOT_TEST_MENU_LOG=str(tmp_path / "menus.jsonl"))
    window = desktop.wait_for_window("^Drenot$")
    desktop.tool("xdotool", "windowsize", "--sync", window, "900", "640")
    desktop.tool("xdotool", "windowmove", "--sync", window, "0", "0")
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    return instance, window, MenuLog(tmp_path / "menus.jsonl")


def open_server_menu(desktop, window, menus, keys):
    """Opens the Server menu by its mnemonic, after a click into the log as a user would."""
    geometry = desktop.geometry(window)
    desktop.tool("xdotool", "mousemove", "--window", window, str(geometry["WIDTH"] // 2),
                 str(geometry["HEIGHT"] - 80), "click", "1")
    time.sleep(0.3)
    count = len(menus.lines())
    desktop.tool("xdotool", "key", "--delay", "60", *keys)
    shown = menus.wait_for_next(count)
    time.sleep(0.5)
    return shown


def test_turkish_with_the_dark_theme_by_default(home, start, desktop, start_server, shots, tmp_path):
    instance, window, menus = run_connected(home, start, desktop, start_server, tmp_path, {})
    # The log speaks Turkish: the catalogue is built in and installed.
    wait_for_log(home, "Karşılama mesajı: ")
    time.sleep(1)
    shot = desktop.screenshot(shots / "turkish-dark.png")
    print(f"screenshot: {shot}")
    assert window_brightness(desktop, window, shot) < 0.25, "the dark theme is not applied"

    _, entries = open_server_menu(desktop, window, menus, ["alt+u"])
    desktop.screenshot(shots / "turkish-dark-server-menu.png")
    desktop.tool("xdotool", "key", "Escape")
    assert "&Bağlan..." in entries and "Bağlantıyı &Kes" in entries, entries
    assert instance.quit() == 0


def test_english_with_the_classic_light_style(home, start, desktop, start_server, shots, tmp_path):
    instance, window, menus = run_connected(home, start, desktop, start_server, tmp_path,
                                            {"language": "en", "theme": "Palvor", "theme_style": "Lite"})
    wait_for_log(home, "Welcome message: ")
    time.sleep(1)
    shot = desktop.screenshot(shots / "english-lite.png")
    print(f"screenshot: {shot}")
    assert window_brightness(desktop, window, shot) > 0.6, "the light style is not applied"

    _, entries = open_server_menu(desktop, window, menus, ["alt+e"])
    desktop.tool("xdotool", "key", "Escape")
    assert "&Connect..." in entries and "&Disconnect" in entries, entries
    assert instance.quit() == 0
