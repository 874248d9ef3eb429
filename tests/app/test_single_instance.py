"""One instance per user: hand-over to the running one, the lock file, and "--multiple"."""

import fcntl
import os
import socket
import time


def test_second_start_brings_the_first_to_the_front(home, start):
    first = start()
    lock = home.data_dir / "palvor.lock"
    settings_before = home.settings_path.stat().st_mtime_ns
    result = home.run()
    assert result.returncode == 0
    assert "Startup: handed over to the running instance" in result.stderr
    assert home.settings_path.stat().st_mtime_ns == settings_before
    assert lock.exists()
    assert first.process.poll() is None
    assert first.quit() == 0


def test_second_start_with_a_url_hands_the_url_over(home, start):
    first = start(DRENOT_TEST_LOG_MIRROR="1")
    # Port 1 on loopback refuses at once, so the attempt that follows ends without leaving the machine.
    result = home.run("palvor://bob:secret@127.0.0.1:1/Lobby/Corner?version=1.2.0")
    assert result.returncode == 0
    first.wait_for_console("Log: Opening URL palvor://bob@127.0.0.1:1/Lobby/Corner?version=1.2.0")
    first.wait_for_console("Log: Connecting to server 127.0.0.1.")
    assert not any("secret" in line for line in home.console_lines())
    assert first.quit() == 0


def test_held_lock_without_an_answering_instance_ends_the_start(home):
    home.data_dir.mkdir(parents=True, exist_ok=True)
    lock_path = home.data_dir / "palvor.lock"
    # An endpoint that accepts the connection but never replies.
    silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    silent.bind(str(home.socket_path))
    silent.listen(4)
    try:
        with open(lock_path, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            began = time.monotonic()
            result = home.run()
            elapsed = time.monotonic() - began
    finally:
        silent.close()
    assert result.returncode == 1
    assert f"Another process has already acquired the lock file at '{lock_path}'. Terminating..." in result.stderr
    # The hand-over waited the two seconds for a reply before it went on to the lock.
    assert elapsed >= 1.9
    assert not home.console.exists() or "Startup: settings loaded" not in home.console_lines()


def test_multiple_bypasses_hand_over_and_lock(home, start):
    home.data_dir.mkdir(parents=True, exist_ok=True)
    with open(home.data_dir / "palvor.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        instance = start("--multiple")
        assert "Startup: handed over to the running instance" not in home.console_lines()
        assert instance.quit() == 0


def test_stale_socket_is_replaced(home, start):
    stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stale.bind(str(home.socket_path))
    stale.close()  # the file stays, nobody listens
    instance = start()
    assert "Startup: remote control listening" in home.console_lines()
    assert instance.quit() == 0


def test_socket_is_private_to_the_user(home, start):
    instance = start()
    mode = os.stat(home.socket_path).st_mode & 0o777
    assert mode & 0o077 == 0, oct(mode)
    assert instance.quit() == 0
