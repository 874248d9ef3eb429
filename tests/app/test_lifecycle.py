"""Start-up and shutdown order, the saved settings of a clean end, the identity, and restarts."""

import base64
import json
import os
import select
import signal
import subprocess
import time
import uuid

import pytest
from drenot_program import BINARY
from cryptography.hazmat.primitives.serialization import Encoding, pkcs12

STARTUP_ORDER = [
    "Startup: platform ready",
    "Startup: settings loaded",
    'Locale is "en_US"',
    "Startup: database open",
    "Startup: plugins and LCD ready",
    "Startup: main window shown",
    "Startup: log ready",
    "Startup: remote control listening",
    "Startup: audio started",
    "Startup: audio wizard",
    "Startup: certificate wizard",
    "Startup: new identity generated",
    "Startup: event loop",
    "MainWindow: connect requested (auto-connect on)",
]

SHUTDOWN_ORDER = [
    "Shutdown: saving settings",
    "Shutdown: audio stopped",
    "Shutdown: windows deleted",
    "Shutdown: services deleted",
    "Shutdown: deleting the global state",
]


def ordered_steps(lines, steps):
    """The steps in the order in which the debug log has them."""
    found = []
    for line in lines:
        for step in steps:
            if line.startswith(step) and step not in found:
                found.append(step)
    return found


def test_first_start_and_clean_quit_run_in_order(home, start):
    instance = start()
    assert instance.quit() == 0
    lines = home.console_lines()
    assert ordered_steps(lines, STARTUP_ORDER + SHUTDOWN_ORDER) == STARTUP_ORDER + SHUTDOWN_ORDER
    settings = home.settings()
    assert settings["palvor_has_quit_normally"] is True
    assert settings["misc"]["audio_wizard_has_been_shown"] is True
    assert settings["certificate"]
    assert oct(home.settings_path.stat().st_mode & 0o777) == "0o600"
    # The lock file stays, no longer held.
    assert (home.data_dir / "palvor.lock").exists()


def certificate_der(pkcs12_bytes: bytes) -> bytes:
    _, certificate, _ = pkcs12.load_key_and_certificates(pkcs12_bytes, None)
    return certificate.public_bytes(Encoding.DER)


def documents_exist(home):
    (home.home / "Documents").mkdir()
    return home.home / "Documents"


def documents_missing(home):
    return home.home / "Documents"


def xdg_documents_missing(home):
    # The desktop's own name for the documents folder wins over "~/Documents".
    (home.config / "user-dirs.dirs").write_text('XDG_DOCUMENTS_DIR="$HOME/Papers"\n')
    return home.home / "Papers"


@pytest.mark.parametrize("prepare", [documents_exist, documents_missing, xdg_documents_missing])
def test_new_identity_is_backed_up_owner_only(home, start, prepare):
    documents = prepare(home)
    start().quit()
    backup = documents / "PalvorAutomaticCertificateBackup.p12"
    assert backup.exists()
    assert oct(backup.stat().st_mode & 0o777) == "0o600"
    stored = base64.b64decode(home.settings()["certificate"])
    assert certificate_der(backup.read_bytes()) == certificate_der(stored)


def test_backup_that_cannot_be_written_is_logged(home, start):
    # A file where the documents folder should be.
    (home.home / "Documents").write_text("")
    start().quit()
    backup = home.home / "Documents" / "PalvorAutomaticCertificateBackup.p12"
    assert (f'Identity backup: could not write "{backup}": the folder "{backup.parent}" cannot be created'
            in home.console_lines())
    assert home.settings()["certificate"]


def test_identity_comes_back_from_the_backup_folder(home, start, tmp_path):
    folder = tmp_path / "identity"
    folder.mkdir()
    start("--default-certificate-dir", str(folder)).quit()
    backup = folder / "PalvorAutomaticCertificateBackup.p12"
    first = certificate_der(backup.read_bytes())

    home.write_settings({"settings_version": 1, "ui": {"language": "en"}, "misc": {"audio_wizard_has_been_shown": True}})
    start("--default-certificate-dir", str(folder)).quit()
    lines = home.console_lines()
    assert "Startup: identity restored from the backup" in lines
    assert certificate_der(base64.b64decode(home.settings()["certificate"])) == first
    # The wizard ran once only: on the first start.
    assert lines.count("Startup: audio wizard") == 1


