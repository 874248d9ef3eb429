"""With a database file that cannot be used or written, an accepted server certificate is kept for
the run: the program asks once, connects, and says once where the file is that cannot be used."""

import os
import shutil
import sqlite3
import subprocess
import time

import pytest

from conftest import link

CERTIFICATE_QUESTION = "Do you wish to accept this certificate anyway?"


def random_bytes(path):
    path.write_bytes(os.urandom(16384))


def text_file(path):
    path.write_text("these are not the rows\n" * 400)


def malformed(path):
    with sqlite3.connect(str(path)) as connection:
        connection.execute("CREATE TABLE cert (id INTEGER PRIMARY KEY AUTOINCREMENT, hostname TEXT, port INTEGER, "
                           "digest TEXT)")
        connection.executemany("INSERT INTO cert (hostname, port, digest) VALUES (?, ?, ?)",
                               [(f"host{i}", i, "a" * 40) for i in range(400)])
    # The first page (the schema) stays readable, the tables do not.
    size = path.stat().st_size
    with open(path, "r+b") as damaged:
        damaged.seek(4096)
        damaged.write(b"\x5a" * (size - 4096))


def other_shape(path):
    with sqlite3.connect(str(path)) as connection:
        connection.execute("CREATE TABLE cert (id INTEGER PRIMARY KEY, host TEXT, fingerprint BLOB)")


def read_only(path):
    with sqlite3.connect(str(path)) as connection:
        connection.execute("CREATE TABLE marker (x)")
    path.chmod(0o400)
    if os.access(path, os.W_OK):
        # The superuser writes any file that is not immutable.
        if shutil.which("chattr") is None or subprocess.run(["chattr", "+i", str(path)]).returncode != 0:
            pytest.skip("no way to make a file read-only for this user")


# (how the file is made, the scripted answers: the read-only file's own box comes first)
FILES = [
    pytest.param(random_bytes, "yes", id="random bytes"),
    pytest.param(text_file, "yes", id="text file"),
    pytest.param(malformed, "yes", id="malformed"),
    pytest.param(other_shape, "yes", id="cert table of another shape"),
    pytest.param(read_only, "ok;yes", id="read-only"),
]


@pytest.mark.parametrize("make, answers", FILES)
def test_an_accepted_certificate_is_kept_for_the_run(home, start_server, start_client, make, answers):
    database = home.data_dir / "palvor.sqlite"
    database.parent.mkdir(parents=True, exist_ok=True)
    make(database)
    try:
        server = start_server()
        client = start_client(link(server), boxes=answers, DRENOT_TEST_DIALOGS="reject")
        connected = client.wait_for_log("Connected.", timeout=20)
        # Long enough for the reconnects the unremembered certificate used to cause.
        time.sleep(3)
        questions = [b for b in home.message_boxes() if CERTIFICATE_QUESTION in b["text"]]
        assert len(questions) == 1
        assert questions[0]["answer"] == "yes"
        # The refused handshake and the one after the answer; no further reconnects.
        assert len(server.records(event="connected")) <= 2
        assert not any("Server connection failed" in line for line in client.log_lines()[connected:])

        # Said once, with the file's path: the read-only file by its box, any other in the log.
        reports = [line for line in client.log_lines() if "cannot store changes" in line]
        read_only_boxes = [b for b in home.message_boxes() if "is read-only" in b["text"]]
        if make is read_only:
            assert reports == []
            assert len(read_only_boxes) == 1 and str(database) in read_only_boxes[0]["text"]
        else:
            assert len(reports) == 1 and str(database) in reports[0]
            assert read_only_boxes == []
        assert client.quit() == 0
    finally:
        if make is read_only:
            subprocess.run(["chattr", "-i", str(database)], stderr=subprocess.DEVNULL)
