"""The audio pages of the settings dialog over a private PulseAudio server, the statistics window and
the tuning wizard, worked with the keyboard on a private X display as a user works them."""

import os
import pathlib
import shutil
import subprocess
import time

import pytest

from conftest import link
from drenot_desktop import keys as press_keys
from drenot_identity import identity_setting, make_identity
from drenot_program import Instance


def keys(desktop, *names, pause=0.4):
    press_keys(desktop, *names, pause=pause)


class PulseServer:
    """A PulseAudio daemon of the test's own: two null sinks and two null sources, no idle exit."""

    def __init__(self, root):
        self.runtime = root / "pulse-runtime"
        (self.runtime / "pulse").mkdir(parents=True)
        os.chmod(self.runtime, 0o700)
        script = root / "server.pa"
        script.write_text(
            "load-module module-native-protocol-unix\n"
            "load-module module-null-sink sink_name=drenot_sink_a rate=48000 sink_properties=device.description=SpeakersA\n"
            "load-module module-null-sink sink_name=drenot_sink_b rate=48000 sink_properties=device.description=SpeakersB\n"
            "load-module module-null-source source_name=drenot_mic_a rate=48000 description=MicrophoneA\n"
            "load-module module-null-source source_name=drenot_mic_b rate=48000 description=MicrophoneB\n"
            "set-default-sink drenot_sink_b\n"
            "set-default-source drenot_mic_b\n")
        self.socket = self.runtime / "pulse" / "native"
        self.env = {"PULSE_RUNTIME_PATH": str(self.runtime / "pulse"), "PULSE_SERVER": f"unix:{self.socket}",
                    "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(root),
                    "XDG_RUNTIME_DIR": str(self.runtime)}
        self.log = open(root / "pulse.log", "w")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "-F", str(script), "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr"],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                break
            if self.socket.exists() and self.pactl("info", check=False) is not None:
                return
            time.sleep(0.1)
        self.close()
        pytest.skip("the private PulseAudio server did not start (see pulse.log)")

    def pactl(self, *args, check=True):
        result = subprocess.run(["pactl", *args], env=self.env, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            if check:
                raise AssertionError(f"pactl {args} failed: {result.stderr}")
            return None
        return result.stdout

    def index_of(self, kind, name):
        for line in self.pactl("list", "short", kind).splitlines():
            fields = line.split("\t")
            if len(fields) > 1 and fields[1] == name:
                return fields[0]
        raise AssertionError(f"no {kind} named {name}")

    def streams(self, kind, device_field):
        """The device index each of the program's streams of the kind is connected to."""
        devices, current = [], None
        for line in self.pactl("list", kind).splitlines():
            line = line.strip()
            if line.startswith(device_field + ":"):
                current = line.split(":", 1)[1].strip()
            elif line.startswith("application.name") and '"Drenot"' in line and current is not None:
                devices.append(current)
        return devices

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.log.close()


@pytest.fixture
def pulse(tmp_path):
    if shutil.which("pulseaudio") is None or shutil.which("pactl") is None:
        pytest.skip("the PulseAudio daemon (Debian package pulseaudio) is not installed")
    server = PulseServer(tmp_path)
    yield server
    server.close()


def wait_until(condition, timeout=15.0, what="the condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def shot(desktop, tmp_path, name):
    folder = os.environ.get("DRENOT_TEST_OUTPUT_DIR")
    target = pathlib.Path(folder) / "session" if folder else tmp_path
    target.mkdir(parents=True, exist_ok=True)
    desktop.screenshot(target / f"{name}.png")


def activate(desktop, title):
    window = desktop.wait_for_window(title)
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    time.sleep(0.3)
    return window


def test_the_audio_pages_choose_pulse_devices_and_apply_restarts_audio_on_them(
        home, desktop, pulse, start_server, start_client, tmp_path):
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "misc": {"audio_wizard_has_been_shown": True},
                         "certificate": identity_setting(make_identity())})
    server = start_server()
    client = start_client(link(server), boxes="yes", DRENOT_AUDIO_DEVICES="pulse",
                          PULSE_SERVER=pulse.env["PULSE_SERVER"], PULSE_RUNTIME_PATH=pulse.env["PULSE_RUNTIME_PATH"],
                          DISPLAY=desktop.display, QT_QPA_PLATFORM="xcb", DRENOT_TEST_DIALOGS="run")
    client.wait_for_log("Connected.")
    mic_a, mic_b = pulse.index_of("sources", "drenot_mic_a"), pulse.index_of("sources", "drenot_mic_b")
    sink_a, sink_b = pulse.index_of("sinks", "drenot_sink_a"), pulse.index_of("sinks", "drenot_sink_b")
    # At first the program records from and plays to the server's defaults.
    wait_until(lambda: mic_b in pulse.streams("source-outputs", "Source"), what="recording from the default source")
    wait_until(lambda: sink_b in pulse.streams("sink-inputs", "Sink"), what="playing to the default sink")

    window = desktop.main_window(client.instance.process.pid)
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    # Configure > Settings opens on Audio Input. Tab goes to its device list (the system list is
    # disabled: one system), whose entries come from the server: the default, then MicrophoneA and
    # MicrophoneB by their names.
    keys(desktop, "alt+o", "s")
    activate(desktop, "Configuration")
    keys(desktop, "Tab", "Down")
    shot(desktop, tmp_path, "audio-input-pulse")
    # Back to the categories, down to Audio Output, into its device list: SpeakersA.
    keys(desktop, "shift+Tab", "Down", "Tab", "Down")
    shot(desktop, tmp_path, "audio-output-pulse")
    keys(desktop, "Return")
    wait_until(lambda: not desktop.windows_named("Configuration"), what="the settings dialog closing")

    stored = home.settings()
    assert stored["audio_backend"]["wasapi_input"] == "drenot_mic_a", stored
    assert stored["audio_backend"]["wasapi_output"] == "drenot_sink_a", stored
    # OK restarted audio on the chosen devices (the echo canceller records the sink's monitor too).
    wait_until(lambda: mic_a in pulse.streams("source-outputs", "Source")
               and mic_b not in pulse.streams("source-outputs", "Source"), what="recording from MicrophoneA")
    wait_until(lambda: sink_a in pulse.streams("sink-inputs", "Sink")
               and sink_b not in pulse.streams("sink-inputs", "Sink"), what="playing to SpeakersA")

    # Self > Audio Statistics opens the statistics window; the wizard opens from Configure and
    # Escape cancels it without a trace.
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    keys(desktop, "alt+s", "s")
    desktop.wait_for_window("Audio Statistics")
    shot(desktop, tmp_path, "statistics-pulse")
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    keys(desktop, "alt+o", "a")
    activate(desktop, "Audio Tuning Wizard")
    keys(desktop, "Escape")
    wait_until(lambda: not desktop.windows_named("Audio Tuning Wizard"), what="the wizard closing")
    wait_until(lambda: mic_a in pulse.streams("source-outputs", "Source")
               and mic_b not in pulse.streams("source-outputs", "Source"), what="recording from MicrophoneA again")
    assert client.quit() == 0
    stored = home.settings()
    assert stored["audio_backend"]["wasapi_input"] == "drenot_mic_a"
    assert not stored.get("audio", {}).get("mute", False)


