"""OCB2 over AES-128 for voice datagrams, and the per-connection datagram cipher built on it.

The datagram cipher prefixes every ciphertext with a 4-byte header: byte 0 of the nonce used and
the first three bytes of the 16-byte OCB2 tag. The receiver rebuilds the full 128-bit nonce from
that one byte, accepts slightly late datagrams, refuses replays and keeps good/late/lost counters,
the same way both ends of a connection do.
"""

import os
import time

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

BLOCK_SIZE = 16
HEADER_SIZE = 4
_MASK128 = (1 << 128) - 1
_ZERO15 = bytes(15)
# Bit 0 of byte 0 when a block is read as a big-endian 128-bit number.
_FLIP_BIT = 1 << 120


def _int(block):
    return int.from_bytes(block, "big")


def _bytes(value):
    return value.to_bytes(BLOCK_SIZE, "big")


def times_two(value):
    """Doubling in GF(2^128) of a 128-bit value read big-endian."""
    carry = value >> 127
    value = (value << 1) & _MASK128
    return value ^ 0x87 if carry else value


def times_three(value):
    return value ^ times_two(value)


def _length_block(remaining):
    return 8 * remaining


class OCB2:
    """The OCB2 mode with AES-128 as block cipher (one ECB block operation at a time)."""

    def __init__(self, key):
        if len(key) != BLOCK_SIZE:
            raise ValueError("OCB2-AES128 needs a 16-byte key")
        cipher = Cipher(algorithms.AES(bytes(key)), modes.ECB())
        self._encryptor = cipher.encryptor()
        self._decryptor = cipher.decryptor()

    def _aes(self, value):
        return _int(self._encryptor.update(_bytes(value)))

    def _aes_inverse(self, value):
        return _int(self._decryptor.update(_bytes(value)))

    def encrypt(self, plain, nonce):
        """Returns (ciphertext, 16-byte tag). A block just before the final part whose bytes 0-14
        are zero is encrypted with the low bit of its first byte inverted, so the receiver gets the
        altered block (the mode's guard against a forged final length)."""
        plain = bytes(plain)
        delta = self._aes(_int(nonce))
        checksum = 0
        out = bytearray()
        pos = 0
        remaining = len(plain)
        while remaining > BLOCK_SIZE:
            block = plain[pos:pos + BLOCK_SIZE]
            flip = remaining - BLOCK_SIZE <= BLOCK_SIZE and block[:15] == _ZERO15
            block_value = _int(block)
            delta = times_two(delta)
            tweaked = delta ^ block_value
            if flip:
                tweaked ^= _FLIP_BIT
            out += _bytes(self._aes(tweaked) ^ delta)
            checksum ^= block_value
            if flip:
                checksum ^= _FLIP_BIT
            remaining -= BLOCK_SIZE
            pos += BLOCK_SIZE
        delta = times_two(delta)
        pad = _bytes(self._aes(_length_block(remaining) ^ delta))
        last = plain[pos:] + pad[remaining:]
        checksum ^= _int(last)
        out += bytes(a ^ b for a, b in zip(last[:remaining], pad[:remaining]))
        delta = times_three(delta)
        tag = _bytes(self._aes(delta ^ checksum))
        return bytes(out), tag

    def decrypt(self, data, nonce):
        """Returns (plaintext, 16-byte tag, ok). ok is False when the final part is the forged
        kind the mode rejects; the tag still has to be compared by the caller."""
        data = bytes(data)
        delta = self._aes(_int(nonce))
        checksum = 0
        out = bytearray()
        pos = 0
        remaining = len(data)
        while remaining > BLOCK_SIZE:
            delta = times_two(delta)
            block_value = self._aes_inverse(delta ^ _int(data[pos:pos + BLOCK_SIZE])) ^ delta
            out += _bytes(block_value)
            checksum ^= block_value
            remaining -= BLOCK_SIZE
            pos += BLOCK_SIZE
        delta = times_two(delta)
        pad = _bytes(self._aes(_length_block(remaining) ^ delta))
        last = bytes(a ^ b for a, b in zip(data[pos:] + bytes(BLOCK_SIZE - remaining), pad))
        checksum ^= _int(last)
        out += last[:remaining]
        ok = last[:15] != _bytes(delta)[:15]
        delta = times_three(delta)
        tag = _bytes(self._aes(delta ^ checksum))
        return bytes(out), tag, ok


