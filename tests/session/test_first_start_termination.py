"""A termination signal at each step of the first start ends the program in order, within 5 s,
without making an identity or opening a connection that the step had not reached, and without
leaving a connection open at the server."""

import signal
import time

import pytest

from conftest import link
from drenot_identity import identity_setting, make_identity
from drenot_program import Instance

DEADLINE = 5.0


def first_start_settings(home, wizard_shown, identity):
    document = {"settings_version": 1, "ui": {"language": "en"}}
    if wizard_shown:
        document["misc"] = {"audio_wizard_has_been_shown": True}
    if identity:
        document["certificate"] = identity_setting(make_identity())
    home.write_settings(document)


def wait_for_console(home, instance, text, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if any(text in line for line in home.console_lines()):
            return
        assert instance.process.poll() is None, "the program ended early:\n" + instance.output_text()
        time.sleep(0.05)
    raise AssertionError(f"{text!r} never appeared in the debug log:\n" + "\n".join(home.console_lines()))


def open_connections(server, timeout=3.0):
    """The server's connections that are still open once the client is gone."""
    deadline = time.monotonic() + timeout
    while True:
        connected = {r["client"] for r in server.records(event="connected")}
        disconnected = {r["client"] for r in server.records(event="disconnected")}
        still_open = connected - disconnected
        if not still_open or time.monotonic() > deadline:
            return still_open
        time.sleep(0.05)


# (audio wizard shown before, identity in the settings, scripted dialogs, scripted boxes, user name,
#  the debug-log line that shows the step is on screen, whether the step comes before the connection)
STEPS = [
    pytest.param(False, False, None, "yes", "alice", "Startup: audio wizard", True, id="audio wizard"),
    pytest.param(True, False, None, "yes", "alice", "Startup: certificate wizard", True, id="certificate wizard"),
    pytest.param(True, True, "reject", None, "alice", "Log: SSL Verification failed", False,
                 id="certificate question"),
    # The name is taken on the server: the program asks for another one.
    pytest.param(True, True, "reject", "yes", "Bora", "Log: Server connection rejected", False, id="name prompt"),
    pytest.param(True, True, "reject", "yes", "alice", "Log: Connected.", False, id="first connection"),
]


@pytest.mark.parametrize("wizard_shown, identity, dialogs, boxes, user, step, before_connection", STEPS)
def test_a_termination_signal_ends_the_first_start_in_order(
        home, start_server, wizard_shown, identity, dialogs, boxes, user, step, before_connection):
    server = start_server()
    first_start_settings(home, wizard_shown, identity)
    env = {"DRENOT_TEST_LOG_MIRROR": "1", "DRENOT_TEST_DIALOGS": dialogs, "DRENOT_TEST_MESSAGEBOX": boxes}
    instance = Instance(home, [link(server, user=user)], env)
    try:
        wait_for_console(home, instance, step)
        # The step's dialog is on screen and its event loop runs.
        time.sleep(0.5)
        began = time.monotonic()
        instance.process.send_signal(signal.SIGTERM)
        code = instance.process.wait(timeout=15)
        elapsed = time.monotonic() - began
    finally:
        instance.kill()

    lines = home.console_lines()
    # Ended in order, not by the deadline (which ends with 1).
    assert code == 0, instance.output_text()
    assert elapsed < DEADLINE, elapsed
    assert "Shutdown: deleting the global state" in lines
    assert open_connections(server) == set()
    if before_connection:
        assert server.records(event="connected") == []
        assert not any(line.startswith(("MainWindow: connect requested", "Log: Opening URL", "Log: Connecting to"))
                       for line in lines)
        assert "Startup: new identity generated" not in lines
        if not identity:
            assert home.settings()["certificate"] == ""
