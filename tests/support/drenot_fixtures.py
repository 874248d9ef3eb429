"""Pytest fixtures that run the built program; import them into a conftest.py."""

import os

import pytest

from drenot_program import BINARY, Home, Instance

# ImageMagick's screenshots spread over every core and spin while they wait for each other: on a
# loaded machine one capture then takes seconds. The tests' captures need one thread.
os.environ.setdefault("MAGICK_THREAD_LIMIT", "1")


@pytest.fixture
def home(tmp_path):
    if not BINARY or not os.path.exists(BINARY):
        pytest.skip("DRENOT_BINARY does not name the built program")
    return Home(tmp_path)


@pytest.fixture
def start(home):
    """Starts instances in the home folder and ends whatever is left of them afterwards."""
    started = []

    def _start(*args, **env):
        instance = Instance(home, list(args), env)
        started.append(instance)
        return instance.wait_until_serving()

    yield _start
    for instance in started:
        instance.kill()
