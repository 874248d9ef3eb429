"""How the program answers refusals and lost connections: prompts, retries and the reconnect timer."""

import pytest

from conftest import link
from test_session import wait_for_authentications


# (server settings, link user, link password, prompt answers) -> (user, password) of each Authenticate
REFUSALS = [
    pytest.param({}, "%20bad", None, "good", [(" bad", ""), ("good", "")], id="invalid name, renamed"),
    pytest.param({"registered": [{"name": "reg", "user_id": 3, "password": "pw"}]}, "reg", "nope", "pw",
                 [("reg", "nope"), ("reg", "pw")], id="wrong user password, retyped"),
    pytest.param({}, "Bora", None, "Bora2", [("Bora", ""), ("Bora2", "")], id="name in use, renamed"),
]


@pytest.mark.parametrize("settings, user, password, answer, attempts", REFUSALS)
def test_a_refusal_with_a_prompt_retries_at_once_with_the_answer(
        home, start_server, start_client, settings, user, password, answer, attempts):
    server = start_server(**settings)
    client = start_client(link(server, user=user, password=password), boxes="yes", answers=answer)
    rejected = client.wait_for_log("Server connection rejected")
    client.wait_for_log("Reconnecting.", after=rejected)
    client.wait_for_log("Connected.", after=rejected)
    seen = [(a.get("username"), a.get("password", "")) for a in wait_for_authentications(server, len(attempts))]
    assert seen == attempts
    client.quit()


def test_a_full_server_is_retried_after_the_scaled_delay(home, start_server, start_client):
    # Two users are on the server already; a limit of two leaves no room.
    server = start_server(max_users=2)
    client = start_client(link(server), boxes="yes", DRENOT_TEST_TIME_SCALE="0.05")
    rejected = client.wait_for_log("Server connection rejected: Server is full")
    # No prompt: the 10 s timer (0.5 s at this scale) tries again with the same details.
    client.wait_for_log("Reconnecting.", after=rejected, timeout=10)
    attempts = wait_for_authentications(server, 2)
    assert [a["username"] for a in attempts[:2]] == ["alice", "alice"]
    assert "ModalDialog: scripted answer" not in "\n".join(client.home.console_lines())
    client.quit()


def test_a_connection_the_server_drops_is_reconnected(home, start_server, start_client):
    server = start_server(after_sync=[{"action": "sleep", "seconds": 0.5}, {"action": "disconnect"}])
    client = start_client(link(server), boxes="yes", DRENOT_TEST_TIME_SCALE="0.05")
    connected = client.wait_for_log("Connected.")
    failed = client.wait_for_log("Server connection failed: ", after=connected)
    client.wait_for_log("Reconnecting.", after=failed, timeout=10)
    client.wait_for_log("Connected.", after=failed)
    client.quit()


def test_a_name_that_does_not_resolve_is_reported_and_retried(home, start_client):
    client = start_client("palvor://alice@no-such-host.invalid:64738/", DRENOT_TEST_TIME_SCALE="0.05")
    failed = client.wait_for_log("Server connection failed", timeout=30)
    client.wait_for_log("Reconnecting.", after=failed, timeout=10)
    client.quit()


def test_a_frame_over_the_size_limit_ends_the_connection_with_its_reason(home, start_server, start_client):
    # A TextMessage header announcing 8 MiB, one byte more than a frame may carry.
    server = start_server(after_sync=[{"frame_hex": "000b00800000"}])
    client = start_client(link(server), boxes="yes")
    connected = client.wait_for_log("Connected.")
    failed = client.wait_for_log("Server connection failed: ", after=connected)
    line = client.log_lines()[failed]
    assert "larger than 8388607 bytes" in line, line
    assert "Disconnected from server." not in client.log_lines()[connected:]
    client.quit()
