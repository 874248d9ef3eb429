"""The ban list, the registered users, the access tokens and the server information, opened from
the Server menu and worked with the keyboard on a private X display as a user works them; the
scripted server keeps what the dialogs send, and reopening shows it."""

import os
import pathlib
import time


from conftest import link
from drenot_desktop import keys, type_text
from drenot_identity import identity_setting, make_identity

OLD_BAN = {"address": "00000000000000000000ffff0a000001", "mask": 120, "reason": "old",
           "start": "2024-03-01T12:30:00Z", "duration": 0}
# A ban the client cannot read (a 4-byte address): it must go back to the server unchanged.
UNREADABLE_BAN = {"address": "0a000002", "mask": 32, "name": "short"}
ACCOUNTS = [
    {"user_id": 1, "name": "alice", "last_seen": "2024-05-01T10:00:00", "last_channel": 1},
    {"user_id": 2, "name": "bob", "last_seen": "2024-05-02T10:00:00", "last_channel": 1},
    {"user_id": 3, "name": "carol", "last_seen": "2024-05-03T10:00:00", "last_channel": 2},
]


def wait_until(condition, timeout=15.0, what="the condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def shot(desktop, tmp_path, name):
    folder = os.environ.get("DRENOT_TEST_OUTPUT_DIR")
    target = pathlib.Path(folder) / "session" if folder else tmp_path
    target.mkdir(parents=True, exist_ok=True)
    desktop.screenshot(target / f"{name}.png")


def activate(desktop, window):
    """Raises the window; the window manager may still be starting and refuse at first."""
    def activated():
        try:
            desktop.tool("xdotool", "windowactivate", "--sync", window)
            return True
        except AssertionError:
            return False

    wait_until(activated, what="the window manager activating the window")
    time.sleep(0.3)


def open_from_server_menu(desktop, main_window, key, title):
    """Chooses the entry of the Server menu; an entry still disabled (the rights on their way)
    leaves the menu open, which Escape closes before the next try."""
    for attempt in range(5):
        activate(desktop, main_window)
        keys(desktop, "alt+e", key)
        try:
            window = desktop.wait_for_window(title, timeout=3 if attempt < 4 else 20)
            break
        except AssertionError:
            if attempt == 4:
                raise
            keys(desktop, "Escape")
    activate(desktop, window)
    return window


def closed(desktop, title):
    wait_until(lambda: not desktop.windows_named(title), what=f"{title!r} closing")


def last_message(server, name):
    found = server.records(name=name)
    return found[-1]["message"] if found else None


def test_bans_accounts_tokens_and_information_reach_the_server(home, desktop, start_server, start_client, tmp_path):
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "misc": {"audio_wizard_has_been_shown": True},
                         "certificate": identity_setting(make_identity())})
    # Every right on the root channel: the ban list and the registered users are offered.
    server = start_server(ban_list=[OLD_BAN, UNREADABLE_BAN], registered=[dict(a) for a in ACCOUNTS],
                          permissions=0x1F0FFF)
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual", DISPLAY=desktop.display,
                          QT_QPA_PLATFORM="xcb", DRENOT_TEST_DIALOGS="run")
    client.wait_for_log("Welcome message:")
    main = desktop.tool("xdotool", "search", "--onlyvisible", "--pid", str(client.instance.process.pid)).split()[0]

    # Add a ban: the list has the focus, which makes its first row current and fills the fields
    # from it; over them go a user and an address, then through mask, reason, the five parts of
    # the end date and the hash to Add. The title counts the shown bans.
    open_from_server_menu(desktop, main, "b", "Ban List - 1 Ban")
    shot(desktop, tmp_path, "ban-editor")
    keys(desktop, "Tab")
    type_text(desktop, "mallory")
    keys(desktop, "Tab")
    type_text(desktop, "10.1.2.3")
    keys(desktop, *(["Tab"] * 9), "space")
    desktop.wait_for_window("Ban List - 2 Ban")
    shot(desktop, tmp_path, "ban-editor-added")
    # Add leaves the focus on Clear; back past Remove to the hash field, whose Return is OK.
    keys(desktop, "shift+Tab", "shift+Tab", "Return")
    closed(desktop, "Ban List")
    sent = server.wait_for(lambda e: e.get("name") == "BanList" and not e["message"].get("query"), timeout=10)
    bans = sent["message"]["bans"]
    assert [b.get("name", "") for b in bans] == ["", "mallory", "short"], bans
    assert bans[1]["address"] == "00000000000000000000ffff0a010203" and bans[1]["mask"] == 120
    assert bans[1]["start"].endswith("Z") and bans[1]["duration"] == 0
    assert bans[2] == UNREADABLE_BAN

    # Reopen: the server lists the new ban. Remove the first row (the unnamed old ban).
    open_from_server_menu(desktop, main, "b", "Ban List - 2 Ban")
    keys(desktop, "alt+r")
    desktop.wait_for_window("Ban List - 1 Ban")
    keys(desktop, "shift+Tab", "Return")
    closed(desktop, "Ban List")
    wait_until(lambda: len(server.records(name="BanList")) >= 4, what="the second ban list")
    assert [b.get("name", "") for b in last_message(server, "BanList")["bans"]] == ["mallory", "short"]
    open_from_server_menu(desktop, main, "b", "Ban List - 1 Ban")
    keys(desktop, "Escape")
    closed(desktop, "Ban List")

    # Rename alice and remove bob: the focus makes the first row current, the editor key edits
    # its nick and Return keeps it; the Remove button follows the search field, the inactivity
    # filter and Rename.
    open_from_server_menu(desktop, main, "u", "Registered users: 3")
    keys(desktop, "F2", "ctrl+a")
    type_text(desktop, "alicia")
    keys(desktop, "Return", "Down")
    shot(desktop, tmp_path, "registered-users")
    keys(desktop, *(["Tab"] * 5), "space", *(["shift+Tab"] * 4), "Return")
    closed(desktop, "Registered users")
    sent = server.wait_for(lambda e: e.get("name") == "UserList" and e["message"].get("users"), timeout=10)
    changes = {u["user_id"]: u.get("name") for u in sent["message"]["users"]}
    assert changes == {1: "alicia", 2: None}, sent
    open_from_server_menu(desktop, main, "u", "Registered users: 2")
    shot(desktop, tmp_path, "registered-users-reopened")
    keys(desktop, "Escape")
    closed(desktop, "Registered users")

    # A new token, typed over the placeholder, reaches the server at once.
    open_from_server_menu(desktop, main, "a", "Access Tokens")
    keys(desktop, "alt+a")
    type_text(desktop, "door")
    keys(desktop, "Return")
    shot(desktop, tmp_path, "access-tokens")
    keys(desktop, "Return")
    closed(desktop, "Access Tokens")
    sent = server.wait_for(lambda e: e.get("name") == "Authenticate" and e["message"].get("tokens") == ["door"],
                           timeout=10)
    assert "password" not in sent["message"]

    open_from_server_menu(desktop, main, "i", "Server information")
    shot(desktop, tmp_path, "server-information")
    keys(desktop, "Escape")
    closed(desktop, "Server information")
    assert client.quit() == 0
