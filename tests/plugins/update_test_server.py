"""Loopback HTTPS server for the plugin updater tests.

Usage: update_test_server.py STATE_DIR NAME...

Creates a test certificate authority (STATE_DIR/ca.pem) and a server certificate for the given DNS
names, listens on 127.0.0.1 and prints "PORT <n>" once it is ready. Each GET is answered from
STATE_DIR/routes.json, read afresh every time: an object keyed by the request path whose values are
objects with "status" (default 200), "location" (a Location header) and "file" (a file whose bytes
are the body; empty body without it). Unknown paths get 404. Every request path is printed as one
line "GET <path>".
"""

import http.server
import json
import os
import ssl
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from web_test_server import write_certificates  # noqa: E402


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state_dir = "."

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        sys.stdout.write("GET %s\n" % self.path)
        sys.stdout.flush()
        try:
            with open(os.path.join(self.state_dir, "routes.json"), encoding="utf-8") as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        route = routes.get(self.path, {"status": 404})
        payload = b""
        if route.get("file"):
            with open(route["file"], "rb") as f:
                payload = f.read()
        self.send_response_only(route.get("status", 200))
        if route.get("location"):
            self.send_header("Location", route["location"])
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)
        self.wfile.flush()


def main():
    state_dir = sys.argv[1]
    server_pem = write_certificates(state_dir, sys.argv[2:])
    Handler.state_dir = state_dir
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(server_pem)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
