"""The command line: options that end the program at once, their texts and exit codes."""

import os
import pty
import select
import subprocess
import time

import pytest
from drenot_program import BINARY

USAGE = "\n".join([
    "Usage: palvor [options] [<url> | <plugin_list>]",
    "",
    "<url> specifies a URL to connect to after startup instead of showing",
    "the connection window, and has the following form:",
    "palvor://[<username>[:<password>]@]<host>[:<port>][/<channel>[/<subchannel>...]][?version=<x.y.z>]",
    "",
    "<plugin_list> is a list of plugin files that shall be installed",
    "The version query parameter has to be set in order to invoke the",
    "correct client version. It currently defaults to 1.2.0.",
    "",
    "Valid options are:",
    "  -h, --help    Show this help text and exit.",
    "  --version     Print version information and exit",
    "  -m, --multiple",
    "                Allow multiple instances of the client to be started.",
    "  -c, --config",
    "                Specify an alternative configuration file.",
    "                If you use this to run multiple instances of Palvor at once,",
    "                make sure to set an alternative 'database' value in the config.",
    "  --default-certificate-dir <dir>",
    "                Specify an alternative default certificate path.",
    "                This path is only used if there is no certificate loaded",
    "                from the settings.",
    "  -n, --noidentity",
    "                Suppress loading of identity files (i.e., certificates.)",
    "  -jn, --jackname <arg>",
    "                Set custom Jack client name.",
    "  --window-title-ext <arg>",
    "                Sets a custom window title extension.",
    "  --dump-input-streams",
    "                Dump PCM streams at various parts of the input chain",
    "                (useful for debugging purposes)",
    "                - raw microphone input",
    "                - speaker readback for echo cancelling",
    "                - processed microphone input",
    "  --print-echocancel-queue",
    "                Print on stdout the echo cancellation queue state",
    "                (useful for debugging purposes)",
    "  --translation-dir <dir>",
    "                Specifies an additional translation directory <dir>",
    "                in which Palvor will search for translation files that",
    "                overwrite the bundled ones",
    "                Directories added this way have higher priority than",
    "                the default locations used otherwise",
    "  --print-translation-dirs",
    "                Print out the paths in which Palvor will search for",
    "                translation files that overwrite the bundled ones.",
    "                (Useful for translators testing their translations)",
    "  --locale <locale>",
    "                Overwrite the locale in Palvor's settings with a",
    "                locale that corresponds to the given locale string.",
    "                If the format is invalid, Palvor will error.",
    "                Otherwise the locale will be permanently saved to",
    "                Palvor's settings.",
    "",
])

RPC_HEADING = "Remote controlling Palvor:\n\n"

RPC_USAGE = "\n".join([
    "Usage: palvor rpc <action> [options]",
    "",
    "It is possible to remote control a running instance of Palvor by using",
    "the 'palvor rpc' command.",
    "",
    "Valid actions are:",
    "  mute", "                Mute self",
    "  unmute", "                Unmute self",
    "  togglemute", "                Toggle self-mute status",
    "  deaf", "                Deafen self",
    "  undeaf", "                Undeafen self",
    "  toggledeaf", "                Toggle self-deafen status",
    "  starttalking", "                Start talking",
    "  stoptalking", "                Stop talking",
    "",
    "",
])


def unbranded(text: str) -> str:
    """The text with this edition's name put back to the upstream one, so that the layout can be
    compared line by line whatever the branding does with the name."""
    return text.replace("Drenot", "Palvor").replace("drenot", "palvor")


def only_box(home):
    boxes = home.message_boxes()
    assert len(boxes) == 1, boxes
    return boxes[0]


@pytest.mark.parametrize("args", [["--version"], ["--version", "--help"]])
def test_version_is_printed_before_help_is_read(home, args):
    result = home.run(*args)
    assert result.returncode == 0
    assert result.stdout == "Drenot version 1.0.0\n"
    assert home.message_boxes() == []


@pytest.mark.parametrize("args, expected", [
    (["--help"], USAGE + RPC_HEADING + RPC_USAGE),
    (["-h"], USAGE + RPC_HEADING + RPC_USAGE),
    (["/?"], USAGE + RPC_HEADING + RPC_USAGE),
    (["--help", "rpc"], USAGE + RPC_HEADING + RPC_USAGE),
    (["--help", "--version"], USAGE + RPC_HEADING + RPC_USAGE),
    (["rpc", "--help"], RPC_USAGE),
], ids=lambda value: " ".join(value) if isinstance(value, list) else "")
def test_help_is_printed_and_shown_in_the_invocation_box_and_fails(home, args, expected):
    # Standard output is a pipe here, not a terminal, so the box is shown as well.
    result = home.run(*args)
    assert result.returncode == 1
    assert "Palvor" not in result.stdout
    assert unbranded(result.stdout) == expected
    box = only_box(home)
    assert box["title"] == "Invocation"
    assert box["icon"] == "information"
    assert box["text"] == result.stdout
    assert not home.data_dir.joinpath("palvor.lock").exists()


# No display variable, and Qt's platform not chosen: a widget application could not start.
NO_DISPLAY = {"QT_QPA_PLATFORM": None, "DISPLAY": None, "WAYLAND_DISPLAY": None}


