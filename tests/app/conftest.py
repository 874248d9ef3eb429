"""Fixtures that run the built program in a private home folder, as the black-box tests need."""

import os
import select
import socket
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from drenot_fixtures import home, start  # noqa: E402,F401
from drenot_program import RpcClient  # noqa: E402

OTHER_UID = 65534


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


class ForeignListener:
    """A local socket at a path, served by a process of another user (uid 65534). It is bound as
    root, so it can sit in a folder only root and the owner may enter, then listens as the other
    user: that user is who a connecting peer sees. It counts the bytes that reach it."""

    def __init__(self, path):
        self.path = str(path)
        self._count = None
        self._stop_read, self._stop_write = os.pipe()
        self._result_read, self._result_write = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            self._serve()
        os.close(self._stop_read)
        os.close(self._result_write)
        # The child says when it listens.
        assert os.read(self._result_read, 1) == b"L"

    def _serve(self):
        try:
            os.close(self._stop_write)
            os.close(self._result_read)
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.bind(self.path)
            os.setgroups([])
            os.setgid(OTHER_UID)
            os.setuid(OTHER_UID)
            server.listen(8)
            os.write(self._result_write, b"L")
            received = 0
            connections = []
            while True:
                readable, _, _ = select.select([server, self._stop_read, *connections], [], [], 30)
                if not readable or self._stop_read in readable:
                    break
                for ready in readable:
                    if ready is server:
                        connections.append(server.accept()[0])
                        continue
                    data = ready.recv(4096)
                    received += len(data)
                    if not data:
                        connections.remove(ready)
                        ready.close()
            os.write(self._result_write, str(received).encode())
        finally:
            os._exit(0)

    def received(self) -> int:
        """Ends the listener; the number of bytes any client sent it."""
        if self._count is None:
            os.close(self._stop_write)
            result = os.read(self._result_read, 32)
            os.close(self._result_read)
            os.waitpid(self.pid, 0)
            self._count = int(result)
        return self._count


@pytest.fixture
def foreign_listener():
    listeners = []

    def _listen(path):
        if os.geteuid() != 0:
            pytest.skip("a listener of another user needs root")
        listener = ForeignListener(path)
        listeners.append(listener)
        return listener

    yield _listen
    for listener in listeners:
        listener.received()
