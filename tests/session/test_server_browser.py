"""The connect action's server browser in the running program: a favourite from the local database
is chosen by itself (the last used server with automatic connection) and really connects."""

import sqlite3
import time

from conftest import Client
from drenot_identity import identity_setting, make_identity


def store_favourite(home, name, host, port, user="alice"):
    """Writes one favourite into the program's local database, as an earlier browser would have."""
    home.data_dir.mkdir(parents=True, exist_ok=True)
    with sqlite3.connect(str(home.data_dir / "palvor.sqlite")) as database:
        database.execute("CREATE TABLE IF NOT EXISTS `servers` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "`name` TEXT, `hostname` TEXT, `port` INTEGER DEFAULT 64738, `username` TEXT, "
                         "`password` TEXT, `url` TEXT)")
        database.execute("INSERT INTO `servers` (`name`, `hostname`, `port`, `username`, `password`, `url`) "
                         "VALUES (?, ?, ?, ?, '', '')", (name, host, port, user))


def favourites(home):
    with sqlite3.connect(str(home.data_dir / "palvor.sqlite")) as database:
        return database.execute("SELECT `name`, `hostname`, `port`, `username` FROM `servers`").fetchall()


def start_without_link(start, boxes="no", **env):
    instance = start(DRENOT_TEST_LOG_MIRROR="1", DRENOT_TEST_MESSAGEBOX=boxes, **env)
    return Client(instance.home, instance)


def wait_for_console(home, text, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if any(text in line for line in home.console_lines()):
            return
        time.sleep(0.05)
    raise AssertionError(f"{text!r} never reached the console")


def test_the_browser_opened_at_start_connects_to_the_last_server(home, start_server, start):
    server = start_server()
    store_favourite(home, "Scripted", "127.0.0.1", server.port)
    # With an identity and the audio wizard seen, the browser is the only dialog of this start.
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "misc": {"audio_wizard_has_been_shown": True},
                         "certificate": identity_setting(make_identity()),
                         "network": {"auto_connect_to_last_server": True},
                         "last_connection": {"server_name": "Scripted"}})

    # No link on the command line: start-up triggers the connect action, which opens the browser.
    # Its dialogs run for real here (none is rejected by script), and it accepts the last server.
    client = start_without_link(start, boxes="yes", DRENOT_TEST_DIALOGS="run")
    client.wait_for_log("Connecting to server 127.0.0.1.")
    client.wait_for_log("Connected.")
    authenticate = server.wait_for(lambda e: e.get("name") == "Authenticate")
    assert authenticate["message"]["username"] == "alice"
    client.quit()

    # Closing the browser wrote the favourites back unchanged.
    assert favourites(home) == [("Scripted", "127.0.0.1", server.port, "alice")]
    assert home.settings()["last_connection"]["server_name"] == "Scripted"


def test_a_rejected_browser_starts_no_connection(home, start_server, start):
    server = start_server()
    store_favourite(home, "Scripted", "127.0.0.1", server.port)
    client = start_without_link(start)
    # The browser was built (it notes the disabled public list) and then cancelled.
    wait_for_console(home, "Public list disabled")
    client.quit()
    assert not server.records(name="Authenticate")
    assert not any("Connecting to server" in line for line in client.log_lines())