def _increment(nonce, start=0):
    for i in range(start, BLOCK_SIZE):
        nonce[i] = (nonce[i] + 1) & 0xFF
        if nonce[i] != 0:
            break


def _decrement(nonce, start=0):
    for i in range(start, BLOCK_SIZE):
        nonce[i] = (nonce[i] - 1) & 0xFF
        if nonce[i] != 0xFF:
            break


class CryptState:
    """One end's datagram cipher: an encrypt nonce for what it sends, a decrypt nonce for what it
    receives (both little-endian counters), a 256-entry replay filter and reception counters."""

    LATE_WINDOW = 30

    def __init__(self, key=None, encrypt_nonce=None, decrypt_nonce=None):
        self.good = 0
        self.late = 0
        self.lost = 0
        self.resync = 0
        self.last_good_time = time.monotonic()
        self._history = bytearray(256)
        self._ocb = None
        self.key = bytes(16)
        self.encrypt_nonce = bytearray(16)
        self.decrypt_nonce = bytearray(16)
        if key is not None:
            self.set_key(key, encrypt_nonce, decrypt_nonce)

    @classmethod
    def generated(cls):
        return cls(os.urandom(16), os.urandom(16), os.urandom(16))

    @property
    def valid(self):
        return self._ocb is not None

    def set_key(self, key, encrypt_nonce, decrypt_nonce):
        if any(v is None or len(v) != BLOCK_SIZE for v in (key, encrypt_nonce, decrypt_nonce)):
            return False
        self.key = bytes(key)
        self._ocb = OCB2(self.key)
        self.encrypt_nonce = bytearray(encrypt_nonce)
        self.decrypt_nonce = bytearray(decrypt_nonce)
        return True

    def set_decrypt_nonce(self, nonce):
        if len(nonce) != BLOCK_SIZE:
            return False
        self.decrypt_nonce = bytearray(nonce)
        return True

    def encrypt(self, plain):
        _increment(self.encrypt_nonce)
        cipher, tag = self._ocb.encrypt(plain, self.encrypt_nonce)
        return bytes([self.encrypt_nonce[0]]) + tag[:3] + cipher

    def decrypt(self, datagram):
        """Returns the plaintext, or None when the datagram is refused (nothing changes then)."""
        datagram = bytes(datagram)
        if len(datagram) < HEADER_SIZE or self._ocb is None:
            return None
        saved = bytearray(self.decrypt_nonce)
        nonce = self.decrypt_nonce
        received = datagram[0]
        newest = nonce[0]
        late_step = 0
        lost_step = 0
        restore = False
        if received == (newest + 1) & 0xFF:
            nonce[0] = received
            if received < newest:
                _increment(nonce, 1)
        else:
            distance = received - newest
            if distance > 128:
                distance -= 256
            elif distance < -128:
                distance += 256
            if -self.LATE_WINDOW < distance < 0:
                nonce[0] = received
                if received > newest:
                    _decrement(nonce, 1)
                late_step, lost_step, restore = 1, -1, True
            elif distance > 0:
                nonce[0] = received
                if received < newest:
                    _increment(nonce, 1)
                lost_step = distance - 1
            else:
                return None
            if self._history[nonce[0]] == nonce[1]:
                self.decrypt_nonce = saved
                return None
        plain, tag, ok = self._ocb.decrypt(datagram[HEADER_SIZE:], nonce)
        if not ok or tag[:3] != datagram[1:4]:
            self.decrypt_nonce = saved
            return None
        self._history[nonce[0]] = nonce[1]
        if restore:
            self.decrypt_nonce = saved
        self.good += 1
        self.late += late_step
        if lost_step > 0:
            self.lost += lost_step
        elif lost_step < 0 and self.lost > 1:
            self.lost -= 1
        self.last_good_time = time.monotonic()
        return plain
