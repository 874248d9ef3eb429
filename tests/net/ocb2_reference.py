#!/usr/bin/python3
"""Reference datagrams of the voice cipher, made with the test server's own Python implementation of
OCB2-AES128 (palvor_test_server.ocb2): a little-endian nonce counter advanced before each datagram,
a 4-byte header of nonce byte 0 and three tag bytes, and the altered second-to-last block.

Usage: ocb2_reference.py SEED COUNT
Prints one line per case: key, nonce before the datagram, plaintext, datagram, plaintext as the
receiver gets it; all hexadecimal.
"""

import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "server"))

from palvor_test_server.ocb2 import BLOCK_SIZE, CryptState


def cases(rng, count):
    lengths = [0, 1, 15, 16, 17, 31, 32, 33, 48, 1020]
    lengths += [rng.randint(0, 1020) for _ in range(count - len(lengths))]
    for index, length in enumerate(lengths):
        key = rng.randbytes(BLOCK_SIZE)
        nonce = rng.randbytes(BLOCK_SIZE)
        if index % 7 == 3:
            # Nonces about to carry into higher bytes.
            nonce = b"\xff" * rng.randint(1, 16) + nonce
            nonce = nonce[:BLOCK_SIZE]
        plaintext = bytearray(rng.randbytes(length))
        if index % 5 == 1 and length > BLOCK_SIZE:
            # The second-to-last block with bytes 0-14 zero: the flip applies.
            full = (length - 1) // BLOCK_SIZE
            start = (full - 1) * BLOCK_SIZE
            plaintext[start:start + BLOCK_SIZE - 1] = bytes(BLOCK_SIZE - 1)
        yield key, nonce, bytes(plaintext)


def datagram(key, nonce_before, plaintext):
    """Returns the datagram the sender makes with nonce_before as its last nonce, and the plaintext
    the receiver whose last nonce is nonce_before gets from it."""
    unused = bytes(BLOCK_SIZE)
    packet = CryptState(key, nonce_before, unused).encrypt(plaintext)
    received = CryptState(key, unused, nonce_before).decrypt(packet)
    if received is None:
        raise RuntimeError("the receiver refused the datagram of key %s, nonce %s" % (key.hex(), nonce_before.hex()))
    return packet, received


def main():
    seed = int(sys.argv[1])
    count = int(sys.argv[2])
    rng = random.Random(seed)
    for key, nonce, plaintext in cases(rng, count):
        packet, received = datagram(key, nonce, plaintext)
        print(key.hex(), nonce.hex(), plaintext.hex() or "-", packet.hex(), received.hex() or "-")


if __name__ == "__main__":
    main()
