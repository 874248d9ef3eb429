"""A client identity as the program keeps it: a password-less PKCS#12 of a self-signed certificate."""

import base64
import datetime

from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.hazmat.primitives.serialization import Encoding, NoEncryption, pkcs12
from cryptography.x509.oid import NameOID


def make_identity(common_name="Test User") -> bytes:
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])
    now = datetime.datetime.now(datetime.timezone.utc)
    certificate = (
        x509.CertificateBuilder()
        .subject_name(name)
        .issuer_name(name)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(minutes=5))
        .not_valid_after(now + datetime.timedelta(days=365))
        .sign(key, hashes.SHA256())
    )
    return pkcs12.serialize_key_and_certificates(None, key, certificate, None, NoEncryption())


def identity_setting(identity: bytes) -> str:
    """The identity as the settings file's "certificate" member holds it."""
    return base64.b64encode(identity).decode()


def certificate_der(identity: bytes) -> bytes:
    _, certificate, _ = pkcs12.load_key_and_certificates(identity, None)
    return certificate.public_bytes(Encoding.DER)
