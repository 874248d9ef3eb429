"""Voice from the server reaches the speakers: decoded, mixed and written to the virtual playback file."""

import array
import math
import os
import subprocess
import time

import pytest

from conftest import link
from speech_audio import played_left_channel, tone_power

SPEAKER_SESSION = 1  # Bora, the first user the scripted server has


def tone_packets(frequency, level, packet_ms, count):
    tool = os.path.join(os.environ["DRENOT_BUILD_DIR"], "tests", "session", "drenot_opus_tone")
    output = subprocess.run([tool, str(frequency), str(level), str(packet_ms), str(count)], check=True,
                            capture_output=True, text=True).stdout
    return output.split()


def voice_script(packets, packet_ms, context=0, session=SPEAKER_SESSION, volume_adjustment=0.0):
    """Script entries that send the packets in real time through the control connection."""
    entries = []
    frames_per_packet = packet_ms // 10
    for index, payload in enumerate(packets):
        entries.append({"voice": {"session": session, "context": context, "frame_number": index * frames_per_packet,
                                  "payload_hex": payload, "terminator": index == len(packets) - 1, "via": "tcp",
                                  "volume_adjustment": volume_adjustment}})
        entries.append({"action": "sleep", "seconds": packet_ms / 1000.0})
    return entries


def wait_for_sound(path, timeout=20.0, threshold=0.05, seconds=1.5):
    """Waits until the file holds `seconds` of sound above threshold; returns that stretch."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path.exists() and path.stat().st_size > 44:
            left = played_left_channel(path)
            loud = [i for i, v in enumerate(left) if abs(v) > threshold]
            if loud and loud[-1] - loud[0] >= seconds * 48000:
                return left[loud[0]: loud[-1]]
        time.sleep(0.2)
    return []


def dominant_frequency(samples, rate=48000, low=200, high=800, step=5):
    """The strongest frequency between low and high (Goertzel power); a dropout does not move it."""
    samples = samples[:rate // 2]
    return max(range(low, high + 1, step), key=lambda frequency: tone_power(samples, frequency, rate))


def rms(samples):
    return math.sqrt(sum(v * v for v in samples) / len(samples)) if samples else 0.0


def sounding_rms(samples, window=480):
    """The level of the 10 ms windows that carry sound: a late packet's gap does not lower it."""
    levels = [rms(samples[i:i + window]) for i in range(0, len(samples) - window, window)]
    loud = [level for level in levels if level > 0.05]
    return sum(loud) / len(loud) if loud else 0.0


def start_listening_client(home, start_server, start_client, packets, packet_ms, context=0, volume_adjustment=0.0,
                           **settings):
    script = voice_script(packets, packet_ms, context, volume_adjustment=volume_adjustment)
    server = start_server(after_sync=[{"action": "sleep", "seconds": 1.0}] + script, **settings)
    played = home.root / "played.wav"
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_PLAYBACK_FILE=str(played))
    client.wait_for_log("Connected.")
    return client, played


def test_a_speakers_tone_is_heard_at_its_frequency_and_level(home, start_server, start_client):
    packets = tone_packets(440, 0.3, 20, 150)
    client, played = start_listening_client(home, start_server, start_client, packets, 20)
    sound = wait_for_sound(played)
    assert sound, "no sound reached the playback file"
    middle = sound[len(sound) // 4: 3 * len(sound) // 4]
    assert 430 <= dominant_frequency(middle) <= 450
    # A sine of amplitude 0.3 has an RMS of 0.21; the mixer plays it at unity gain.
    assert 0.14 <= sounding_rms(middle) <= 0.28
    assert client.quit() == 0


@pytest.mark.parametrize("level, volume, low, high", [(0.005, 1e6, 0.08, 0.16), (0.3, -1e30, 0.14, 0.28)],
                         ids=["huge-factor", "negative-factor"])
def test_a_servers_volume_factor_is_bounded_to_the_clients_own_range(home, start_server, start_client, level, volume,
                                                                     low, high):
    # The client's own controls reach +30 dB (a factor of 32); a negative factor means none. Taken
    # as they came, both would play every sample at full scale.
    packets = tone_packets(440, level, 20, 150)
    client, played = start_listening_client(home, start_server, start_client, packets, 20, volume_adjustment=volume)
    sound = wait_for_sound(played)
    assert sound, "no sound reached the playback file"
    middle = sound[len(sound) // 4: 3 * len(sound) // 4]
    assert low <= sounding_rms(middle) <= high
    assert max(abs(v) for v in middle) < 0.5
    assert client.quit() == 0


def test_a_tone_in_one_clients_microphone_is_heard_by_the_other(home, start_server, start_client,
                                                                 start_second_client, tmp_path):
    tone = tmp_path / "tone.wav"
    rate = 48000
    frames = array.array("h", (int(0.3 * 32767 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(rate * 3)))
    header = b"RIFF" + (36 + len(frames) * 2).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + rate.to_bytes(4, "little")
    header += (rate * 2).to_bytes(4, "little") + (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    header += b"data" + (len(frames) * 2).to_bytes(4, "little")
    tone.write_bytes(header + frames.tobytes())

    # A steady tone is no speech to voice activity detection and is noise to the suppressor: the
    # talker sends continuously and unsuppressed.
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "audio": {"transmit_mode": "Continuous", "noise_cancel_mode": "Off"}})
    server = start_server(echo_voice=False, relay_voice=True)
    played = home.root / "played.wav"
    talker = start_client(link(server, user="talker"), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_CAPTURE_FILE=str(tone))
    talker.wait_for_log("Connected.")
    listener = start_second_client(link(server, user="listener"), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                                   DRENOT_AUDIO_PLAYBACK_FILE=str(played))
    listener.wait_for_log("Connected.")
    sound = wait_for_sound(played)
    assert sound, "the talker's tone never reached the listener's playback file"
    middle = sound[len(sound) // 4: 3 * len(sound) // 4]
    assert 430 <= dominant_frequency(middle) <= 450
    assert 0.1 <= sounding_rms(middle) <= 0.3
    talker.quit()
    listener.quit()