def test_the_first_start_runs_the_wizard_and_finish_keeps_what_was_tuned(
        home, desktop, start_server, start_client, tmp_path):
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "certificate": identity_setting(make_identity())})
    server = start_server()
    instance_env = {"DRENOT_AUDIO_DEVICES": "virtual", "DISPLAY": desktop.display, "QT_QPA_PLATFORM": "xcb",
                    "DRENOT_TEST_DIALOGS": "run"}
    instance = Instance(home, [link(server)], {"DRENOT_TEST_LOG_MIRROR": "1", "DRENOT_TEST_MESSAGEBOX": "yes",
                                                **instance_env})
    try:
        activate(desktop, "Audio Tuning Wizard")
        # Introduction, devices, output delay, volume, trigger: Next. On the quality page Tab goes to
        # "Low", Space chooses it; then Next to the end (positional audio is off) and Finish.
        for page in range(5):
            shot(desktop, tmp_path, f"first-start-wizard-{page}")
            keys(desktop, "Return", pause=0.8)
        shot(desktop, tmp_path, "first-start-wizard-5")
        keys(desktop, "Tab", "space", "Return", pause=0.8)
        shot(desktop, tmp_path, "first-start-wizard-7")
        keys(desktop, "Return", pause=0.8)
        wait_until(lambda: not desktop.windows_named("Audio Tuning Wizard"), what="the wizard closing")
        wait_until(lambda: any("Log: Connected." in line for line in home.console_lines()),
                   what="the first connection after the wizard")
        instance.process.terminate()
        assert instance.process.wait(timeout=15) == 0
    finally:
        instance.kill()
    stored = home.settings()
    assert stored["misc"]["audio_wizard_has_been_shown"] is True
    assert stored["audio"]["audio_quality"] == 16000, stored
    assert stored["network"]["frames_per_packet"] == 6, stored
    assert not stored["audio"].get("mute", False), "the wizard's own muting ended with it"
