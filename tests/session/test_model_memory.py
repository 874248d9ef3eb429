"""The program's user tree taken apart at a disconnect, run under valgrind's memory checker."""

import shutil
import subprocess

import pytest

from conftest import link
from drenot_program import Instance

# Under valgrind the program starts ten to thirty times slower than on its own.
VALGRIND_START_TIMEOUT = 240.0
VALGRIND_ERROR_EXIT = 97


def valgrind_works():
    if shutil.which("valgrind") is None:
        return False
    try:
        return subprocess.run(["valgrind", "--tool=none", "/bin/true"], capture_output=True,
                              timeout=60).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


def test_a_disconnect_frees_each_row_once_with_channels_shown_first(home, start_server, tmp_path):
    if not valgrind_works():
        pytest.skip("valgrind is not installed or cannot run programs here")
    # Dana sits in Quiet corner, below Lobby, and listens to Lobby. With channels shown before users,
    # her listener entry in Lobby stands after Quiet corner, whose removal takes Dana and her entry.
    server = start_server(users=[{"name": "Bora", "channel_id": 1},
                                 {"name": "Dana", "channel_id": 3, "listening_channel_add": [1]}])
    home.write_settings({"settings_version": 1, "ui": {"language": "en", "display_users_before_channels": False}})
    report = tmp_path / "valgrind.txt"
    # Only reads and writes of memory the program does not own count: uninitialised bytes in the
    # system's libraries and Qt's leaks at exit are not what this test is about.
    prefix = ["valgrind", "--tool=memcheck", "--leak-check=no", "--undef-value-errors=no",
              f"--error-exitcode={VALGRIND_ERROR_EXIT}", f"--log-file={report}"]
    instance = Instance(home, [link(server)],
                        {"DRENOT_TEST_LOG_MIRROR": "1", "DRENOT_TEST_MESSAGEBOX": "yes",
                         # Code that Qt compiles for regular expressions at run time reads past
                         # what it was given, harmlessly; valgrind cannot tell.
                         "QT_ENABLE_REGEXP_JIT": "0"}, prefix=prefix)
    try:
        instance.wait_until_serving(timeout=VALGRIND_START_TIMEOUT)
        instance.wait_for_console("Welcome message:", timeout=VALGRIND_START_TIMEOUT)
        server.send([{"action": "disconnect"}])
        # The server drops the connection: the program takes the tree apart and reconnects.
        instance.wait_for_console("Server connection failed", timeout=120)
        # The end of the program takes the tree, filled again by the reconnect, apart once more.
        code = instance.quit(timeout=180)
    finally:
        instance.kill()
    text = report.read_text(errors="replace") if report.exists() else ""
    assert "Invalid read" not in text and "Invalid write" not in text, text
    assert code != VALGRIND_ERROR_EXIT, text
