"""The built-in server of a Drenot build, turned on by the development hook and pointed at the
scripted test server: first connection, refusals in plain words, identity and certificate."""

import pytest

from conftest import Client, pinned_digests
from test_session import wait_for_authentications

# "drenot-1" as the built-in password's 20 hexadecimal digits, zero-padded to 10 bytes.
PASSWORD = "drenot-1"
PASSWORD_HEX = PASSWORD.encode().hex().ljust(20, "0")

RETRY_BY_HAND = "Click \"Connect\" to try again."
RETRY_BY_ITSELF = "Drenot will try again by itself in a few seconds."
UNREACHABLE = "Could not reach the Drenot server, or the connection was lost. Please check your internet connection."


def settings(username="Ayşe", **network):
    document = {"settings_version": 1, "ui": {"language": "en"},
                "misc": {"audio_wizard_has_been_shown": True}}
    if username is not None:
        document["last_connection"] = {"username": username}
    if network:
        document["network"] = network
    return document


@pytest.fixture
def start_drenot(home, start_server, start):
    """Starts the server, then the program without a link, with the hook naming that server."""

    def start_both(server_settings=None, username="Ayşe", boxes="yes", answers=None, network=None, audio=None,
                   **env):
        server = start_server(**(server_settings or {}))
        document = settings(username, **(network or {}))
        if audio:
            document["audio"] = audio
        home.write_settings(document)
        if answers is not None:
            env["DRENOT_TEST_INPUT"] = answers
        instance = start(DRENOT_TEST_LOG_MIRROR="1", DRENOT_TEST_MESSAGEBOX=boxes,
                         DRENOT_TEST_DEFAULT_SERVER=f"{server.host}:{server.port}",
                         DRENOT_TEST_DEFAULT_SERVER_PASSWORD=PASSWORD_HEX, **env)
        return server, Client(instance.home, instance)

    return start_both


def backups(home):
    return sorted(home.root.rglob("PalvorAutomaticCertificateBackup*.p12"))


def test_a_first_start_asks_for_the_name_then_connects_asking_about_the_certificate(home, start_drenot):
    server, client = start_drenot(username=None, answers="  Ayşe_<1=(x)  ")
    client.wait_for_log("Connected.")
    # The welcome dialog's name, trimmed, with the built-in password decoded up to its first zero.
    assert [(a["username"], a.get("password")) for a in wait_for_authentications(server, 1)] == [("Ayşe_<1=(x)", PASSWORD)]
    boxes = home.message_boxes()
    assert len(boxes) == 1 and "failed verification" in boxes[0]["text"]
    assert pinned_digests(home) == {("127.0.0.1", server.port): server.certificate.sha1}
    assert len(backups(home)) == 1
    client.quit()
    assert home.settings()["last_connection"]["username"] == "Ayşe_<1=(x)"


def test_a_cancelled_welcome_dialog_does_not_connect(home, start_drenot):
    server, client = start_drenot(username=None, answers="<cancel>")
    client.instance.wait_for_console("WelcomeDialog: scripted answer (first-run mode)")
    assert "Connecting to server" not in "\n".join(client.log_lines())
    client.quit()
    assert wait_for_authentications(server, 1, timeout=0.5) == []


def test_an_identity_backup_already_there_is_kept(home, start_drenot, tmp_path):
    # A first run writes the backup; a run without identity in its settings restores it unchanged.
    server, client = start_drenot()
    client.wait_for_log("Connected.")
    client.quit()
    [backup] = backups(home)
    before = backup.read_bytes()
    document = home.settings()
    document.pop("certificate", None)
    home.write_settings(document)
    server, client = start_drenot()
    client.wait_for_log("Connected.")
    client.quit()
    assert backups(home) == [backup] and backup.read_bytes() == before


