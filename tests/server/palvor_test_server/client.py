"""A minimal client of the protocol, enough to drive and check the test server from Python."""

import hashlib
import socket
import ssl
import struct

from . import proto
from .ocb2 import CryptState
from .udp import PROTOBUF_FROM_VERSION, UdpCodec


class ProtocolClient:
    def __init__(self, host, port, schema, timeout=5.0):
        self.schema = schema
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        # The server's certificate is self-signed; callers compare `certificate_sha1` instead.
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        raw = socket.create_connection((host, port), timeout=timeout)
        self.tls = context.wrap_socket(raw)
        self.tls.settimeout(timeout)
        self.certificate_sha1 = hashlib.sha1(self.tls.getpeercert(binary_form=True)).hexdigest()
        family = socket.AF_INET6 if ":" in host else socket.AF_INET
        self.udp = socket.socket(family, socket.SOCK_DGRAM)
        self.udp.bind((host, 0))
        self.udp.settimeout(timeout)
        self.server_address = (host, port)
        self.crypt = None
        self.session = None
        self.server_version = 0
        self.codec = None
        self._buffer = b""

    def close(self):
        for sock in (self.tls, self.udp):
            try:
                sock.close()
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- control channel --------------------------------------------------------------------------

    def send(self, name, **fields):
        self.send_message(self.schema.new(name, **fields))

    def send_message(self, message):
        payload = message.SerializeToString()
        self.send_raw(struct.pack(">HI", proto.TYPE_NUMBERS[message.DESCRIPTOR.name], len(payload)) + payload)

    def send_raw(self, data):
        self.tls.sendall(data)

    def _read_exactly(self, count):
        while len(self._buffer) < count:
            chunk = self.tls.recv(65536)
            if not chunk:
                raise EOFError("server closed the connection")
            self._buffer += chunk
        data, self._buffer = self._buffer[:count], self._buffer[count:]
        return data

    def read(self):
        """The next control message as (name, message); UDPTunnel payloads come as raw bytes."""
        header = self._read_exactly(6)
        length = struct.unpack(">I", header[2:])[0]
        payload = self._read_exactly(length)
        type_number = header[1]
        if type_number == proto.TYPE_NUMBERS["UDPTunnel"]:
            return "UDPTunnel", payload
        message = self.schema.message_class(type_number)()
        message.ParseFromString(payload)
        self._observe(message)
        return message.DESCRIPTOR.name, message

    def read_until(self, *names):
        """Messages up to and including the first one named in `names`."""
        received = []
        while True:
            name, message = self.read()
            received.append((name, message))
            if name in names:
                return received

    def _observe(self, message):
        name = message.DESCRIPTOR.name
        if name == "Version":
            self.server_version = message.version_v2
        elif name == "CryptSetup" and message.HasField("key"):
            self.crypt = CryptState(message.key, message.client_nonce, message.server_nonce)
        elif name == "ServerSync":
            self.session = message.session

    def login(self, username, password=None, tokens=(), version=(1, 5, 3)):
        """Sends Version and Authenticate; returns the messages up to ServerSync or Reject."""
        major, minor, patch = version
        self.send("Version", version_v1=(major << 16) | (minor << 8) | patch,
                  version_v2=(major << 48) | (minor << 32) | (patch << 16), release="%d.%d.%d" % version)
        fields = {"username": username, "tokens": list(tokens), "opus": True}
        if password is not None:
            fields["password"] = password
        self.send("Authenticate", **fields)
        received = self.read_until("ServerSync", "Reject")
        client_version = (major << 48) | (minor << 32) | (patch << 16)
        self.codec = UdpCodec(self.schema.udp, min(client_version, self.server_version) >= PROTOBUF_FROM_VERSION)
        return received

    # -- voice datagrams --------------------------------------------------------------------------

    def send_datagram(self, plain):
        self.udp.sendto(self.crypt.encrypt(plain), self.server_address)

    def receive_datagram(self):
        """The decrypted plaintext of the next datagram (None when it does not decrypt)."""
        data, _ = self.udp.recvfrom(2048)
        return self.crypt.decrypt(data)
