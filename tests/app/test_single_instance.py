"""One instance per user: hand-over to the running one, the lock file, and "--multiple"."""

import fcntl
import os
import socket
import stat
import time

import pytest
from conftest import OTHER_UID
from drenot_program import Instance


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


# Without $XDG_RUNTIME_DIR the socket lives in "Drenot-<uid>" in the temporary folder.

def shared_temporary_folder(tmp_path):
    shared = tmp_path / "shared-tmp"
    shared.mkdir()
    shared.chmod(0o1777)
    return shared


def without_runtime_folder(shared):
    return {"XDG_RUNTIME_DIR": None, "TMPDIR": str(shared)}


LINK = "palvor://bob:secret@127.0.0.1:1/Lobby?version=1.2.0"


def test_without_runtime_folder_the_socket_is_in_a_private_folder(home, start, tmp_path):
    shared = shared_temporary_folder(tmp_path)
    folder = shared / f"Drenot-{os.geteuid()}"
    home.socket_path = folder / "Drenot"
    instance = start(**without_runtime_folder(shared))
    status = os.lstat(folder)
    assert stat.S_ISDIR(status.st_mode)
    assert (status.st_uid, oct(status.st_mode & 0o7777)) == (os.geteuid(), "0o700")
    result = home.run("rpc", "mute", **without_runtime_folder(shared))
    assert result.returncode == 0, result.stderr
    assert instance.quit() == 0
    assert home.settings()["audio"]["mute"] is True


def make_foreign_folder(folder, tmp_path, foreign_listener):
    folder.mkdir(mode=0o777)
    folder.chmod(0o777)
    os.chown(folder, OTHER_UID, OTHER_UID)
    return foreign_listener(folder / "Drenot")


def make_open_folder(folder, tmp_path, foreign_listener):
    folder.mkdir()
    folder.chmod(0o755)


def make_symlink(folder, tmp_path, foreign_listener):
    target = tmp_path / "elsewhere"
    target.mkdir(mode=0o700)
    folder.symlink_to(target)


@pytest.mark.parametrize("make, reason", [
    (make_foreign_folder, f"it belongs to user id {OTHER_UID}"),
    (make_open_folder, "its mode is 755, not 700"),
    (make_symlink, "it is a symbolic link"),
])
def test_a_folder_that_is_not_private_is_not_used(home, tmp_path, foreign_listener, make, reason):
    shared = shared_temporary_folder(tmp_path)
    folder = shared / f"Drenot-{os.geteuid()}"
    listener = make(folder, tmp_path, foreign_listener)
    problem = f"{folder} is not a private folder of this user: {reason}"

    result = home.run("rpc", "mute", **without_runtime_folder(shared))
    assert result.returncode == 1
    assert f"rpc mute was not carried out: {problem}" in result.stderr

    # A second start with a link keeps its link (and password) and runs as the first instance,
    # without remote control.
    instance = Instance(home, [LINK], without_runtime_folder(shared))
    try:
        instance.wait_for_console("Startup: event loop", timeout=20)
        lines = home.console_lines()
        assert f"SocketRPC: {problem}" in lines
        assert "SocketRPC: Listen failed" in lines
        assert "Startup: handed over to the running instance" not in lines
        assert instance.quit() == 0
    finally:
        instance.kill()
    if listener:
        assert listener.received() == 0


def test_nothing_is_sent_to_a_socket_that_another_user_serves(home, tmp_path, foreign_listener):
    shared = shared_temporary_folder(tmp_path)
    folder = shared / f"Drenot-{os.geteuid()}"
    folder.mkdir(mode=0o700)
    listener = foreign_listener(folder / "Drenot")
    refusal = f"the socket {folder / 'Drenot'} is served by user id {OTHER_UID}, not by this user; nothing was sent"

    result = home.run("rpc", "mute", **without_runtime_folder(shared))
    assert result.returncode == 1
    assert f"rpc mute was not carried out: {refusal}" in result.stderr

    instance = Instance(home, [LINK], without_runtime_folder(shared))
    try:
        instance.wait_for_console("Startup: event loop", timeout=20)
        lines = home.console_lines()
        assert f"SocketRPC: {refusal}" in lines
        assert "Startup: handed over to the running instance" not in lines
        assert instance.quit() == 0
    finally:
        instance.kill()
    assert listener.received() == 0
