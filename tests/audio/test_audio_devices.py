"""The program's audio engine on the virtual devices and on a machine without any sound server."""

import struct
import time


def wav_facts(path):
    data = path.read_bytes()
    assert data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt "
    tag, channels, rate = struct.unpack("<HHI", data[20:28])
    riff_size = struct.unpack("<I", data[4:8])[0]
    data_size = struct.unpack("<I", data[40:44])[0]
    return tag, channels, rate, riff_size, data_size, len(data)


def test_virtual_devices_play_into_the_playback_file(home, start):
    played = home.root / "played.wav"
    instance = start(DRENOT_AUDIO_DEVICES="virtual", DRENOT_AUDIO_PLAYBACK_FILE=str(played))
    instance.wait_for_console("WASAPIOutput: Output stream format 1")
    instance.wait_for_console("WASAPIInput: Mic Stream format 1")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and (not played.exists() or played.stat().st_size < 44 + 48000 * 8 // 4):
        time.sleep(0.05)
    tag, channels, rate, riff_size, data_size, length = wav_facts(played)
    # Float samples, stereo, 48 kHz. While the file grows, the samples of a block reach it just
    # before the header counts them, so the header never claims more than the file holds. Its two
    # counts are written one after the other: a reader between them sees one block apart.
    assert (tag, channels, rate) == (3, 2, 48000)
    assert data_size <= length - 44 and riff_size - 36 <= length - 44
    assert abs(riff_size - 36 - data_size) <= 48000 * 8
    assert data_size >= 48000 * 8 // 4 and data_size % 8 == 0
    assert instance.quit() == 0
    # Once the program has ended, the header counts every sample written.
    tag, channels, rate, riff_size, data_size, length = wav_facts(played)
    assert data_size == length - 44 and riff_size == length - 8


def test_without_a_sound_server_the_program_runs_without_audio(home, start):
    instance = start(DRENOT_AUDIO_DEVICES="pulse", PULSE_SERVER="unix:/nonexistent/drenot-test-socket")
    instance.wait_for_console("WASAPI: Failed to instantiate enumerator")
    assert instance.quit() == 0
    lines = home.console_lines()
    assert "Shutdown: audio stopped" in lines
