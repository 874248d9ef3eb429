"""With plugin updates switched on, the running program asks its plugins once, downloads the
address a plugin reports from an HTTPS host (following its redirect, certificates checked against
the test authority) and installs the file after the installer's confirmation."""

import hashlib
import json
import os
import subprocess
import sys
import time
from pathlib import Path

import pytest

SERVER = Path(__file__).resolve().parent.parent / "update_test_server.py"


@pytest.fixture
def update_host(tmp_path):
    state = tmp_path / "update-host"
    state.mkdir()
    process = subprocess.Popen([sys.executable, str(SERVER), str(state), "localhost"],
                               stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    if not line.startswith("PORT "):
        process.kill()
        pytest.skip("the update test host did not start")
    port = int(line.split()[1])

    class Host:
        ca = state / "ca.pem"

        @staticmethod
        def url(path):
            return f"https://localhost:{port}{path}"

        @staticmethod
        def routes(routes):
            (state / "routes.json").write_text(json.dumps(routes))

    yield Host
    process.kill()
    process.wait()


def wait_for(predicate, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


def test_a_reported_update_is_downloaded_and_installed(home, start, plugin_folder, update_host):
    installed = plugin_folder("plugin_full")
    new_version = Path(os.environ["DRENOT_BUILD_DIR"]) / "tests" / "plugins" / "test-plugins" / \
        "libplugin_mandatory_only.so"
    update_host.routes({
        "/latest/libplugin_full.so": {"status": 302, "location": "/files/1.2/libplugin_full.so"},
        "/files/1.2/libplugin_full.so": {"file": str(new_version)},
    })
    key = hashlib.sha1(str(installed).encode("utf-8")).hexdigest()
    home.write_settings({
        "settings_version": 1, "ui": {"language": "en"},
        "update": {"check_for_plugin_updates": True, "auto_update_plugins": True},
        "plugins": {key: {"path": str(installed), "enabled": True, "positional_data_enabled": False,
                          "keyboard_monitoring_allowed": False}},
    })

    instance = start(DRENOT_TEST_LOG_MIRROR="1", DRENOT_TEST_WEB_CA=str(update_host.ca),
                     TEST_PLUGIN_UPDATE_URL=update_host.url("/latest/libplugin_full.so"),
                     DRENOT_TEST_PLUGIN_INSTALLER="yes", DRENOT_TEST_MESSAGEBOX="yes")

    assert wait_for(lambda: any('Successfully updated plugin "Test plugin"' in line
                                for line in home.console_lines())), "\n".join(home.console_lines())
    assert installed.read_bytes() == new_version.read_bytes()
    boxes = home.message_boxes()
    assert [box["title"] for box in boxes] == ["Overwrite plugin?"], boxes
    assert instance.quit() == 0
