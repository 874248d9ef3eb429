#!/usr/bin/env python3
"""Mouth-to-ear latency on loopback, against its expected floor.

A talker client plays a click train (one click every two seconds) from its virtual microphone; a
listener client, on the same scripted server, writes what it plays to its virtual playback file.
Both virtual devices keep to the machine's monotonic clock (DRENOT_AUDIO_CLOCK_ALIGNED), so the
delay of a click is its onset's position in the playback file modulo the click period.

The reference is the floor: the sum of every stage the click passes, each named with its value.
Stages fixed by the settings are computed from them; the preprocessor, the codec and the network
are measured in this run (the preprocessor's delay with the Speex library itself, the codec with the
Opus library itself, the network with pings through the same server and the server's own time per
relayed packet):

  capture period     the onset's 10 ms device block is handed over when it is complete; the
                     onset's place in the block comes back at the same place in the played block,
                     so the block costs one whole period
  frames per packet  the packet leaves with its last frame: (frames per packet - 1) periods
  preprocess         the Speex preprocessor (automatic gain, dereverberation, voice detection)
                     hands each frame back with the overlap of its analysis window, so what goes
                     in comes out that much later: measured here with the library, one period
  encode             the encoder's look-ahead plus the time one packet takes to encode
  network            two loopback hops and the server's event loop (a ping's round trip) plus
                     the server's own work on one voice packet (decrypt, re-encrypt, send)
  jitter buffer      the listener's jitter buffer margin, which the buffer keeps between a
                     packet's arrival and the position it has played up to
  packet turn        the buffer hands a packet out at the mix where its turn comes, and that
                     position then moves past all of the packet's frames at once (one tick per
                     decoded frame), so it runs ahead of what is heard by up to a packet: half a
                     packet, (frames per packet / 2) periods, on average
  decode ahead       the speech buffer keeps 20 samples beyond the block the mix takes, so the
                     next packet is taken out and decoded one mix before its first frame is
                     mixed: one period
  decode             the time one packet takes to decode
  output buffer      the mixed block joins a device buffer of (output delay + 1) periods that
                     still holds (output delay) of them

The listener's mixes and the packets' arrivals keep the same distance through a run, which a run
picks at random: a run's packet turn lies anywhere from none to a whole packet, so single runs
scatter around the floor by up to half a packet.

The output is each stage, the floor, the latencies of the clicks and the ratio measured/floor;
the time itself passes or fails nothing, but a click that never arrives is a fault and fails the
run.
"""

import array
import ctypes
import ctypes.util
import math
import os
import socket
import statistics
import struct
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

PERIOD_MS = 10  # the virtual devices' period, the engine's frame and the mixer's block
FRAMES_PER_PACKET = 2  # 10 ms frames per voice packet
JITTER_FRAMES = 2  # 10 ms frames the listener's jitter buffer holds
OUTPUT_DELAY = 2  # the listener's output buffer is (OUTPUT_DELAY + 1) device periods
BITRATE = 20000  # the default quality: Opus in its speech (VoIP) mode

# libopus requests (opus_defines.h) and the application the capture engine picks below 32 kbit/s.
OPUS_APPLICATION_VOIP = 2048
OPUS_SET_BITRATE_REQUEST = 4002
OPUS_SET_VBR_REQUEST = 4006
OPUS_GET_LOOKAHEAD_REQUEST = 4027
# libspeexdsp preprocessor requests (speex_preprocess.h).
SPEEX_PREPROCESS_SET_DENOISE = 0
SPEEX_PREPROCESS_SET_AGC = 2
SPEEX_PREPROCESS_SET_VAD = 4
SPEEX_PREPROCESS_SET_DEREVERB = 8
SPEEX_PREPROCESS_SET_AGC_TARGET = 46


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


class OnsetFinder:
    """Frame indexes where a burst starts in the left channel of the growing float stereo playback
    file. Each look reads only what was added since the last one and passes over a quiet 10 ms
    block with the interpreter's own max and min, so that it holds the interpreter for well under a
    millisecond: the server runs on a thread of this process and would otherwise wait for it, and
    the listener's jitter buffer would grow with that wait."""

    def __init__(self, path):
        self.path = path
        self.offset = 44  # past the header
        self.frames = 0
        self.last = -PERIOD
        self.found = []

    def update(self):
        try:
            with self.path.open("rb") as file:
                file.seek(self.offset)
                data = file.read()
        except FileNotFoundError:
            return self.found
        usable = len(data) // 8 * 8  # whole frames of two 32-bit floats
        samples = array.array("f")
        samples.frombytes(data[:usable])
        self.offset += usable
        block = 2 * CLICK
        for begin in range(0, len(samples), block):
            chunk = samples[begin:begin + block]
            if max(chunk) <= THRESHOLD and min(chunk) >= -THRESHOLD:
                continue
            for at, value in enumerate(chunk[0::2]):
                if abs(value) > THRESHOLD:
                    index = self.frames + begin // 2 + at
                    if index - self.last > PERIOD // 2:
                        self.found.append(index)
                    self.last = index
        self.frames += len(samples) // 2
        return self.found


