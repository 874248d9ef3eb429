"""The connected window used with real keys and clicks on a desktop with a window manager."""

import os
import subprocess
import time
from pathlib import Path

import pytest


def log_lines(home):
    return [line[len("Log: "):] for line in home.console_lines() if line.startswith("Log: ")]


def wait_for_log(home, text, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if any(text in line for line in log_lines(home)):
            return
        time.sleep(0.05)
    raise AssertionError(f"{text!r} never appeared in the log:\n" + "\n".join(log_lines(home)))


def text_messages(server):
    return [entry["message"] for entry in server.records(name="TextMessage")]


def wait_for_messages(server, count, timeout=10.0):
    deadline = time.monotonic() + timeout
    while len(text_messages(server)) < count and time.monotonic() < deadline:
        time.sleep(0.05)
    return text_messages(server)


def test_what_is_typed_into_the_connected_windows_chat_bar_reaches_the_server(home, start, desktop, start_server,
                                                                              shots):
    server = start_server()
    instance = start(f"palvor://alice@{server.host}:{server.port}/", QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display,
                     DRENOT_TEST_MESSAGEBOX="yes", DRENOT_TEST_LOG_MIRROR="1", DRENOT_TEST_QUIT_QUESTION="close")
    window = desktop.wait_for_window("^Drenot$")
    wait_for_log(home, "Welcome message")
    time.sleep(1)
    geometry = desktop.geometry(window)
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    # A click into the log (the stacked layout's lower part, above the one-line chat bar), then F6
    # to the chat bar, as a keyboard user moves there.
    desktop.tool("xdotool", "mousemove", "--window", window, str(geometry["WIDTH"] // 2),
                 str(geometry["HEIGHT"] - 120), "click", "1")
    desktop.tool("xdotool", "key", "F6")
    desktop.tool("xdotool", "type", "--delay", "30", "hello from the chat bar")
    desktop.screenshot(shots / "chat-bar-typed.png")
    desktop.tool("xdotool", "key", "Return")
    sent = wait_for_messages(server, 1)
    assert [m["message"] for m in sent] == ["hello from the chat bar"]
    assert sent[0]["channel_id"] == [0]

    # Round the focus cycle (tree, log, chat bar) and send again.
    desktop.tool("xdotool", "key", "F6", "F6", "F6")
    desktop.tool("xdotool", "type", "--delay", "30", "and again")
    desktop.tool("xdotool", "key", "Return")
    assert [m["message"] for m in wait_for_messages(server, 2)] == ["hello from the chat bar", "and again"]
    assert instance.quit() == 0


def test_the_connected_windows_menus_and_tool_bar_on_a_real_screen(desktop, shots):
    """The window tests that open the menu bar's menus and read the tool bar, run on this desktop
    (the real X server with its window manager) instead of the offscreen platform."""
    program = Path(os.environ.get("DRENOT_BUILD_DIR", ".")) / "tests" / "ui" / "main" / "test_ui_main"
    if not program.exists():
        pytest.skip(f"{program} is not built")
    env = dict(os.environ, DISPLAY=desktop.display, QT_QPA_PLATFORM="xcb", DRENOT_TEST_OUTPUT_DIR=str(shots))
    tests = ["TheTreeKeepsItsRowsWhileAMenuOfTheMenuBarIsOpen", "TheSessionStartWiresTheOwnUserTheTrayAndTheToolBar",
             "TheChatBarOpensWithTheSessionAndSendsWhatIsTyped"]
    result = subprocess.run([str(program), "--gtest_filter=" + ":".join(f"MainWindowSessionTest.{t}" for t in tests)],
                            env=env, capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stdout[-4000:] + result.stderr[-4000:]
    assert f"[  PASSED  ] {len(tests)} tests." in result.stdout
    assert (shots / "qmServer.png").exists() and (shots / "qmSelf.png").exists()