def test_a_backup_written_beside_a_spoiled_one_comes_back(home, start, tmp_path):
    folder = tmp_path / "identity"
    folder.mkdir()
    spoiled = folder / "PalvorAutomaticCertificateBackup.p12"
    spoiled.write_bytes(b"not an identity")
    start("--default-certificate-dir", str(folder)).quit()
    beside = folder / "PalvorAutomaticCertificateBackup-2.p12"
    assert spoiled.read_bytes() == b"not an identity"
    used = certificate_der(beside.read_bytes())
    assert certificate_der(base64.b64decode(home.settings()["certificate"])) == used

    # The settings are lost: the identity the program used comes back, not a new one.
    home.write_settings({"settings_version": 1, "ui": {"language": "en"}, "misc": {"audio_wizard_has_been_shown": True}})
    start("--default-certificate-dir", str(folder)).quit()
    assert "Startup: identity restored from the backup" in home.console_lines()
    assert certificate_der(base64.b64decode(home.settings()["certificate"])) == used
    assert sorted(path.name for path in folder.iterdir()) == [
        "PalvorAutomaticCertificateBackup-2.p12", "PalvorAutomaticCertificateBackup.p12"]


def test_locale_option_is_saved(home, start):
    start("--locale", "en_GB").quit()
    assert home.settings()["ui"]["language"] == "en_GB"
    assert 'Locale is "en_GB" (System: ' in "\n".join(home.console_lines())


def test_existing_file_argument_merges_those_settings(home, start, tmp_path):
    other = tmp_path / "other_settings.json"
    other.write_text('{"settings_version": 1, "ui": {"language": "en"}, "audio": {"mute": true}}')
    instance = start(str(other))
    assert instance.quit() == 0
    # Later saves go to the merged file.
    saved = __import__("json").loads(other.read_text())
    assert saved["palvor_has_quit_normally"] is True
    assert saved["audio"]["mute"] is True


def test_argument_naming_no_file_is_ignored(home, start, tmp_path):
    instance = start(str(tmp_path / "no_such_file"))
    # The window asks to connect after the remote control serves: wait for it.
    instance.wait_for_console("MainWindow: connect requested (auto-connect on)")
    assert instance.quit() == 0


def plugin_files(home, *names):
    """Existing files with plugin names (not valid bundles: each is reported and skipped)."""
    paths = []
    for name in names:
        path = home.root / name
        path.write_bytes(b"not a zip archive")
        paths.append(str(path))
    return paths


def test_plugin_files_with_multiple_run_the_installer_only(home):
    result = home.run("--multiple", *plugin_files(home, "one.palvor_plugin", "two.palvor_plugin"))
    assert result.returncode == 0
    lines = home.console_lines()
    assert "Startup: settings loaded" in lines
    assert "Startup: main window shown" not in lines


def test_plugin_files_while_an_instance_runs_hand_over_focus(home, start):
    instance = start()
    result = home.run(*plugin_files(home, "one.palvor_plugin"))
    assert result.returncode == 0
    assert "Startup: handed over to the running instance" in result.stderr
    assert instance.quit() == 0


def processes_with_marker(marker: str):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if f"DRENOT_TEST_RUN_MARKER={marker}".encode() not in environ.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                arguments = [part.decode() for part in cmdline.read().split(b"\0")[:-1]]
        except OSError:
            continue
        found.append((int(entry), arguments))
    return found


def test_restart_starts_the_program_again_with_its_arguments(home, start):
    marker = uuid.uuid4().hex
    instance = start("--multiple", "-n", "-jn", "my jack", DRENOT_TEST_RESTART_PENDING="1",
                     DRENOT_TEST_RUN_MARKER=marker)
    first_pid = instance.process.pid
    assert instance.quit() == 0

    restarted = []
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not restarted:
        restarted = [p for p in processes_with_marker(marker) if p[0] != first_pid]
        time.sleep(0.05)
    try:
        assert len(restarted) == 1
        pid, arguments = restarted[0]
        assert os.path.realpath(arguments[0]) == os.path.realpath(os.environ["DRENOT_BINARY"])
        assert arguments[1:] == ["--multiple", "--noidentity", "--jackname", "my jack"]
    finally:
        for pid, _ in restarted:
            os.kill(pid, signal.SIGKILL)
    assert "Triggering restart of Drenot with arguments: --multiple --noidentity --jackname my jack" in \
        home.console_lines()
    assert first_run_quit_normally(home) is True
    assert home.settings()["audio_backend"]["jack_client_name"] == "my jack"


