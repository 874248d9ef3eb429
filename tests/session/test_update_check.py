"""The program's update check against a local HTTPS host with a test authority (verification on)."""

import hashlib
import json
import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
WEB_SERVER = os.path.join(HERE, "..", "web", "web_test_server.py")


@pytest.fixture
def update_host(tmp_path):
    state = tmp_path / "update-host"
    state.mkdir()
    process = subprocess.Popen([sys.executable, WEB_SERVER, str(state), "localhost"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline()
    if not line.startswith("PORT "):
        process.kill()
        pytest.skip("the local HTTPS test host did not start (python3-cryptography missing?)")
    port = int(line.split()[1])

    class Host:
        url = f"https://localhost:{port}/latest.json"
        ca = str(state / "ca.pem")

        @staticmethod
        def serve(status=200, body="", headers=()):
            (state / "routes.json.new").write_text(json.dumps(
                {"*": {"status": status, "body": body, "headers": [list(h) for h in headers]}}))
            os.replace(state / "routes.json.new", state / "routes.json")

    yield Host
    process.kill()
    process.wait()


def manifest(host, version="2.0.0", **changes):
    data = b"new version"
    document = {"version": version, "date": "2026-12-01", "url": host.url.replace("latest.json", "Drenot-2.0.0.zip"),
                "sha256": hashlib.sha256(data).hexdigest(), "size": len(data), "notes": "Better."}
    document.update(changes)
    return json.dumps(document)


def run_check(start, host):
    return start(DRENOT_FORCE_UPDATE_CHECK="1", DRENOT_TEST_UPDATE_URL=host.url, DRENOT_TEST_UPDATE_CA=host.ca,
                     DRENOT_TEST_CURRENT_VERSION="1.9.9", DRENOT_TEST_DIALOGS="reject")


# (status, body) -> the developer log line of the automatic check five seconds after start
CASES = [
    pytest.param(200, "newer", "Drenot update: user postponed 2.0.0", id="newer, offer declined"),
    pytest.param(200, "same", "Drenot update: up to date (1.9.9, offered 1.9.9)", id="same version"),
    pytest.param(404, "gone", "Drenot update: check failed: HTTP status 404", id="404"),
    pytest.param(200, "not json", "Drenot update: check failed: latest.json is not a JSON object", id="not json"),
    pytest.param(200, "at limit", "Drenot update: check failed: latest.json is not a JSON object", id="65536 bytes"),
    pytest.param(200, "over limit", "Drenot update: check failed: latest.json is too large", id="65537 bytes"),
]


@pytest.mark.parametrize("status, kind, expected", CASES)
def test_the_automatic_check_reads_the_manifest(home, start, update_host, status, kind, expected):
    bodies = {"newer": manifest(update_host), "same": manifest(update_host, version="1.9.9"), "gone": "gone",
              "not json": "[1, 2]", "at limit": " " * 65536, "over limit": " " * 65537}
    update_host.serve(status, bodies[kind])
    instance = run_check(start, update_host)
    instance.wait_for_console(f"Drenot update: checking {update_host.url}", timeout=20)
    instance.wait_for_console(expected, timeout=20)
    instance.quit()
