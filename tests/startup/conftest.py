"""Fixtures that run the built program in a private home folder, as the black-box tests need."""

import os
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from drenot_program import BINARY, Home, Instance, RpcClient  # noqa: E402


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


@pytest.fixture
def rpc(home):
    clients = []

    def _connect():
        client = RpcClient(home.socket_path)
        clients.append(client)
        return client

    yield _connect
    for client in clients:
        client.close()
