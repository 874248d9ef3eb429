import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from palvor_test_server import ServerConfig, TestServer  # noqa: E402
from palvor_test_server import proto  # noqa: E402
from palvor_test_server.client import ProtocolClient  # noqa: E402


@pytest.fixture(scope="session")
def schema():
    return proto.load()


@pytest.fixture
def start_server():
    """Starts a test server with the given settings; every server is stopped after the test."""
    servers = []

    def start(**settings):
        server = TestServer(ServerConfig.from_dict(settings))
        server.start()
        servers.append(server)
        return server

    yield start
    for server in servers:
        server.stop()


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
