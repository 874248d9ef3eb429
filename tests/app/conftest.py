"""Fixtures that run the built program in a private home folder, as the black-box tests need."""

import os
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from drenot_fixtures import home, start  # noqa: E402,F401
from drenot_program import RpcClient  # noqa: E402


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