def start(root, url, settings, **env):
    home = Home(root)
    home.write_settings(settings)
    extra = {"DRENOT_TEST_LOG_MIRROR": "1", "DRENOT_TEST_MESSAGEBOX": "yes", "DRENOT_AUDIO_DEVICES": "virtual",
             "DRENOT_AUDIO_CLOCK_ALIGNED": "1"}
    extra.update(env)
    return Instance(home, [url], extra).wait_until_serving()


def opus_costs():
    """(look-ahead ms, encode ms, decode ms) of one packet at the benchmark's settings, measured with
    the Opus library the client uses."""
    name = ctypes.util.find_library("opus") or "libopus.so.0"
    opus = ctypes.CDLL(name)
    opus.opus_encoder_create.restype = ctypes.c_void_p
    opus.opus_decoder_create.restype = ctypes.c_void_p
    opus.opus_encoder_destroy.argtypes = [ctypes.c_void_p]
    opus.opus_decoder_destroy.argtypes = [ctypes.c_void_p]
    opus.opus_encode.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int,
                                 ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int]
    opus.opus_decode_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ubyte), ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_float), ctypes.c_int, ctypes.c_int]
    error = ctypes.c_int()
    encoder = ctypes.c_void_p(opus.opus_encoder_create(RATE, 1, OPUS_APPLICATION_VOIP, ctypes.byref(error)))
    decoder = ctypes.c_void_p(opus.opus_decoder_create(RATE, 1, ctypes.byref(error)))
    if not encoder or not decoder:
        sys.exit("mouth_to_ear: the Opus library could not make an encoder and a decoder")
    try:
        opus.opus_encoder_ctl(encoder, OPUS_SET_VBR_REQUEST, ctypes.c_int(0))
        opus.opus_encoder_ctl(encoder, OPUS_SET_BITRATE_REQUEST, ctypes.c_int(BITRATE))
        lookahead = ctypes.c_int()
        opus.opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD_REQUEST, ctypes.byref(lookahead))
        samples = FRAMES_PER_PACKET * RATE // 100
        pcm = (ctypes.c_short * samples)(*[int(8000 * math.sin(2 * math.pi * 220 * i / RATE)) for i in range(samples)])
        packet = (ctypes.c_ubyte * 1500)()
        decoded = (ctypes.c_float * samples)()
        rounds = 200
        started = time.perf_counter()
        for _ in range(rounds):
            length = opus.opus_encode(encoder, pcm, samples, packet, len(packet))
        encode = (time.perf_counter() - started) / rounds
        if length <= 0:
            sys.exit(f"mouth_to_ear: the Opus library failed to encode a packet ({length})")
        started = time.perf_counter()
        for _ in range(rounds):
            opus.opus_decode_float(decoder, packet, length, decoded, samples, 0)
        decode = (time.perf_counter() - started) / rounds
    finally:
        opus.opus_encoder_destroy(encoder)
        opus.opus_decoder_destroy(decoder)
    return lookahead.value * 1000.0 / RATE, encode * 1000.0, decode * 1000.0


class SilencedStderr:
    """Sends what the process writes to its standard error to /dev/null while it lasts: the Speex
    preprocessor prints a notice when its voice detection is switched on."""

    def __enter__(self):
        sys.stderr.flush()
        self.saved = os.dup(2)
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 2)
        os.close(null)
        return self

    def __exit__(self, *exc):
        os.dup2(self.saved, 2)
        os.close(self.saved)


