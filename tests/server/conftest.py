import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from palvor_test_server import proto  # noqa: E402
from palvor_test_server.client import ProtocolClient  # noqa: E402
from palvor_test_server.fixtures import start_server  # noqa: E402,F401


@pytest.fixture(scope="session")
def schema():
    return proto.load()


@pytest.fixture
def connect(schema):
    clients = []

    def open_client(server):
        client = ProtocolClient(server.host, server.port, schema, timeout=3.0)
        clients.append(client)
        return client

    yield open_client
    for client in clients:
        client.close()
