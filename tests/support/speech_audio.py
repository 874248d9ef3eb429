"""Speech WAV files made here with espeak-ng and sox, and small analyses of 16-bit sample data."""

import array
import math
import random
import shutil
import subprocess
import wave

import pytest


def require_tools():
    for tool in ("espeak-ng", "sox"):
        if shutil.which(tool) is None:
            pytest.skip(f"{tool} is not installed (scripts/setup installs it)")


def make_speech(path, text="this is a short test of the voice capture on the virtual microphone", pause=1.5):
    """A mono 16-bit WAV at espeak-ng's own rate (22050 Hz): the sentence, then pause seconds of silence."""
    require_tools()
    spoken = path.with_name(path.stem + "-spoken.wav")
    subprocess.run(["espeak-ng", "-w", str(spoken), text], check=True, capture_output=True)
    subprocess.run(["sox", str(spoken), str(path), "pad", "0", str(pause)], check=True, capture_output=True)
    return path


def make_noisy_speech(path, noise_level=0.03, seed=21):
    """Speech with pauses under steady white noise of the given amplitude, as a 48 kHz mono 16-bit WAV."""
    clean = make_speech(path.with_name(path.stem + "-clean.wav"), pause=2.0)
    resampled = path.with_name(path.stem + "-48k.wav")
    subprocess.run(["sox", str(clean), "-r", "48000", str(resampled)], check=True, capture_output=True)
    with wave.open(str(resampled), "rb") as source:
        samples = array.array("h", source.readframes(source.getnframes()))
    generator = random.Random(seed)
    noisy = array.array("h", (max(-32768, min(32767, int(s * 0.5 + generator.gauss(0.0, noise_level * 32768))))
                              for s in samples))
    with wave.open(str(path), "wb") as target:
        target.setnchannels(1)
        target.setsampwidth(2)
        target.setframerate(48000)
        target.writeframes(noisy.tobytes())
    return path


def frame_levels(raw_bytes, frame=480):
    """dBFS of each 10 ms frame of little-endian 16-bit mono samples."""
    samples = array.array("h")
    samples.frombytes(raw_bytes[: len(raw_bytes) // 2 * 2])
    levels = []
    for start in range(0, len(samples) - frame + 1, frame):
        chunk = samples[start:start + frame]
        power = sum(s * s for s in chunk) / frame
        levels.append(10 * math.log10(max(power, 1e-9) / (32768.0 ** 2)))
    return levels


def noise_floor(levels, quantile=0.2):
    """The level below which the given share of frames lies: the floor between words."""
    ordered = sorted(levels)
    return ordered[int(len(ordered) * quantile)]
