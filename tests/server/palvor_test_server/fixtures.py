"""Pytest fixtures for tests that talk to the test server; import them into a conftest.py."""

import pytest

from .config import ServerConfig
from .server import TestServer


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
