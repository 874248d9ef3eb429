"""A settings file with a bad value, or one that cannot be read at all, costs neither the identity
nor the other settings, on this start or the next."""

import base64
import json
import os
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from drenot_identity import certificate_der, identity_setting, make_identity  # noqa: E402


def stored_identity(home) -> bytes:
    return certificate_der(base64.b64decode(home.settings()["certificate"]))


def settings_text(identity, network_members):
    """A settings file as a user may have it, with the network group's members written as given."""
    document = {"settings_version": 1, "ui": {"language": "en"}, "misc": {"audio_wizard_has_been_shown": True},
                "audio": {"mute": True}, "certificate": identity_setting(identity), "network": "NETWORK"}
    return json.dumps(document, indent=4).replace('"NETWORK"', "{" + network_members + "}")


@pytest.mark.parametrize("members, warning", [
    ('"ping_interval": "5000", "jitter_buffer_size": 3', "Settings: network/ping_interval cannot be read"),
    ('"ping_interval": 1E400, "jitter_buffer_size": 3',
     "Settings: network/ping_interval holds the number 1E400, which cannot be represented; its default is used"),
    ('"ping_interval": 1e12, "jitter_buffer_size": 3', "Settings: network/ping_interval cannot be read"),
], ids=["wrong type", "not representable", "out of range"])
def test_a_bad_value_costs_only_itself(home, start, members, warning):
    identity = make_identity()
    home.settings_path.write_text(settings_text(identity, members))

    for run in range(2):
        start().quit()
        lines = home.console_lines()
        assert "Startup: new identity generated" not in lines
        assert stored_identity(home) == certificate_der(identity), run
        settings = home.settings()
        assert settings["audio"]["mute"] is True
        assert settings["network"] == {"jitter_buffer_size": 3}
    assert any(line.startswith(warning) for line in lines)
    assert not list(home.settings_dir.glob("*.rejected-*"))


def truncated(text):
    return text[:len(text) - 20]


def oversized(text):
    return text + " " * (17 * 1024 * 1024)


@pytest.mark.parametrize("spoil", [truncated, oversized], ids=["not JSON", "over 16 MiB"])
def test_an_unreadable_file_is_kept_and_its_identity_survives(home, start, spoil):
    identity = make_identity()
    original = spoil(settings_text(identity, '"jitter_buffer_size": 3')).encode()
    home.settings_path.write_bytes(original)

    start(DRENOT_TEST_LOG_MIRROR="1").quit()
    copies = list(home.settings_dir.glob("palvor_settings.json.rejected-*"))
    assert len(copies) == 1
    assert copies[0].read_bytes() == original
    assert oct(copies[0].stat().st_mode & 0o777) == "0o600"
    told = [line for line in home.console_lines() if line.startswith("Log: The settings file")]
    assert len(told) == 1
    assert str(copies[0]) in told[0] and "Your certificate was taken over from it." in told[0]
    assert "Startup: certificate wizard" not in home.console_lines()
    assert stored_identity(home) == certificate_der(identity)

    # The next start reads the file this run wrote; the copy stays as it was.
    start().quit()
    assert list(home.settings_dir.glob("palvor_settings.json.rejected-*")) == copies
    assert copies[0].read_bytes() == original
    assert stored_identity(home) == certificate_der(identity)


@pytest.mark.parametrize("backup", [False, True], ids=["no backup", "backup in the documents folder"])
def test_an_identity_that_cannot_be_read_is_not_replaced_in_silence(home, start, backup):
    home.settings_path.write_text(json.dumps({
        "settings_version": 1, "ui": {"language": "en"}, "misc": {"audio_wizard_has_been_shown": True},
        "certificate": base64.b64encode(b"not a certificate").decode()}))
    saved = make_identity()
    backup_file = home.home / "Documents" / "PalvorAutomaticCertificateBackup.p12"
    if backup:
        backup_file.parent.mkdir()
        backup_file.write_bytes(saved)

    start(DRENOT_TEST_LOG_MIRROR="1").quit()
    lines = home.console_lines()
    if backup:
        assert f"Log: The certificate in the settings could not be read. The certificate saved in {backup_file} " \
               "is used instead." in lines
        assert stored_identity(home) == certificate_der(saved)
    else:
        assert "Startup: new identity generated" in lines
        assert "Log: The certificate in the settings could not be read, and no backup of it was found. A new " \
               "certificate was created." in lines
