"""Noise suppression of the capture pipeline, seen through the program's stream dumps."""

import time

import pytest

from speech_audio import frame_levels, make_noisy_speech, noise_floor


def capture_settings(mode):
    return {"settings_version": 1, "ui": {"language": "en"},
            "audio": {"noise_cancel_mode": mode, "transmit_mode": "Continuous"}}


def record_dumps(home, start, capture, mode, seconds=6.0, **env):
    """Runs the program on the virtual microphone with the given suppression; the raw and processed dumps."""
    home.write_settings(capture_settings(mode))
    raw = home.data_dir / "raw_microphone_dump"
    processed = home.data_dir / "processed_microphone_dump"
    for dump in (raw, processed):
        if dump.exists():
            dump.unlink()
    instance = start("--dump-input-streams", DRENOT_AUDIO_DEVICES="virtual", DRENOT_AUDIO_CAPTURE_FILE=str(capture),
                     **env)
    instance.wait_for_console("AudioInput: Initialized mixer")
    deadline = time.monotonic() + seconds + 10
    while time.monotonic() < deadline and (not processed.exists() or processed.stat().st_size < seconds * 96000):
        time.sleep(0.1)
    assert instance.quit() == 0
    # The dumps hold what the microphone heard: owner-only.
    assert raw.stat().st_mode & 0o077 == 0 and processed.stat().st_mode & 0o077 == 0
    return raw.read_bytes(), processed.read_bytes()


@pytest.fixture
def noisy(tmp_path):
    return make_noisy_speech(tmp_path / "noisy.wav")


def test_the_suppressor_lowers_the_noise_floor(home, start, noisy):
    # The same noisy speech without and with the suppressor; both runs have the same automatic gain.
    raw_off, processed_off = record_dumps(home, start, noisy, "Off")
    assert "AudioInput: Noise canceller disabled" in home.console_lines()
    raw_on, processed_on = record_dumps(home, start, noisy, "RNN")
    assert "AudioInput: Using Hushvane as noise canceller" in home.console_lines()
    # Skip the first two seconds, in which the suppressor and the gain settle.
    floors = {name: noise_floor(frame_levels(data)[200:])
              for name, data in (("raw_off", raw_off), ("raw_on", raw_on), ("off", processed_off),
                                 ("on", processed_on))}
    assert abs(floors["raw_off"] - floors["raw_on"]) < 3, floors
    assert floors["on"] < floors["off"] - 10, floors
    assert floors["on"] < floors["raw_on"] - 6, floors


@pytest.mark.parametrize("env", [{"DRENOT_TEST_HUSHVANE_LIBRARY": "/nonexistent/libhushvane.so"},
                                 {"DRENOT_TEST_HUSHVANE_CREATE": "fail"}], ids=["missing", "refused"])
def test_without_the_suppressor_library_speex_takes_over(home, start, noisy, env):
    home.write_settings(capture_settings("RNN"))
    instance = start(DRENOT_AUDIO_DEVICES="virtual", DRENOT_AUDIO_CAPTURE_FILE=str(noisy), **env)
    instance.wait_for_console("AudioInput: Using Speex as noise canceller")
    assert instance.quit() == 0
    lines = home.console_lines()
    assert "AudioInput: Ignoring request to enable Hushvane: internal error" in lines
    assert "AudioInput: Using Hushvane as noise canceller" not in lines
