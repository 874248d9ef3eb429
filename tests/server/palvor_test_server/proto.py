"""The generated message classes of the two schema files, compiled with protoc at run time.

The schema files are the project's own (src/proto); compiling them here keeps the server on exactly
the schema the client is built from.
"""

import atexit
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# Control message types: a message's type number is its position in the schema.
TCP_MESSAGE_TYPES = [
    "Version", "UDPTunnel", "Authenticate", "Ping", "Reject", "ServerSync", "ChannelRemove",
    "ChannelState", "UserRemove", "UserState", "BanList", "TextMessage", "PermissionDenied", "ACL",
    "QueryUsers", "CryptSetup", "ContextActionModify", "ContextAction", "UserList", "VoiceTarget",
    "PermissionQuery", "CodecVersion", "UserStats", "RequestBlob", "ServerConfig", "SuggestConfig",
    "PluginDataTransmission",
]
TYPE_NUMBERS = {name: number for number, name in enumerate(TCP_MESSAGE_TYPES)}

_loaded = {}


def default_proto_dir():
    source = os.environ.get("DRENOT_SOURCE_DIR")
    if source:
        return Path(source) / "src" / "proto"
    return Path(__file__).resolve().parents[3] / "src" / "proto"


def _import(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class Schema:
    """The control messages (`control`, module of Palvor.proto) and the datagram messages (`udp`)."""

    def __init__(self, control, udp):
        self.control = control
        self.udp = udp
        names = [d.name for d in control.DESCRIPTOR.message_types_by_name.values()]
        if names != TCP_MESSAGE_TYPES:
            raise RuntimeError("Palvor.proto does not list the control messages in type order: %s" % names)

    def message_class(self, type_number):
        if 0 <= type_number < len(TCP_MESSAGE_TYPES):
            return getattr(self.control, TCP_MESSAGE_TYPES[type_number])
        return None

    def new(self, name, **fields):
        message = getattr(self.control, name)()
        for key, value in fields.items():
            field = getattr(message, key)
            if hasattr(field, "extend"):
                field.extend(value)
            else:
                setattr(message, key, value)
        return message


def load(proto_dir=None):
    """Compiles the schema files of `proto_dir` once per process and returns the Schema."""
    proto_dir = Path(proto_dir) if proto_dir else default_proto_dir()
    key = str(proto_dir.resolve())
    if key in _loaded:
        return _loaded[key]
    if _loaded:
        # The generated modules register in protobuf's process-wide pool; a second schema of the
        # same package would clash with the first.
        raise RuntimeError("a schema from another folder is already loaded")
    for name in ("Palvor.proto", "PalvorUDP.proto"):
        if not (proto_dir / name).is_file():
            raise FileNotFoundError("schema file missing: %s" % (proto_dir / name))
    out_dir = tempfile.mkdtemp(prefix="palvor-test-proto-")
    atexit.register(shutil.rmtree, out_dir, True)
    protoc = shutil.which("protoc") or "/usr/bin/protoc"
    subprocess.run([protoc, "-I", str(proto_dir), "--python_out", out_dir, "Palvor.proto", "PalvorUDP.proto"],
                   check=True, capture_output=True, timeout=60)
    # The generated modules import nothing from each other, so they load under their own names.
    control = _import(os.path.join(out_dir, "Palvor_pb2.py"), "palvor_test_server_Palvor_pb2")
    udp = _import(os.path.join(out_dir, "PalvorUDP_pb2.py"), "palvor_test_server_PalvorUDP_pb2")
    sys.modules.setdefault(control.__name__, control)
    sys.modules.setdefault(udp.__name__, udp)
    schema = Schema(control, udp)
    _loaded[key] = schema
    return schema


def to_dict(message):
    """The fields present in `message` by their schema names; bytes as lower-case hex, enumeration
    values by name, 64-bit integers as plain numbers (unlike protobuf's JSON form)."""
    result = {}
    for field, value in message.ListFields():
        if field.label == field.LABEL_REPEATED:
            result[field.name] = [_value_to_plain(field, item) for item in value]
        else:
            result[field.name] = _value_to_plain(field, value)
    return result


def _value_to_plain(field, value):
    if field.type == field.TYPE_MESSAGE:
        return to_dict(value)
    if field.type == field.TYPE_BYTES:
        return bytes(value).hex()
    if field.type == field.TYPE_ENUM:
        enum_value = field.enum_type.values_by_number.get(value)
        return enum_value.name if enum_value else value
    return value


def from_dict(message_class, values):
    """The inverse of `to_dict`: bytes fields take hex text, enumerations a name or a number."""
    message = message_class()
    fill(message, values)
    return message


def fill(message, values):
    fields = message.DESCRIPTOR.fields_by_name
    for name, value in values.items():
        if name not in fields:
            raise ValueError("%s has no field %r" % (message.DESCRIPTOR.name, name))
        field = fields[name]
        if field.label == field.LABEL_REPEATED:
            container = getattr(message, name)
            for item in value:
                if field.type == field.TYPE_MESSAGE:
                    fill(container.add(), item)
                else:
                    container.append(_plain_to_value(field, item))
        elif field.type == field.TYPE_MESSAGE:
            fill(getattr(message, name), value)
        else:
            setattr(message, name, _plain_to_value(field, value))


def _plain_to_value(field, value):
    if field.type == field.TYPE_BYTES:
        return bytes.fromhex(value) if isinstance(value, str) else bytes(value)
    if field.type == field.TYPE_ENUM and isinstance(value, str):
        return field.enum_type.values_by_name[value].number
    return value