# (server settings, stored name, scripted answers) -> (log texts in order, authentications seen)
REFUSALS = [
    pytest.param({"min_client_version": "9.0.0"}, "Ayşe", None,
                 ["This version of Drenot does not work with the server. Please install the latest version."],
                 [("Ayşe", PASSWORD)], id="wrong version"),
    pytest.param({}, "x" * 200, "Ayşe", [], [("x" * 200, PASSWORD), ("Ayşe", PASSWORD)], id="invalid name, renamed"),
    pytest.param({"registered": [{"name": "Ayşe", "user_id": 3, "password": "secret"}]}, "Ayşe", "Zeynep", [],
                 [("Ayşe", PASSWORD), ("Zeynep", PASSWORD)], id="name of a registered user, renamed"),
    pytest.param({"password": "typed-1"}, "Ayşe", "typed-1", [],
                 [("Ayşe", PASSWORD), ("Ayşe", "typed-1")], id="wrong server password, typed"),
    pytest.param({"password": "typed-1"}, "Ayşe", "<cancel>", [RETRY_BY_HAND], [("Ayşe", PASSWORD)],
                 id="wrong server password, cancelled"),
    pytest.param({"password": "typed-1"}, "Ayşe", "", [RETRY_BY_HAND], [("Ayşe", PASSWORD)],
                 id="wrong server password, empty"),
    pytest.param({}, "Bora", "<cancel>", [RETRY_BY_HAND], [("Bora", PASSWORD)], id="name in use, cancelled"),
    pytest.param({"reject": {"type": "NoCertificate", "reason": "No certificate"}}, "Ayşe", None,
                 ["The server did not accept the connection. Please let the server owner know."],
                 [("Ayşe", PASSWORD)], id="no certificate"),
]


@pytest.mark.parametrize("server_settings, username, answers, texts, attempts", REFUSALS)
def test_a_refusal_is_answered_in_plain_words(home, start_drenot, server_settings, username, answers, texts,
                                              attempts):
    server, client = start_drenot(server_settings, username=username, answers=answers)
    rejected = client.wait_for_log("Server connection rejected")
    position = rejected
    for text in texts:
        position = client.wait_for_log(text, after=position)
    if len(attempts) > 1:
        client.wait_for_log("Connected.", after=rejected)
    seen = [(a.get("username"), a.get("password", "")) for a in wait_for_authentications(server, len(attempts))]
    assert seen == attempts
    if texts and texts[0] != RETRY_BY_HAND:
        # Version and certificate problems are also shown in a box, after the certificate question.
        assert texts[0] in [box["text"] for box in home.message_boxes()]
    if len(attempts) == 1:
        # No automatic retry after these answers.
        assert "Reconnecting." not in "\n".join(client.log_lines()[rejected:])
    client.quit()


def test_a_name_refusal_shows_the_server_complaint_in_the_welcome_dialog(home, start_drenot):
    server, client = start_drenot({}, username="Bora", answers="Bora2")
    client.wait_for_log("Connected.")
    assert [a["username"] for a in wait_for_authentications(server, 2)] == ["Bora", "Bora2"]
    assert "WelcomeDialog: scripted answer (change-name mode)" in "\n".join(home.console_lines())
    client.quit()


@pytest.mark.parametrize("reconnect, hint", [(True, RETRY_BY_ITSELF), (False, RETRY_BY_HAND)])
def test_a_full_server_logs_the_hint_for_the_reconnect_setting(home, start_drenot, reconnect, hint):
    server, client = start_drenot({"max_users": 2}, network={"reconnect_automatically": reconnect},
                                  DRENOT_TEST_TIME_SCALE="0.05")
    rejected = client.wait_for_log("Server connection rejected: Server is full")
    full = client.wait_for_log("The server is full right now.", after=rejected)
    client.wait_for_log(hint, after=full)
    client.quit()


def test_a_dropped_connection_is_reported_as_unreachable(home, start_drenot):
    server, client = start_drenot({"after_sync": [{"action": "sleep", "seconds": 0.3}, {"action": "disconnect"}]},
                                  DRENOT_TEST_TIME_SCALE="0.05")
    connected = client.wait_for_log("Connected.")
    failed = client.wait_for_log("Server connection failed: ", after=connected)
    unreachable = client.wait_for_log(UNREACHABLE, after=failed)
    client.wait_for_log(RETRY_BY_ITSELF, after=unreachable)
    client.wait_for_log("Reconnecting.", after=unreachable, timeout=10)
    client.quit()



def test_push_to_talk_without_a_key_asks_for_one_before_connecting(home, start_drenot):
    # The name alone cannot confirm the dialog while push-to-talk has no key: no connection.
    server, client = start_drenot(username="Ayşe", answers="Ayşe", audio={"transmit_mode": "PTT"})
    client.instance.wait_for_console("WelcomeDialog: scripted answer (first-run mode)")
    assert "Connecting to server" not in "\n".join(client.log_lines())
    client.quit()
