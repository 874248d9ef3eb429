"""The tree's context menus and the Self menu of the connected window on a desktop with a window
manager: rows are chosen and menus opened with the keyboard, entries by their mnemonics, and the
scripted server records what each entry sends. The program's menu log says which entries each open
menu showed; screenshots of the open menus go to test-output/."""

import json
import struct
import time
import zlib

BORA = 40
PERMISSIONS_ALL = 0x1F0FFF
USERS = [{"session": BORA, "name": "Bora", "channel_id": 1, "hash": "b0" * 20, "comment_hash": "00" * 20,
          "texture_hash": "ff" * 20},
         {"session": 41, "name": "Ceren", "channel_id": 2}]


def write_png(path, width, height):
    rows = b"".join(b"\x00" + b"\xc0\x30\x30" * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def log_lines(home):
    return [line[len("Log: "):] for line in home.console_lines() if line.startswith("Log: ")]


def wait_for_log(home, text, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if any(text in line for line in log_lines(home)):
            return
        time.sleep(0.05)
    raise AssertionError(f"{text!r} never appeared in the log:\n" + "\n".join(log_lines(home)))


def sent(server, name):
    return [entry["message"] for entry in server.records(name=name)]


def wait_for_sent(server, name, count, timeout=10.0):
    deadline = time.monotonic() + timeout
    while len(sent(server, name)) < count and time.monotonic() < deadline:
        time.sleep(0.05)
    messages = sent(server, name)
    assert len(messages) >= count, f"{name}: {messages}"
    return messages[count - 1]


# The entries of the open menus, as the menu log writes them: text, " (off)" when disabled, " [x]"
# when checked; the volume slider by its accessible name.
BORA_MENU = ["&Join User's Channel", "M&ove To Own Channel", "-", "&Kick...", "&Ban...", "&Mute", "&Deafen",
             "&Priority Speaker", "&Local Mute", "Ig&nore Messages", "-", "Local Volume Adjustment:",
             "Local volume adjustment", "-",
             "Set Ni&ckname...", "Vie&w Comment", "Reset Commen&t...", "Remo&ve Avatar...", "&Send Message...",
             "&Information", "-", "Re&gister...", "-", "Add &Friend"]
SELF_MENU = ["M&ute Self", "D&eafen Self", "&Priority Speaker", "-", "&Record...", "-", "&Change Comment...",
             "Change &Avatar...", "Remo&ve Avatar (off)", "-", "Re&gister... (off)", "Audio &Statistics"]
LOBBY_MENU = ["&Join", "&Listen To Channel", "-", "&Add...", "&Edit...", "&Remove...", "-", "L&ink", "&Unlink",
              "U&nlink All", "-", "&Copy URL", "&Send Message...", "-", "&Hide When Filtering",
              "&Pin When Filtering"]


class MenuLog:
    """The menus the program showed, one JSON line each."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        if not self.path.exists():
            return []
        return [json.loads(line) for line in self.path.read_text().splitlines() if line]

    def wait_for_next(self, count, timeout=10.0):
        """The entries of the menu shown after the first count, once it is there."""
        deadline = time.monotonic() + timeout
        while len(self.lines()) <= count and time.monotonic() < deadline:
            time.sleep(0.05)
        lines = self.lines()
        assert len(lines) > count, "no menu was shown"
        shown = lines[count]
        entries = [entry["text"] + ("" if entry["enabled"] else " (off)") + (" [x]" if entry["checked"] else "")
                   for entry in shown["entries"]]
        return shown["menu"], entries


class Window:
    def __init__(self, desktop, window, menus):
        self.desktop = desktop
        self.window = window
        self.menus = menus

    def key(self, *names):
        self.desktop.tool("xdotool", "key", "--delay", "60", *names)
        time.sleep(0.3)

    def select(self, name):
        """Makes the tree row whose text starts with name current, by typing it into the tree."""
        time.sleep(0.7)  # past the tree's type-ahead interval, so the search starts anew
        self.desktop.tool("xdotool", "type", "--delay", "40", name)
        time.sleep(0.3)

    def open_menu(self, name, shot=None, shots=None):
        """Opens the context menu of the row; the menu's title and entries."""
        self.select(name)
        return self.open_with(("Menu",), shot, shots)

    def open_with(self, keys, shot=None, shots=None):
        count = len(self.menus.lines())
        self.key(*keys)
        shown = self.menus.wait_for_next(count)
        time.sleep(0.5)
        if shot:
            self.desktop.screenshot(shots / shot)
        return shown


def test_the_menus_send_what_their_entries_name(home, start, desktop, start_server, shots, tmp_path):
    avatar = tmp_path / "avatar.png"
    write_png(avatar, 16, 16)
    home.write_settings({"settings_version": 1, "ui": {"language": "en"}})
    server = start_server(permissions=PERMISSIONS_ALL, users=USERS)
    instance = start(f"palvor://alice@{server.host}:{server.port}/", QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display,
                     DRENOT_TEST_MESSAGEBOX="yes;yes;yes;yes;yes;yes;yes", DRENOT_TEST_INPUT="too loud;spam",
                     DRENOT_TEST_FILE=str(avatar), DRENOT_TEST_LOG_MIRROR="1", DRENOT_TEST_QUIT_QUESTION="close",
                     DRENOT_TEST_MENU_LOG=str(tmp_path / "menus.jsonl"))
    window = Window(desktop, desktop.wait_for_window("^Drenot$"), MenuLog(tmp_path / "menus.jsonl"))
    wait_for_log(home, "Welcome")
    time.sleep(1)
    desktop.tool("xdotool", "windowactivate", "--sync", window.window)
    # Into the tree as a keyboard user goes there: a click into the log, then F6 to the chat bar and
    # on to the tree.
    geometry = desktop.geometry(window.window)
    desktop.tool("xdotool", "mousemove", "--window", window.window, str(geometry["WIDTH"] // 2),
                 str(geometry["HEIGHT"] - 120), "click", "1")
    window.key("F6", "F6")

    assert window.open_menu("Bora", "user-menu.png", shots) == ("&User", BORA_MENU)
    window.key("k")
    kick = wait_for_sent(server, "UserRemove", 1)
    assert kick["session"] == BORA and kick["reason"] == "too loud" and not kick.get("ban", False)

    window.open_menu("Bora")
    window.key("b")
    ban = wait_for_sent(server, "UserRemove", 2)
    assert ban["session"] == BORA and ban["reason"] == "spam" and ban["ban"] is True

    window.open_menu("Bora")
    window.key("o")
    assert wait_for_sent(server, "UserState", 1) == {"session": BORA, "channel_id": 0}

    window.open_menu("Bora")
    window.key("g")
    assert wait_for_sent(server, "UserState", 2) == {"session": BORA, "user_id": 0}

    window.open_menu("Bora")
    window.key("t")
    assert wait_for_sent(server, "UserState", 3) == {"session": BORA, "comment": ""}

    window.open_menu("Bora")
    window.key("v")
    assert wait_for_sent(server, "UserState", 4) == {"session": BORA, "texture": ""}

    # The Self menu from the menu bar: a new avatar from the file.
    assert window.open_with(("alt+s",), "self-menu.png", shots) == ("qmSelf", SELF_MENU)
    window.key("a")
    own_avatar = wait_for_sent(server, "UserState", 5)
    assert own_avatar["texture"] == avatar.read_bytes().hex()

    # Channels: a new sub-channel of the Lobby through the add form.
    assert window.open_menu("Lobby", "channel-menu.png", shots) == ("&Channel", LOBBY_MENU)
    window.key("a")
    desktop.wait_for_window("^Drenot - Add channel$", timeout=10)
    desktop.tool("xdotool", "type", "--delay", "40", "Side room")
    window.key("Return")
    created = wait_for_sent(server, "ChannelState", 1)
    assert created["parent"] == 1 and created["name"] == "Side room"

    window.open_menu("Games")
    window.key("i")
    assert wait_for_sent(server, "ChannelState", 2) == {"channel_id": 0, "links_add": [2]}
    window.open_menu("Games")
    window.key("u")
    assert wait_for_sent(server, "ChannelState", 3) == {"channel_id": 0, "links_remove": [2]}

    window.open_menu("Lobby")
    window.key("l")
    assert wait_for_sent(server, "UserState", 6)["listening_channel_add"] == [1]
    window.open_menu("Lobby")
    window.key("l")
    assert wait_for_sent(server, "UserState", 7)["listening_channel_remove"] == [1]

    window.open_menu("Private")
    window.key("r")
    assert wait_for_sent(server, "ChannelRemove", 1) == {"channel_id": 4}
    assert instance.quit() == 0
