#!/usr/bin/python3
"""Reference of the voice cipher's datagrams, written from the published description of OCB2
(Rogaway, 2004) over AES-128 from python3-cryptography, with the datagram rules of the client:
a little-endian nonce counter advanced before each datagram, a 4-byte header of nonce byte 0 and
three tag bytes, and the altered second-to-last block.

Usage: ocb2_reference.py SEED COUNT
Prints one line per case: key, nonce before the datagram, plaintext, datagram, plaintext as the
receiver gets it; all hexadecimal.
"""

import random
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

BLOCK = 16


def aes(key, block):
    encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    return encryptor.update(block) + encryptor.finalize()


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def double(block):
    """Multiplication by x in GF(2^128) with the polynomial x^128 + x^7 + x^2 + x + 1."""
    value = int.from_bytes(block, "big") << 1
    if value >> 128:
        value = (value ^ 0x87) & ((1 << 128) - 1)
    return value.to_bytes(BLOCK, "big")


def triple(block):
    return xor(block, double(block))


def ocb2_encrypt(key, nonce, message):
    """Returns (ciphertext, full tag, message as the receiver will see it)."""
    blocks = [message[i:i + BLOCK] for i in range(0, len(message), BLOCK)] or [b""]
    offset = aes(key, nonce)
    checksum = bytes(BLOCK)
    ciphertext = b""
    received = b""
    for index, block in enumerate(blocks[:-1]):
        # A second-to-last block that looks like a length block goes out with its lowest bit
        # inverted, so that it can never be mistaken for one.
        if index == len(blocks) - 2 and block[:BLOCK - 1] == bytes(BLOCK - 1):
            block = bytes([block[0] ^ 1]) + block[1:]
        offset = double(offset)
        ciphertext += xor(aes(key, xor(block, offset)), offset)
        checksum = xor(checksum, block)
        received += block
    last = blocks[-1]
    offset = double(offset)
    length = (len(last) * 8).to_bytes(BLOCK, "big")
    pad = aes(key, xor(length, offset))
    ciphertext += xor(last, pad[:len(last)])
    checksum = xor(checksum, last + pad[len(last):])
    received += last
    offset = triple(offset)
    tag = aes(key, xor(checksum, offset))
    return ciphertext, tag, received


def advance(nonce):
    value = (int.from_bytes(nonce, "little") + 1) % (1 << 128)
    return value.to_bytes(BLOCK, "little")


def datagram(key, nonce_before, plaintext):
    nonce = advance(nonce_before)
    ciphertext, tag, received = ocb2_encrypt(key, nonce, plaintext)
    return bytes([nonce[0]]) + tag[:3] + ciphertext, received


def cases(rng, count):
    lengths = [0, 1, 15, 16, 17, 31, 32, 33, 48, 1020]
    lengths += [rng.randint(0, 1020) for _ in range(count - len(lengths))]
    for index, length in enumerate(lengths):
        key = rng.randbytes(BLOCK)
        nonce = rng.randbytes(BLOCK)
        if index % 7 == 3:
            # Nonces about to carry into higher bytes.
            nonce = b"\xff" * rng.randint(1, 16) + nonce
            nonce = nonce[:BLOCK]
        plaintext = bytearray(rng.randbytes(length))
        if index % 5 == 1 and length > BLOCK:
            # The second-to-last block with bytes 0-14 zero: the flip applies.
            full = (length - 1) // BLOCK
            start = (full - 1) * BLOCK
            plaintext[start:start + BLOCK - 1] = bytes(BLOCK - 1)
        yield key, nonce, bytes(plaintext)


def main():
    seed = int(sys.argv[1])
    count = int(sys.argv[2])
    rng = random.Random(seed)
    for key, nonce, plaintext in cases(rng, count):
        packet, received = datagram(key, nonce, plaintext)
        print(key.hex(), nonce.hex(), plaintext.hex() or "-", packet.hex(), received.hex() or "-")


if __name__ == "__main__":
    main()
