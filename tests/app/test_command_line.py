"""The command line: options that end the program at once, their texts and exit codes."""

import os

import pytest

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


@pytest.mark.parametrize("args, code, stdout", [
    (["--version"], 0, "Drenot version 1.0.0\n"),
    (["--version", "--help"], 0, "Drenot version 1.0.0\n"),
    (["--help", "--version"], 1, ""),
])
def test_version_and_help_order(home, args, code, stdout):
    result = home.run(*args)
    assert result.returncode == code
    assert result.stdout == stdout


@pytest.mark.parametrize("args, expected", [
    (["--help"], USAGE + RPC_HEADING + RPC_USAGE),
    (["-h"], USAGE + RPC_HEADING + RPC_USAGE),
    (["/?"], USAGE + RPC_HEADING + RPC_USAGE),
    (["--help", "rpc"], USAGE + RPC_HEADING + RPC_USAGE),
    (["rpc", "--help"], RPC_USAGE),
])
def test_help_shows_the_invocation_box_and_fails(home, args, expected):
    result = home.run(*args)
    assert result.returncode == 1
    box = only_box(home)
    assert box["title"] == "Invocation"
    assert box["icon"] == "information"
    assert "Palvor" not in box["text"]
    assert unbranded(box["text"]) == expected
    assert not home.data_dir.joinpath("palvor.lock").exists()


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


def test_rpc_without_action_shows_the_rpc_box(home):
    result = home.run("rpc")
    assert result.returncode == 1
    box = only_box(home)
    assert (box["title"], box["text"]) == ("RPC", "Error: No RPC command specified")


def test_rpc_that_no_instance_carries_out_fails(home):
    result = home.run("rpc", "mute")
    assert result.returncode == 1
    assert not home.data_dir.joinpath("palvor.lock").exists()


def test_translation_directories_are_listed_extra_ones_first(home, tmp_path):
    first, second = tmp_path / "A", tmp_path / "B"
    result = home.run("--translation-dir", str(first), "--translation-dir", str(second), "--print-translation-dirs")
    assert result.returncode == 0
    box = only_box(home)
    assert box["title"] == "Invocation"
    lines = box["text"].splitlines()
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
    assert box["text"] == 'Invalid locale name "--help"'
    assert box["title"] == "Drenot"
