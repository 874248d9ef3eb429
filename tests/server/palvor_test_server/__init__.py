"""A scripted voice server for testing the client's server connection on loopback."""

from .config import ServerConfig
from .server import PalvorTestServer, TestServer

__all__ = ["ServerConfig", "PalvorTestServer", "TestServer"]
