"""Floods from the server: the client keeps answering while it works through them."""

import time

from conftest import link
from drenot_program import RpcClient

ARRIVALS = 10000
MESSAGES = 10000


def poll_until(rpc, done, process, timeout):
    """Asks the remote-control socket again and again until done() holds; the slowest answer and the
    number of answers given before done() held."""
    deadline = time.monotonic() + timeout
    slowest = 0.0
    answers = 0
    while not done():
        assert process.poll() is None, "the client ended during the flood"
        assert time.monotonic() < deadline, f"the flood was not through after {timeout} s ({answers} answers)"
        started = time.monotonic()
        rpc.request(b"<url/>")
        slowest = max(slowest, time.monotonic() - started)
        answers += 1
        time.sleep(0.05)
    return slowest, answers


def test_a_flood_of_arrivals_and_messages_leaves_the_socket_answering(home, start_server, start_client, tmp_path):
    arrivals = [{"type": "UserState", "fields": {"session": 1000 + i, "name": f"flood{i}", "channel_id": 0}}
                for i in range(ARRIVALS)]
    messages = [{"type": "TextMessage", "fields": {"channel_id": [0], "message": f"wave {i}"}}
                for i in range(MESSAGES - 1)]
    messages.append({"type": "TextMessage", "fields": {"channel_id": [0], "message": "flood over"}})
    server = start_server(after_sync=arrivals + messages)
    log_file = tmp_path / "log.txt"
    client = start_client(link(server), boxes="yes", DRENOT_TEST_LOG_FILE=str(log_file))
    process = client.instance.process

    rpc = RpcClient(home.socket_path)
    try:
        def arrived(text):
            return lambda: log_file.exists() and text in log_file.read_text(errors="replace")

        # The first arrival starts the flood; from then on every answer counts.
        poll_until(rpc, arrived("flood0 connected"), process, 60)
        slowest, answers = poll_until(rpc, arrived("flood over"), process, 240)
    finally:
        rpc.close()
    assert slowest < 1.0, f"an answer took {slowest:.2f} s"
    assert answers >= 3, "the flood was over before the socket could be asked during it"
    assert client.quit() == 0