@pytest.mark.parametrize("args, code, stream, text", [
    (["--help"], 1, "stdout", USAGE + RPC_HEADING + RPC_USAGE),
    (["--version"], 0, "stdout", "Drenot version 1.0.0\n"),
    (["rpc"], 1, "stderr", "Error: No RPC command specified\n"),
    (["--print-translation-dirs"], 0, "stdout", "The directories in which Drenot searches for extra translation"),
    (["-jn"], 1, "stderr", "Missing argument for --jackname!"),
    (["rpc", "mute"], 1, "stderr", "rpc mute was not carried out: no running instance answers at"),
], ids=lambda value: " ".join(value) if isinstance(value, list) else "")
def test_without_a_display_texts_are_printed_only(home, args, code, stream, text):
    result = home.run(*args, **NO_DISPLAY)
    assert result.returncode == code, result.stderr
    assert unbranded(text) in unbranded(getattr(result, stream))
    assert home.message_boxes() == []


def run_on_terminal(home, *args):
    """Runs the program with its standard output on a pseudo-terminal; the exit code and what the
    terminal received."""
    controller, terminal = pty.openpty()
    process = subprocess.Popen([BINARY, *args], env=home.env(), stdin=subprocess.DEVNULL, stdout=terminal,
                               stderr=subprocess.DEVNULL)
    os.close(terminal)
    received = b""
    deadline = time.monotonic() + 20
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([controller], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(controller, 65536)
                except OSError:  # the program closed its side
                    break
                if not chunk:
                    break
                received += chunk
            elif process.poll() is not None:
                break
        return process.wait(timeout=10), received.decode().replace("\r\n", "\n")
    finally:
        os.close(controller)
        if process.poll() is None:
            process.kill()


def test_on_a_terminal_help_is_printed_without_a_box(home):
    code, output = run_on_terminal(home, "--help")
    assert code == 1
    assert unbranded(output) == USAGE + RPC_HEADING + RPC_USAGE
    assert home.message_boxes() == []


@pytest.mark.parametrize("args, message", [
    (["-jn"], "Missing argument for --jackname!"),
    (["--jackname"], "Missing argument for --jackname!"),
    (["--window-title-ext"], "Missing argument for --window-title-ext!"),
    (["--default-certificate-dir"], "Missing argument for --default-certificate-dir!"),
    (["--translation-dir"], "Missing argument for --translation-dir!"),
    (["--locale"], "Missing argument for --locale!"),
    (["--config"], "Missing argument for --config!"),
    (["-m", "-c"], "Missing argument for --config!"),
])
def test_missing_values_are_critical_errors(home, args, message):
    before = home.settings_path.read_text()
    result = home.run(*args)
    assert result.returncode == 1
    assert message in result.stderr
    assert home.settings_path.read_text() == before
    assert not home.data_dir.joinpath("palvor.lock").exists()


def test_config_file_that_does_not_exist(home, tmp_path):
    missing = tmp_path / "nowhere" / "palvor_settings.json"
    result = home.run("--config", str(missing))
    assert result.returncode == 1
    assert result.stdout == f"Configuration file {missing} does not exist or is not writable.\n"


def test_later_config_option_wins(home, tmp_path):
    existing = tmp_path / "other.json"
    existing.write_text("{}")
    missing = tmp_path / "missing.json"
    # "-c" after "--config" wins, so the missing file counts.
    result = home.run("--config", str(existing), "-c", str(missing), "--version")
    assert result.returncode == 1
    assert str(missing) in result.stdout
    result = home.run("-c", str(missing), "--config", str(existing), "--version")
    assert result.returncode == 0


def test_certificate_directory_that_does_not_exist(home, tmp_path):
    result = home.run("--default-certificate-dir", str(tmp_path / "none"))
    assert result.returncode == 1
    assert result.stdout == f"Directory {tmp_path / 'none'} does not exist.\n"


def test_rpc_without_action_is_an_error_also_shown_in_the_rpc_box(home):
    result = home.run("rpc")
    assert result.returncode == 1
    assert "Error: No RPC command specified\n" in result.stderr
    assert result.stdout == ""
    box = only_box(home)
    assert (box["title"], box["text"]) == ("RPC", "Error: No RPC command specified")


def test_rpc_that_no_instance_carries_out_fails_and_says_why(home):
    result = home.run("rpc", "mute")
    assert result.returncode == 1
    assert f"rpc mute was not carried out: no running instance answers at {home.socket_path}\n" in result.stderr
    assert not home.data_dir.joinpath("palvor.lock").exists()


def test_translation_directories_are_listed_extra_ones_first(home, tmp_path):
    first, second = tmp_path / "A", tmp_path / "B"
    result = home.run("--translation-dir", str(first), "--translation-dir", str(second), "--print-translation-dirs")
    assert result.returncode == 0
    box = only_box(home)
    assert box["title"] == "Invocation"
    assert box["text"] == result.stdout
    lines = result.stdout.splitlines()
    assert lines[0] == "The directories in which Drenot searches for extra translation files are:"
    assert lines[1] == f"1. {first}"
    assert lines[2] == f"2. {second}"
    assert lines[3] == f"3. {os.path.dirname(os.path.realpath(os.environ['DRENOT_BINARY']))}"
    assert lines[-1].endswith("PalvorTranslations")
    assert [line.split(". ", 1)[0] for line in lines[1:]] == [str(n) for n in range(1, len(lines))]


def test_invalid_locale_is_fatal(home):
    result = home.run("--locale", "--help")
    assert result.returncode == 1
    box = only_box(home)
    assert box["text"] == 'Invalid locale specification "--help"'
    assert box["title"] == "Drenot"
