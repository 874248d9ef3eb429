"""Speech played into the virtual microphone reaches the scripted server as voice packets."""

import time

import pytest

from conftest import link
from speech_audio import make_sentences, make_speech, played_left_channel, sound_bursts, tone_power

SILK_MS = (10, 20, 40, 60)
HYBRID_MS = (10, 20)
CELT_MS = (2.5, 5, 10, 20)
SENTENCES = ("The weather today is mild with a light breeze from the west.",
             "Please remember to bring the documents to the meeting tomorrow.",
             "We will start the call at nine and finish before ten.")


def opus_duration_ms(payload):
    """Duration of an Opus packet from its table-of-contents byte."""
    toc = payload[0]
    config = toc >> 3
    if config < 12:
        frame = SILK_MS[config % 4]
    elif config < 16:
        frame = HYBRID_MS[config % 2]
    else:
        frame = CELT_MS[config % 4]
    code = toc & 3
    count = 1 if code == 0 else 2 if code in (1, 2) else payload[1] & 0x3F
    return frame * count


def voice_packets(server):
    return [r for r in server.records(kind="voice")]


def wait_for_packets(server, predicate, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        packets = voice_packets(server)
        if predicate(packets):
            return packets
        time.sleep(0.1)
    raise AssertionError(f"the voice packets never matched: {len(voice_packets(server))} received")


def transmissions(packets):
    """The packets split into transmissions, each ending with its terminator (an unfinished one last)."""
    runs, current = [], []
    for packet in packets:
        current.append(packet)
        if packet["terminator"]:
            runs.append(current)
            current = []
    if current:
        runs.append(current)
    return runs


def start_speaking(home, start_server, start_client, tmp_path, audio=None, **server_settings):
    speech = make_speech(tmp_path / "speech.wav")
    document = {"settings_version": 1, "ui": {"language": "en"}}
    if audio:
        document["audio"] = audio
    home.write_settings(document)
    server = start_server(**server_settings)
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_CAPTURE_FILE=str(speech))
    client.wait_for_log("Connected.")
    return server, client


def test_voice_activity_sends_each_sentence_as_one_transmission(home, start_server, start_client, tmp_path):
    # Thresholds for a plain speech file: words well above them, the pauses digital silence.
    server, client = start_speaking(home, start_server, start_client, tmp_path,
                                    audio={"transmit_mode": "VAD", "vad_min": 0.4, "vad_max": 0.6})
    packets = wait_for_packets(server, lambda p: sum(1 for r in p if r["terminator"]) >= 3, timeout=40)
    # The first transmission may have begun before the connection was up.
    runs = [run for run in transmissions(packets) if run[-1]["terminator"]][1:]
    assert len(runs) >= 2
    for run in runs:
        # Four 10 ms frames per packet, numbered on from the transmission's first frame.
        numbers = [r["frame_number"] for r in run]
        assert all(b - a == 4 for a, b in zip(numbers, numbers[1:])), numbers
        assert all(opus_duration_ms(bytes.fromhex(r["payload_hex"])) == 40 for r in run)
        assert all(r["target"] == 0 and r["codec"] == "opus" and "position" not in r for r in run)
        # The whole sentence of about three seconds, held over the gaps between words, not a stream
        # cut into pieces.
        assert len(run) * 40 > 2000, [len(r) for r in runs]
    assert client.quit() == 0