def preprocessor_delay():
    """ms by which the Speex preprocessor, set up as the capture engine sets it up with noise
    cancelling off, hands a burst back later than it was given, measured with the library."""
    name = ctypes.util.find_library("speexdsp") or "libspeexdsp.so.1"
    speex = ctypes.CDLL(name)
    speex.speex_preprocess_state_init.restype = ctypes.c_void_p
    speex.speex_preprocess_state_init.argtypes = [ctypes.c_int, ctypes.c_int]
    speex.speex_preprocess_ctl.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
    speex.speex_preprocess_run.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short)]
    speex.speex_preprocess_state_destroy.argtypes = [ctypes.c_void_p]
    frame = RATE // 100
    state = ctypes.c_void_p(speex.speex_preprocess_state_init(frame, RATE))
    if not state:
        sys.exit("mouth_to_ear: the Speex library could not make a preprocessor")
    try:
        with SilencedStderr():
            for request, value in ((SPEEX_PREPROCESS_SET_DENOISE, 0), (SPEEX_PREPROCESS_SET_VAD, 1),
                                   (SPEEX_PREPROCESS_SET_AGC, 1), (SPEEX_PREPROCESS_SET_DEREVERB, 1),
                                   (SPEEX_PREPROCESS_SET_AGC_TARGET, 30000)):
                argument = ctypes.c_int(value)
                speex.speex_preprocess_ctl(state, request, ctypes.byref(argument))
        given = 2 * frame + frame // 4  # in the third frame, away from its edges
        out = []
        for number in range(6):
            block = (ctypes.c_short * frame)()
            for i in range(frame):
                at = number * frame + i
                if given <= at < given + CLICK // 10:
                    block[i] = 16000 if (at // 12) % 2 == 0 else -16000
            speex.speex_preprocess_run(state, block)
            out.extend(block)
    finally:
        speex.speex_preprocess_state_destroy(state)
    back = next((i for i, value in enumerate(out) if abs(value) > 2000), None)
    if back is None:
        sys.exit("mouth_to_ear: the Speex preprocessor gave no burst back")
    return (back - given) * 1000.0 / RATE


def ping_round_trip(host, port, count=20):
    """Median round trip in ms of connectionless pings answered by the server's event loop."""
    times = []
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.settimeout(1.0)
        for number in range(count):
            request = bytes(4) + struct.pack(">Q", number)
            started = time.perf_counter()
            sock.sendto(request, (host, port))
            try:
                sock.recvfrom(64)
            except socket.timeout:
                continue
            times.append((time.perf_counter() - started) * 1000.0)
    return statistics.median(times) if times else None


class RelayTimer:
    """Times the server's handling of each datagram (decrypt, relay, re-encrypt, send)."""

    def __init__(self, server):
        self.times = []
        handle = server.on_datagram

        def timed(data, address):
            started = time.perf_counter()
            try:
                return handle(data, address)
            finally:
                self.times.append((time.perf_counter() - started) * 1000.0)

        server.on_datagram = timed


def measure(work):
    clicks = work / "clicks.wav"
    played = work / "played.wav"
    click_train(clicks)
    settings = {"settings_version": 1, "ui": {"language": "en"},
                "audio": {"transmit_mode": "Continuous", "noise_cancel_mode": "Off", "output_delay": OUTPUT_DELAY},
                "network": {"frames_per_packet": FRAMES_PER_PACKET, "jitter_buffer_size": JITTER_FRAMES}}
    server = TestServer(ServerConfig.from_dict({"echo_voice": False, "relay_voice": True}))
    server.start()
    relay = RelayTimer(server.server)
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
        finder = OnsetFinder(played)
        heard = []
        while time.monotonic() < deadline and len(heard) < CLICKS + 1:
            time.sleep(0.5)
            heard = finder.update()
        round_trip = ping_round_trip(server.host, server.port)
    finally:
        for instance in instances:
            instance.kill()
        server.stop()
    if len(heard) < CLICKS + 1:
        sys.exit(f"mouth_to_ear: the listener played {len(heard)} of the {CLICKS + 1} clicks wanted within "
                 f"{WAIT:.0f} s: the talker's voice does not reach the listener's speakers")
    if round_trip is None:
        sys.exit("mouth_to_ear: the server answered none of the pings")
    # Voice goes through the server's UDP port once both clients have it; each datagram is relayed.
    relay_ms = statistics.median(relay.times) if relay.times else 0.0
    latencies = [(onset % PERIOD) * 1000.0 / RATE for onset in heard[1:CLICKS + 1]]
    return latencies, round_trip, relay_ms


def main():
    with tempfile.TemporaryDirectory(prefix="drenot-mouth-to-ear-") as work:
        latencies, round_trip, relay_ms = measure(Path(work))
    lookahead, encode, decode = opus_costs()
    preprocess = preprocessor_delay()
    stages = [
        ("capture period", PERIOD_MS),
        ("frames per packet", (FRAMES_PER_PACKET - 1) * PERIOD_MS),
        ("preprocess", preprocess),
        ("encode", lookahead + encode),
        ("network", round_trip + relay_ms),
        ("jitter buffer", JITTER_FRAMES * PERIOD_MS),
        ("packet turn", FRAMES_PER_PACKET * PERIOD_MS / 2),
        ("decode ahead", PERIOD_MS),
        ("decode", decode),
        ("output buffer", OUTPUT_DELAY * PERIOD_MS),
    ]
    floor = sum(ms for _, ms in stages)
    measured = statistics.median(latencies)
    print(f"mouth_to_ear: encode = look-ahead {lookahead:.2f} ms + {encode:.3f} ms; network = ping round trip "
          f"{round_trip:.3f} ms + server relay {relay_ms:.3f} ms")
    print("mouth_to_ear: floor " + " + ".join(f"{name} {ms:.2f}" for name, ms in stages) + f" = {floor:.1f} ms")
    print("mouth_to_ear: clicks at " + ", ".join(f"{ms:.1f}" for ms in latencies) + " ms")
    print(f"mouth_to_ear: latency {measured:.1f} ms, ratio measured/floor {measured / floor:.2f} (aim: under 1.15)")


if __name__ == "__main__":
    main()