def first_run_quit_normally(home):
    """The quit mark the first run saved last. The restarted program (stopped by now, never by a
    normal quit) may have saved already; its first save kept the file it replaced as the backup."""
    if home.settings().get("palvor_has_quit_normally"):
        return True
    backup = home.settings_path.with_name(home.settings_path.name + ".back")
    return json.loads(backup.read_text()).get("palvor_has_quit_normally") if backup.exists() else False


def test_quit_without_restart_starts_nothing(home, start):
    marker = uuid.uuid4().hex
    instance = start(DRENOT_TEST_RUN_MARKER=marker)
    assert instance.quit() == 0
    time.sleep(0.5)
    assert processes_with_marker(marker) == []
    assert not any(line.startswith("Triggering restart") for line in home.console_lines())


def open_help_box(home):
    """"drenot --help" whose box waits for an answer that never comes: the GUI thread sits in the
    box and there is no main window."""
    process = subprocess.Popen([BINARY, "--help"], env=home.env(DRENOT_TEST_MESSAGEBOX=None),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # The help is printed just before the box opens.
    ready, _, _ = select.select([process.stdout], [], [], 20)
    assert ready and process.stdout.readline().startswith(b"Usage:")
    time.sleep(0.5)
    assert process.poll() is None
    return process


def read_settings_from_a_pipe(home):
    """A start whose GUI thread is stuck reading a settings file that is a pipe nobody writes."""
    home.settings_path.unlink()
    os.mkfifo(home.settings_path)
    process = subprocess.Popen([BINARY], env=home.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    deadline = time.monotonic() + 20
    while not any(line.startswith("Loading settings from") for line in home.console_lines()):
        assert time.monotonic() < deadline and process.poll() is None
        time.sleep(0.05)
    time.sleep(0.5)
    return process


def test_a_box_open_before_any_window_is_cancelled_by_a_termination_request(home):
    process = open_help_box(home)
    try:
        began = time.monotonic()
        process.send_signal(signal.SIGTERM)
        # The help ends as a shown help does.
        assert process.wait(timeout=15) == 1
        assert time.monotonic() - began < 2.0
        assert b"ending now" not in process.stderr.read()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


@pytest.mark.parametrize("signals, within, message", [
    ([signal.SIGTERM], (4.5, 9.0), b"Termination request not carried out within 5 seconds; ending now"),
    ([signal.SIGINT], (4.5, 9.0), b"Termination request not carried out within 5 seconds; ending now"),
    ([signal.SIGTERM, signal.SIGINT], (0.0, 2.0), b"Second termination request; ending now"),
    ([signal.SIGINT, signal.SIGINT], (0.0, 2.0), b"Second termination request; ending now"),
], ids=["TERM", "INT", "TERM then INT", "INT twice"])
def test_termination_request_that_cannot_be_answered_ends_the_process(home, signals, within, message):
    process = read_settings_from_a_pipe(home)
    try:
        began = time.monotonic()
        for number in signals:
            process.send_signal(number)
            time.sleep(0.2)
        code = process.wait(timeout=15)
        elapsed = time.monotonic() - began
        assert code == 1
        assert within[0] <= elapsed <= within[1], elapsed
        assert message in process.stderr.read()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def test_a_termination_request_during_the_settings_question_ends_without_saving(home):
    # A file written by a run that did not end normally, with a backup: the load asks which to use.
    home.write_settings({"settings_version": 1, "ui": {"language": "en"}, "audio": {"mute": True}})
    (home.settings_dir / "palvor_settings.json.back").write_text('{"settings_version": 1}')
    before = home.settings_path.read_bytes()
    process = subprocess.Popen([BINARY], env=home.env(DRENOT_TEST_MESSAGEBOX=None), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 20
        while not any(line.startswith("Loading settings from") for line in home.console_lines()):
            assert time.monotonic() < deadline and process.poll() is None
            time.sleep(0.05)
        # The question is on screen.
        time.sleep(1.0)
        began = time.monotonic()
        process.send_signal(signal.SIGTERM)
        assert process.wait(timeout=15) == 0
        assert time.monotonic() - began < 5.0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    lines = home.console_lines()
    assert "Startup: ended on request before the windows" in lines
    assert "Startup: main window shown" not in lines
    assert home.settings_path.read_bytes() == before