def test_voice_activity_on_default_settings_sends_each_sentence_once(home, start_server, start_client, tmp_path):
    # A new user who skipped the audio wizard, speaking at an ordinary level (peaks at -6 dBFS) in a
    # quiet room, with pauses of 1.5 s between sentences.
    speech = tmp_path / "sentences.wav"
    spans = make_sentences(speech, SENTENCES, pause=1.5, peak_db=-6.0)
    home.write_settings({"settings_version": 1, "ui": {"language": "en"}})
    server = start_server()
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_CAPTURE_FILE=str(speech))
    client.wait_for_log("Connected.")
    packets = wait_for_packets(server, lambda p: sum(1 for r in p if r["terminator"]) >= 5, timeout=60)
    # The first transmission may have begun before the connection was up.
    runs = [run for run in transmissions(packets) if run[-1]["terminator"]][1:]
    assert len(runs) >= 4
    shortest = min(end - start for start, end in spans)
    longest = max(end - start for start, end in spans)
    for run in runs:
        numbers = [r["frame_number"] for r in run]
        assert all(b - a == 4 for a, b in zip(numbers, numbers[1:])), numbers
        # One whole sentence and the hold after its last word: neither a piece of one nor two.
        seconds = len(run) * 0.04
        assert shortest - 0.5 <= seconds <= longest + 0.5, [len(r) * 0.04 for r in runs]
    # Nothing is sent in the pauses: about the pause lies between one terminator and the next start.
    for previous, following in zip(runs, runs[1:]):
        gap = following[0]["time"] - previous[-1]["time"]
        assert gap > 0.9, [round(b[0]["time"] - a[-1]["time"], 2) for a, b in zip(runs, runs[1:])]
    assert client.quit() == 0


def mute_cues(path):
    """The start times (s) of the mute cues in the playback file: a burst of about 0.14 s that
    opens with the cue's 880 Hz tone."""
    samples = played_left_channel(path)
    starts = []
    for first, last in sound_bursts(samples):
        opening = samples[first:first + 2400]
        others = (523, 587, 659, 698, 784, 1047)
        if 0.1 <= (last - first) / 48000 <= 0.2 and tone_power(opening, 880) > max(tone_power(opening, f) for f in others):
            starts.append(first / 48000)
    return starts


@pytest.mark.parametrize("answer, keeps_cue", [("yes", True), ("no", False)])
def test_speaking_while_muted_plays_the_mute_cue_and_asks_about_it_once(home, start_server, start_client, tmp_path,
                                                                        answer, keeps_cue):
    speech = tmp_path / "sentences.wav"
    make_sentences(speech, SENTENCES, pause=0.5, peak_db=-6.0)
    home.write_settings({"settings_version": 1, "ui": {"language": "en"}, "audio": {"mute": True}})
    server = start_server()
    played = home.root / "played.wav"
    # The first box is the server's certificate.
    client = start_client(link(server), boxes="yes;" + answer, DRENOT_AUDIO_DEVICES="virtual",
                          DRENOT_AUDIO_CAPTURE_FILE=str(speech), DRENOT_AUDIO_PLAYBACK_FILE=str(played))
    client.wait_for_log("Connected.")
    time.sleep(13)
    assert client.quit() == 0
    assert voice_packets(server) == []

    questions = [box for box in home.message_boxes() if "That sound was the mute cue." in box["text"]]
    assert len(questions) == 1, home.message_boxes()
    assert questions[0]["answer"] == answer
    cues = mute_cues(played)
    if keeps_cue:
        # At most one cue in five seconds while the user goes on speaking (the playback file's
        # positions may lag the capture clock by a few blocks on a busy machine).
        assert len(cues) >= 2, cues
        assert all(b - a >= 4.5 for a, b in zip(cues, cues[1:])), cues
    else:
        assert len(cues) == 1, cues
    audio = home.settings().get("audio", {})
    assert audio.get("mute_cue_popup_shown") is True
    assert audio.get("play_mute_cue", True) is keeps_cue


def test_continuous_mode_sends_without_pause(home, start_server, start_client, tmp_path):
    server, client = start_speaking(home, start_server, start_client, tmp_path, audio={"transmit_mode": "Continuous"})
    packets = wait_for_packets(server, lambda p: len(p) >= 100)
    assert not any(r["terminator"] for r in packets)
    numbers = [r["frame_number"] for r in packets]
    assert all(b - a == 4 for a, b in zip(numbers, numbers[1:]))
    assert client.quit() == 0


@pytest.mark.parametrize("audio", [{"transmit_mode": "Continuous", "mute": True}, {"transmit_mode": "PTT"}],
                         ids=["muted", "push-to-talk-unpressed"])
def test_nothing_is_sent_while_muted_or_without_push(home, start_server, start_client, tmp_path, audio):
    server, client = start_speaking(home, start_server, start_client, tmp_path, audio=audio)
    time.sleep(4)
    assert voice_packets(server) == []
    assert client.quit() == 0
