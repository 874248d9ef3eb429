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


def make_sentences(path, sentences, pause=1.5, peak_db=-6.0, noise_db=-70.0, seed=5):
    """Sentences spoken one after the other with pause seconds between them (and after the last),
    scaled so that the loudest sample is at peak_db dBFS, over white noise of noise_db dBFS RMS (a
    quiet room): a 48 kHz mono 16-bit WAV. Returns the start and end of each sentence in seconds."""
    require_tools()
    rate = 48000
    generator = random.Random(seed)
    spoken = []
    for index, text in enumerate(sentences):
        raw = path.with_name(f"{path.stem}-{index}.wav")
        resampled = path.with_name(f"{path.stem}-{index}-48k.wav")
        subprocess.run(["espeak-ng", "-w", str(raw), text], check=True, capture_output=True)
        subprocess.run(["sox", str(raw), "-r", str(rate), str(resampled)], check=True, capture_output=True)
        with wave.open(str(resampled), "rb") as source:
            spoken.append(array.array("h", source.readframes(source.getnframes())))
    loudest = max(max(abs(s) for s in samples) for samples in spoken)
    scale = 10 ** (peak_db / 20.0) * 32767 / loudest
    noise = 10 ** (noise_db / 20.0) * 32768
    out, spans = array.array("h"), []
    for samples in spoken:
        start = len(out) / rate
        out.extend(int(s * scale) for s in samples)
        spans.append((start, len(out) / rate))
        out.extend(0 for _ in range(int(pause * rate)))
    out = array.array("h", (max(-32768, min(32767, int(s + generator.gauss(0.0, noise)))) for s in out))
    with wave.open(str(path), "wb") as target:
        target.setnchannels(1)
        target.setsampwidth(2)
        target.setframerate(rate)
        target.writeframes(out.tobytes())
    return spans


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


def played_left_channel(path):
    """The left channel of the float stereo WAV the virtual playback device writes."""
    data = path.read_bytes()[44:]
    samples = array.array("f")
    samples.frombytes(data[: len(data) // 8 * 8])
    return samples[0::2]


def tone_power(samples, frequency, rate=48000):
    """The power of one frequency in the samples (Goertzel)."""
    coefficient = 2.0 * math.cos(2.0 * math.pi * frequency / rate)
    previous, before = 0.0, 0.0
    for value in samples:
        previous, before = value + coefficient * previous - before, previous
    return previous * previous + before * before - coefficient * previous * before


def sound_bursts(samples, rate=48000, threshold=0.01, gap=0.1):
    """(first, last) sample index of each stretch of sound; stretches closer than gap seconds are one."""
    bursts = []
    for index, value in enumerate(samples):
        if abs(value) <= threshold:
            continue
        if bursts and index - bursts[-1][1] <= gap * rate:
            bursts[-1][1] = index
        else:
            bursts.append([index, index])
    return [tuple(burst) for burst in bursts]

