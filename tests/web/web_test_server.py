"""Loopback HTTPS server for the web-service tests.

Usage: web_test_server.py STATE_DIR NAME...

Creates a test certificate authority (STATE_DIR/ca.pem) and a server certificate for the given DNS
names (wildcards allowed), listens on 127.0.0.1 and prints "PORT <n>" once it is ready.

Each request is answered from STATE_DIR/routes.json, read afresh every time: an object keyed by the
request's Host header ("*" for every other host) whose values are objects with
  "status" (default 200), "headers" (list of [name, value], sent exactly as given, values as UTF-8),
  "body" (text, default empty), "repeat" (the body is sent this many times, default 1) and "drop"
  (true: close the connection without an answer).
Before answering, every request is printed as one JSON line: method, path, host, headers, body.
"""

import base64
import datetime
import http.server
import json
import os
import ssl
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID, ExtendedKeyUsageOID


def write_certificates(state_dir, names):
    now = datetime.datetime.now(datetime.timezone.utc)
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca_name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Web Test CA")])
    ca_cert = (
        x509.CertificateBuilder()
        .subject_name(ca_name)
        .issuer_name(ca_name)
        .public_key(ca_key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(days=1))
        .not_valid_after(now + datetime.timedelta(days=2))
        .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
        .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False), critical=True)
        .sign(ca_key, hashes.SHA256())
    )
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (
        x509.CertificateBuilder()
        .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, names[0])]))
        .issuer_name(ca_name)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(days=1))
        .not_valid_after(now + datetime.timedelta(days=2))
        .add_extension(x509.SubjectAlternativeName([x509.DNSName(n) for n in names]), critical=False)
        .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
        .sign(ca_key, hashes.SHA256())
    )
    with open(os.path.join(state_dir, "ca.pem"), "wb") as f:
        f.write(ca_cert.public_bytes(serialization.Encoding.PEM))
    server_pem = os.path.join(state_dir, "server.pem")
    with open(server_pem, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
        f.write(
            key.private_bytes(
                serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()
            )
        )
    return server_pem


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state_dir = "."

    def log_message(self, format, *args):
        pass

    def _route(self, host):
        try:
            with open(os.path.join(self.state_dir, "routes.json"), encoding="utf-8") as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        return routes.get(host, routes.get("*", {"status": 404}))

    def _handle(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length else b""
        host = self.headers.get("Host", "")
        record = {
            "method": self.command,
            "path": self.path,
            "host": host,
            "headers": {k: v for k, v in self.headers.items()},
            "body": base64.b64encode(body).decode("ascii"),
        }
        sys.stdout.write(json.dumps(record) + "\n")
        sys.stdout.flush()

        route = self._route(host)
        if route.get("drop"):
            self.close_connection = True
            try:
                self.connection.close()
            except OSError:
                pass
            return
        payload = route.get("body", "").encode("utf-8") * max(1, int(route.get("repeat", 1)))
        self.send_response_only(route.get("status", 200))
        for name, value in route.get("headers", []):
            # Header lines go out as Latin-1; this sends the value's UTF-8 bytes unchanged.
            self.send_header(name, value.encode("utf-8").decode("latin-1"))
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        try:
            self.wfile.write(payload)
        except OSError:
            # The client refused a large body and closed the connection.
            self.close_connection = True
        self.wfile.flush()

    do_GET = _handle
    do_POST = _handle


def main():
    state_dir = sys.argv[1]
    names = sys.argv[2:]
    server_pem = write_certificates(state_dir, names)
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
