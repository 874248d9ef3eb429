"""The test server's OCB2-AES128 datagram cipher."""

import os

import pytest

from palvor_test_server.ocb2 import OCB2, CryptState, times_two

KEY = bytes(range(16))
NONCE = bytes(range(100, 116))


def pair():
    """A sender and a receiver keyed like the two ends of one direction."""
    return CryptState(KEY, NONCE, bytes(16)), CryptState(KEY, bytes(16), NONCE)


@pytest.mark.parametrize("length", [0, 1, 15, 16, 17, 31, 32, 33, 48, 100, 1020])
def test_round_trip(length):
    sender, receiver = pair()
    plain = os.urandom(length)
    datagram = sender.encrypt(plain)
    assert len(datagram) == length + 4
    assert receiver.decrypt(datagram) == plain


@pytest.mark.parametrize("position", [0, 1, 3, 4, 20, -1])
def test_any_changed_byte_is_refused(position):
    sender, receiver = pair()
    datagram = bytearray(sender.encrypt(os.urandom(40)))
    datagram[position] ^= 0x01
    assert receiver.decrypt(bytes(datagram)) is None
    assert receiver.good == 0


def test_wrong_key_is_refused():
    sender, _ = pair()
    stranger = CryptState(bytes(16), bytes(16), NONCE)
    assert stranger.decrypt(sender.encrypt(b"voice")) is None


@pytest.mark.parametrize("plain, flipped_byte", [
    (bytes(3) + b"\x07" + bytes(12) + b"\x01", None),  # 17 bytes: bytes 0-14 of the block not all zero
    (bytes(15) + b"\x07" + b"\x01", 0),               # 17 bytes: byte 15 does not count
    (bytes(32), 0),                                  # 32 bytes: the first block precedes the final part
    (b"\x05" * 16 + bytes(15) + b"\x09\x02", 16),    # 33 bytes: the second block precedes the final part
    (bytes(16), None),                               # a single block is the final part itself
])
def test_block_before_the_final_part_arrives_with_low_bit_inverted(plain, flipped_byte):
    sender, receiver = pair()
    expected = bytearray(plain)
    if flipped_byte is not None:
        expected[flipped_byte] ^= 0x01
    assert receiver.decrypt(sender.encrypt(plain)) == bytes(expected)


def test_mode_refuses_a_final_part_equal_to_its_offset():
    """A final block crafted to decrypt to its own offset is what the mode rejects."""
    ocb = OCB2(KEY)
    delta = times_two(ocb._aes(int.from_bytes(NONCE, "big")))
    pad = ocb._aes((8 * 16) ^ delta)
    forged = (delta ^ pad).to_bytes(16, "big")
    assert ocb.decrypt(forged, NONCE)[2] is False
    assert ocb.decrypt(bytes(16), NONCE)[2] is True


def test_encrypt_nonce_carries_upward():
    sender = CryptState(KEY, bytes([0xFF, 0xFF, 0x00]) + bytes(13), bytes(16))
    datagram = sender.encrypt(b"x")
    assert bytes(sender.encrypt_nonce[:3]) == bytes([0x00, 0x00, 0x01])
    assert datagram[0] == 0x00


def test_late_lost_replay_accounting():
    sender, receiver = pair()
    datagrams = [sender.encrypt(bytes([i])) for i in range(40)]
    assert receiver.decrypt(datagrams[0]) is not None
    assert receiver.decrypt(datagrams[35]) is not None       # 34 skipped
    assert receiver.lost == 34
    assert receiver.decrypt(datagrams[6]) is not None        # 29 behind the newest: late
    assert (receiver.late, receiver.lost) == (1, 33)
    assert receiver.decrypt(datagrams[5]) is None            # 30 behind: refused
    assert receiver.decrypt(datagrams[6]) is None            # replay
    assert receiver.decrypt(datagrams[35]) is None           # the newest again
    assert receiver.decrypt(datagrams[36]) == bytes([36])    # in order again
    assert (receiver.good, receiver.late, receiver.lost) == (4, 1, 33)


def test_byte_zero_wraps_into_byte_one():
    sender = CryptState(KEY, bytes([0xFE]) + bytes(15), bytes(16))
    receiver = CryptState(KEY, bytes(16), bytes([0xFE]) + bytes(15))
    assert receiver.decrypt(sender.encrypt(b"a")) == b"a"    # nonce ff 00
    assert receiver.decrypt(sender.encrypt(b"b")) == b"b"    # nonce 00 01: carried
    assert bytes(receiver.decrypt_nonce[:2]) == bytes([0x00, 0x01])
    assert receiver.lost == 0


def test_setting_a_short_key_changes_nothing():
    state = CryptState(KEY, NONCE, NONCE)
    assert not state.set_key(KEY, NONCE[:15], NONCE)
    assert state.key == KEY and bytes(state.encrypt_nonce) == NONCE
