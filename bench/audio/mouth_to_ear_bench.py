#!/usr/bin/env python3
"""Mouth-to-ear latency on loopback, against its expected floor.

A talker client plays a click train (one click every two seconds) from its virtual microphone; a
listener client, on the same scripted server, writes what it plays to its virtual playback file.
Both virtual devices keep to the machine's monotonic clock (DRENOT_AUDIO_CLOCK_ALIGNED), so the
delay of a click is its onset's position in the playback file modulo the click period. The
reference is the sum of the configured parts a click has to wait through at least: the capture
device period, the frames per packet, the listener's jitter buffer and its output buffer. The
output is the measured latency in ms, the parts, and the ratio measured/expected; the time itself
passes or fails nothing, but a click that never arrives is a fault and fails the run.
"""

import array
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(os.environ["DRENOT_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "tests" / "support"))
sys.path.insert(0, str(SOURCE / "tests" / "server"))

from drenot_program import Home, Instance  # noqa: E402
from palvor_test_server.config import ServerConfig  # noqa: E402
from palvor_test_server.server import TestServer  # noqa: E402

RATE = 48000
PERIOD = 2 * RATE  # frames between clicks; divides the devices' 10 s alignment period
CLICK = RATE // 100  # a 10 ms burst
THRESHOLD = 0.1
CLICKS = 3  # clicks measured, after the first one heard (which may start mid-stream)
WAIT = 20.0  # seconds the listener may take to play them

DEVICE_PERIOD_MS = 10  # the virtual capture device delivers 10 ms packets
FRAMES_PER_PACKET = 2  # 10 ms frames per voice packet
JITTER_FRAMES = 2  # 10 ms frames the listener's jitter buffer holds
OUTPUT_DELAY = 2  # the listener's output buffer is (OUTPUT_DELAY + 1) device periods


def click_train(path):
    """One period of 16-bit mono: a 1 kHz burst at frame 0, then silence."""
    frames = array.array("h", [0]) * PERIOD
    for i in range(CLICK):
        frames[i] = 16000 if (i // 24) % 2 == 0 else -16000
    body = frames.tobytes()
    header = b"RIFF" + (36 + len(body)).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + RATE.to_bytes(4, "little")
    header += (RATE * 2).to_bytes(4, "little") + (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    header += b"data" + len(body).to_bytes(4, "little")
    path.write_bytes(header + body)


def onsets(path):
    """Frame indexes where a burst starts in the left channel of the float stereo playback file."""
    if not path.exists():
        return []
    data = path.read_bytes()[44:]
    samples = array.array("f")
    samples.frombytes(data[: len(data) // 8 * 8])
    left = samples[0::2]
    found, last = [], -PERIOD
    for index, value in enumerate(left):
        if abs(value) > THRESHOLD:
            if index - last > PERIOD // 2:
                found.append(index)
            last = index
    return found


def start(root, url, settings, **env):
    home = Home(root)
    home.write_settings(settings)
    extra = {"DRENOT_TEST_LOG_MIRROR": "1", "DRENOT_TEST_MESSAGEBOX": "yes", "DRENOT_AUDIO_DEVICES": "virtual",
             "DRENOT_AUDIO_CLOCK_ALIGNED": "1"}
    extra.update(env)
    return Instance(home, [url], extra).wait_until_serving()


def measure(work):
    clicks = work / "clicks.wav"
    played = work / "played.wav"
    click_train(clicks)
    settings = {"settings_version": 1, "ui": {"language": "en"},
                "audio": {"transmit_mode": "Continuous", "noise_cancel_mode": "Off", "output_delay": OUTPUT_DELAY},
                "network": {"frames_per_packet": FRAMES_PER_PACKET, "jitter_buffer_size": JITTER_FRAMES}}
    server = TestServer(ServerConfig.from_dict({"echo_voice": False, "relay_voice": True}))
    server.start()
    instances = []
    try:
        base = f"palvor://{{}}@{server.host}:{server.port}/"
        (work / "talker").mkdir()
        (work / "listener").mkdir()
        instances.append(start(work / "talker", base.format("talker"), settings,
                               DRENOT_AUDIO_CAPTURE_FILE=str(clicks)))
        instances.append(start(work / "listener", base.format("listener"), settings,
                               DRENOT_AUDIO_PLAYBACK_FILE=str(played)))
        deadline = time.monotonic() + WAIT
        heard = []
        while time.monotonic() < deadline and len(heard) < CLICKS + 1:
            time.sleep(0.5)
            heard = onsets(played)
    finally:
        for instance in instances:
            instance.kill()
        server.stop()
    if len(heard) < CLICKS + 1:
        sys.exit(f"mouth_to_ear: the listener played {len(heard)} of the {CLICKS + 1} clicks wanted within "
                 f"{WAIT:.0f} s: the talker's voice does not reach the listener's speakers")
    return [(onset % PERIOD) * 1000.0 / RATE for onset in heard[1:CLICKS + 1]]


def main():
    with tempfile.TemporaryDirectory(prefix="drenot-mouth-to-ear-") as work:
        latencies = measure(Path(work))
    parts = {"device period": DEVICE_PERIOD_MS, "frames per packet": FRAMES_PER_PACKET * 10,
             "jitter buffer": JITTER_FRAMES * 10, "output buffer": (OUTPUT_DELAY + 1) * 10}
    expected = sum(parts.values())
    measured = statistics.median(latencies)
    print("mouth_to_ear: " + ", ".join(f"{name} {ms} ms" for name, ms in parts.items()) + f": floor {expected} ms")
    print("mouth_to_ear: clicks at " + ", ".join(f"{ms:.1f}" for ms in latencies) + " ms")
    print(f"mouth_to_ear: latency {measured:.1f} ms, ratio measured/expected {measured / expected:.2f}")


if __name__ == "__main__":
    main()
