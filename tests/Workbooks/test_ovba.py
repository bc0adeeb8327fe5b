"""Round trips through the project's compression of VBA streams, and the
decompressor's refusal of damaged containers."""

import random
import struct
import unittest

import paths  # noqa: F401
from workbook import ovba


def text_like(size, seed=1):
    rnd = random.Random(seed)
    words = [b'Dim ', b'value', b' As Long', b'\r\n', b'    ', b'If ', b'Then', b'End If',
             b'sheet.Range("C', b'")', b'U("5831 544A")', b' = ']
    out = bytearray()
    while len(out) < size:
        out += rnd.choice(words)
    return bytes(out[:size])


def noise(size, seed=2):
    return random.Random(seed).randbytes(size)


class RoundTrip(unittest.TestCase):
    def check(self, data):
        packed = ovba.compress(data)
        self.assertEqual(packed[0], 1)
        self.assertEqual(ovba.decompress(packed), data)
        return packed

    def test_cases(self):
        cases = {
            'empty': b'',
            'one byte': b'A',
            'short': b'Attribute VB_Name = "Macros"\r\n',
            'repeats': b'a' * 10000,
            'repeated phrase': b'abcdefgh' * 1500,
            'overlapping copy': b'ab' + b'b' * 300,
            'text 4095': text_like(4095),
            'text 4096': text_like(4096),
            'text 4097': text_like(4097),
            'text 8192': text_like(8192),
            'text 8193': text_like(8193),
            'text 20000': text_like(20000),
            'noise short': noise(1000),
            'noise one chunk': noise(4096),
            'noise two chunks and text': noise(8192) + text_like(3000),
        }
        for name, data in cases.items():
            with self.subTest(name):
                self.check(data)

    def test_empty_is_signature_only(self):
        self.assertEqual(ovba.compress(b''), b'\x01')

    def test_repeats_shrink(self):
        self.assertLess(len(self.check(b'a' * 10000)), 200)

    def test_chunk_headers(self):
        """Compressed chunks carry flag 1 and signature 3; a 4096-byte chunk
        that does not shrink is stored raw with size field 4095."""
        packed = self.check(noise(4096) + b'x' * 100)
        first, = struct.unpack_from('<H', packed, 1)
        self.assertEqual(first, 0x3FFF)
        second, = struct.unpack_from('<H', packed, 1 + 2 + 4096)
        self.assertEqual(second & 0xF000, 0xB000)
        self.assertEqual((second & 0x0FFF) + 3, len(packed) - 1 - 2 - 4096)

    def test_chunks_are_4096_bytes(self):
        """Every chunk but the last decompresses to exactly 4096 bytes."""
        data = text_like(4096 * 3 + 17)
        packed = ovba.compress(data)
        pos, sizes = 1, []
        while pos < len(packed):
            header, = struct.unpack_from('<H', packed, pos)
            end = pos + (header & 0x0FFF) + 3
            sizes.append(len(ovba.decompress(b'\x01' + packed[pos:end])))
            pos = end
        self.assertEqual(sizes, [4096, 4096, 4096, 17])

    def test_incompressible_last_chunk_is_refused(self):
        with self.assertRaises(ValueError):
            ovba.compress(noise(4000))


class Damaged(unittest.TestCase):
    def test_cases(self):
        good = ovba.compress(text_like(5000))
        cases = {
            'empty': b'',
            'bad signature': b'\x02' + good[1:],
            'cut header': good[:2],
            'cut chunk': good[:40],
            'bad chunk signature': good[:2] + bytes([good[2] & 0x8F]) + good[3:],
            'copy before chunk': b'\x01' + struct.pack('<H', 0xB000 | (2 + 3 - 3)) + b'\x01'
                                 + struct.pack('<H', 0x0000),
            'raw chunk too short': b'\x01' + struct.pack('<H', 0x3000 | 7) + b'x' * 8,
        }
        for name, data in cases.items():
            with self.subTest(name), self.assertRaises(ValueError):
                ovba.decompress(data)


if __name__ == '__main__':
    unittest.main()
