"""The idle action of the capture engine reaches the main window's mute and deafen actions."""

import time

import pytest


def log_lines(home):
    return [line[len("Log: "):] for line in home.console_lines() if line.startswith("Log: ")]


def wait_for_log(home, instance, text, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if text in log_lines(home):
            return
        if instance.process.poll() is not None:
            break
        time.sleep(0.1)
    raise AssertionError(f"{text!r} never appeared in the log: {log_lines(home)}")


@pytest.mark.parametrize("action, logged", [("Mute", "Muted."), ("Deafen", "Muted and deafened.")])
def test_a_silent_microphone_turns_idle_and_the_action_follows_once(home, start, action, logged):
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "idle": {"idle_time": 1, "idle_action": action}})
    # No capture file: the virtual microphone hears silence.
    instance = start(DRENOT_AUDIO_DEVICES="virtual", DRENOT_TEST_LOG_MIRROR="1")
    wait_for_log(home, instance, logged)
    # Once muted (or deafened), the next idle period finds nothing left to do.
    time.sleep(3)
    assert log_lines(home).count(logged) == 1
    assert "Unmuted." not in log_lines(home)
    assert instance.quit() == 0
