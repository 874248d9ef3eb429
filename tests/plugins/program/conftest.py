"""Fixtures that run the built program with test plugins in its plugin folder."""

import os
import shutil
import sys
from pathlib import Path

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))

from drenot_fixtures import home, start  # noqa: E402,F401


@pytest.fixture
def plugin_folder(home):
    """The plugin folder of the home's data folder, and a function that copies a built test
    plugin (or any bytes) into it."""
    built = Path(os.environ.get("DRENOT_BUILD_DIR", "")) / "tests" / "plugins" / "test-plugins"
    if not built.is_dir():
        pytest.skip(f"the test plugins are not built in {built}")
    folder = home.data_dir / "Plugins"
    folder.mkdir(parents=True, exist_ok=True)

    def install(name, file_name=None, content=None):
        target = folder / (file_name or f"lib{name}.so")
        if content is not None:
            target.write_bytes(content)
        else:
            shutil.copyfile(built / f"lib{name}.so", target)
        return target

    return install
