"""The certificate wizard as the first start shows it on a real display, worked with the keyboard."""

import base64
import stat
import subprocess
import time

from drenot_program import Instance


def press(desktop, window, *names):
    desktop.tool("xdotool", "windowactivate", "--sync", window, check=False)
    for name in names:
        desktop.tool("xdotool", "key", "--clearmodifiers", name)
        time.sleep(0.3)


def pkcs12_certificate(data: bytes) -> str:
    """The leaf certificate of a password-less PKCS#12 blob, as the openssl command line reads it."""
    result = subprocess.run(["openssl", "pkcs12", "-passin", "pass:", "-nokeys", "-clcerts"], input=data,
                            capture_output=True, check=True)
    pem = result.stdout.decode()
    return pem[pem.index("-----BEGIN"):]


def subject(pem: str) -> str:
    return subprocess.run(["openssl", "x509", "-noout", "-subject"], input=pem.encode(), capture_output=True,
                          check=True).stdout.decode().strip()


def test_the_automatic_choice_creates_the_identity_and_keeps_an_earlier_backup(home, desktop, shots):
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "misc": {"audio_wizard_has_been_shown": True}})
    documents = home.home / "Documents"
    documents.mkdir()
    earlier = documents / "PalvorAutomaticCertificateBackup.p12"
    earlier.write_bytes(b"an earlier backup this program cannot read")

    instance = Instance(home, [], {"QT_QPA_PLATFORM": "xcb", "DISPLAY": desktop.display, "DRENOT_TEST_DIALOGS": None,
                                   "DRENOT_TEST_QUIT_QUESTION": "close"})
    try:
        wizard = desktop.wait_for_window("^Certificate Management$")
        time.sleep(1)
        print(f"screenshot: {desktop.screenshot(shots / 'certificate-wizard-first-start.png')}")
        # Automatic creation is chosen already: Next, then Finish.
        press(desktop, wizard, "Return")
        time.sleep(0.5)
        press(desktop, wizard, "Return")
        instance.wait_until_serving()
        assert not desktop.windows_named("^Certificate Management$")
        assert instance.quit() == 0
    finally:
        instance.kill()

    stored = pkcs12_certificate(base64.b64decode(home.settings()["certificate"]))
    assert "CN = Drenot User" in subject(stored)
    assert earlier.read_bytes() == b"an earlier backup this program cannot read"
    backup = documents / "PalvorAutomaticCertificateBackup-2.p12"
    assert stat.S_IMODE(backup.stat().st_mode) == 0o600
    assert pkcs12_certificate(backup.read_bytes()) == stored


def test_configure_certificate_wizard_exports_the_current_identity(home, start, desktop, shots, tmp_path):
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "misc": {"audio_wizard_has_been_shown": True}})
    # The first start makes the identity.
    first = start(QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display, DRENOT_TEST_QUIT_QUESTION="close")
    assert first.quit() == 0
    identity = pkcs12_certificate(base64.b64decode(home.settings()["certificate"]))

    instance = start(QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display, DRENOT_TEST_QUIT_QUESTION="close",
                     DRENOT_TEST_DIALOGS=None)
    # The server browser opens at start; the user closes it first.
    desktop.dismiss("^Drenot Server Connect$", instance.process.pid)
    window = desktop.wait_for_window("^Drenot$")
    time.sleep(1)
    press(desktop, window, "alt+o", "c")
    wizard = desktop.wait_for_window("^Certificate Management$")
    time.sleep(1)
    print(f"screenshot: {desktop.screenshot(shots / 'certificate-wizard-from-menu.png')}")
    # Tab reaches the box of the current certificate, then the first choice that can be taken
    # (create); Down twice moves to export.
    press(desktop, wizard, "Tab", "Tab", "Down", "Down", "Return")
    time.sleep(0.5)
    target = tmp_path / "exported identity.p12"
    press(desktop, wizard, "Tab")
    desktop.tool("xdotool", "type", "--delay", "20", str(target))
    time.sleep(0.5)
    press(desktop, wizard, "Return")
    deadline = time.monotonic() + 10
    while not target.exists() and time.monotonic() < deadline:
        time.sleep(0.1)
    assert not desktop.windows_named("^Certificate Management$")
    assert instance.quit() == 0

    assert stat.S_IMODE(target.stat().st_mode) == 0o600
    assert pkcs12_certificate(target.read_bytes()) == identity
    assert pkcs12_certificate(base64.b64decode(home.settings()["certificate"])) == identity
