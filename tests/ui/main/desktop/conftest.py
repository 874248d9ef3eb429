"""Fixtures that run the built program on a private X display with a window manager and a tray."""

import os
import shutil
import sys
from pathlib import Path

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "server"))

from drenot_desktop import TOOLS, Desktop  # noqa: E402
from drenot_fixtures import home, start  # noqa: E402,F401
from palvor_test_server.fixtures import start_server  # noqa: E402,F401


@pytest.fixture(scope="module")
def desktop(tmp_path_factory):
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        pytest.skip("the desktop tools are not installed (scripts/setup): " + ", ".join(missing))
    screen = Desktop(tmp_path_factory.mktemp("desktop"))
    yield screen
    screen.close()


@pytest.fixture(scope="session")
def shots() -> Path:
    """The test output folder that keeps the screenshots."""
    folder = Path(os.environ.get("DRENOT_BUILD_DIR", ".")) / "test-output" / "main-window"
    folder.mkdir(parents=True, exist_ok=True)
    return folder
