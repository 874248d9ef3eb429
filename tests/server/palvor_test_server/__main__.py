"""Command line: start the test server on loopback and write where it listens to an info file.

    /usr/bin/python3 -m palvor_test_server --host 127.0.0.1 --port 0 --info-file F \
        [--password P] [--drop-udp] [--script S] [--record R] [--lifetime SECONDS]

The info file is JSON: host, port, the SHA-1 of the certificate (the client's pin, lower-case hex),
the SHA-1 of the public key, the certificate's PEM file and the server's process id. It is written
in one step, so a reader never sees half of it, and removed when the server ends: on SIGTERM,
SIGINT or when its lifetime is over.
"""

import argparse
import asyncio
import json
import os
import signal
import sys
import tempfile

from .config import ServerConfig
from .server import PalvorTestServer, require_loopback


def _write_info(path, info):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(prefix=".palvor-test-server-", dir=folder)
    with os.fdopen(fd, "w", encoding="utf-8") as handle:
        json.dump(info, handle, indent=1)
        handle.write("\n")
    os.replace(temporary, path)


async def _serve(config, arguments):
    if arguments.info_file and os.path.exists(arguments.info_file):
        os.remove(arguments.info_file)  # a stale file would describe a server that is gone
    server = PalvorTestServer(config)
    await server.start()
    info = {"host": server.host, "port": server.port, "certificate_sha1": server.certificate.sha1,
            "public_key_sha1": server.certificate.public_key_sha1,
            "certificate": server.certificate.cert_path, "pid": os.getpid()}
    if arguments.info_file:
        _write_info(arguments.info_file, info)
    print("palvor test server listening on %s port %d, certificate SHA-1 %s"
          % (server.host, server.port, server.certificate.sha1), flush=True)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for number in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(number, stop.set)
    try:
        if arguments.lifetime > 0:
            await asyncio.wait_for(stop.wait(), arguments.lifetime)
        else:
            await stop.wait()
    except asyncio.TimeoutError:
        pass
    finally:
        await server.close()
        if arguments.info_file and os.path.exists(arguments.info_file):
            os.remove(arguments.info_file)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="palvor_test_server", description=__doc__.split("\n\n")[0])
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to listen on")
    parser.add_argument("--port", type=int, default=0, help="TCP and UDP port, 0 for a free one")
    parser.add_argument("--info-file", help="JSON file receiving host, port and certificate digests")
    parser.add_argument("--password", help="server password")
    parser.add_argument("--drop-udp", action="store_true", help="drop every datagram, send none")
    parser.add_argument("--script", help="JSON script (see palvor_test_server.config)")
    parser.add_argument("--record", help="JSON-lines file receiving everything the clients sent")
    parser.add_argument("--lifetime", type=float, default=3600.0,
                        help="seconds until the server ends by itself (0: until stopped)")
    parser.add_argument("--proto-dir", help="folder with Palvor.proto and PalvorUDP.proto")
    arguments = parser.parse_args(argv)
    try:
        require_loopback(arguments.host)
        overrides = dict(host=arguments.host, port=arguments.port, password=arguments.password,
                         record_path=arguments.record, proto_dir=arguments.proto_dir)
        if arguments.drop_udp:
            overrides["drop_udp"] = True
        if arguments.script:
            config = ServerConfig.from_script(arguments.script, **overrides)
        else:
            config = ServerConfig.from_dict({}, **overrides)
    except (ValueError, OSError) as error:
        parser.error(str(error))
    asyncio.run(_serve(config, arguments))
    return 0


if __name__ == "__main__":
    sys.exit(main())
