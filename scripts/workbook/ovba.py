"""The run-length/LZ77 compression of VBA project streams (module source and
the dir stream): a signature byte, then chunks of at most 4096 decompressed
bytes, each a 2-byte header and either 4096 raw bytes or token sequences (a
flag byte and eight literal bytes or copy tokens)."""

import struct

CHUNK = 4096


def _copy_token_bits(position_in_chunk):
    """Bits of a copy token used for the offset at this decompressed position."""
    bits = 4
    while (1 << bits) < position_in_chunk:
        bits += 1
    return bits


def _compress_chunk(data, start, end):
    """Token sequences for data[start:end]; the chunk's own bytes only."""
    out = bytearray()
    heads = {}
    pos = start
    while pos < end:
        flag_at = len(out)
        out.append(0)
        flags = 0
        for bit in range(8):
            if pos >= end:
                break
            bits = _copy_token_bits(pos - start)
            max_length = (0xFFFF >> bits) + 3
            max_offset = 1 << bits
            best_length, best_offset = 0, 0
            if pos + 3 <= end:
                key = bytes(data[pos:pos + 3])
                for cand in reversed(heads.get(key, ())):
                    offset = pos - cand
                    if offset > max_offset:
                        break
                    length = 3
                    limit = min(max_length, end - pos)
                    while length < limit and data[cand + length] == data[pos + length]:
                        length += 1
                    if length > best_length:
                        best_length, best_offset = length, offset
                        if length == limit:
                            break
            if best_length >= 3:
                token = ((best_offset - 1) << (16 - bits)) | (best_length - 3)
                out += struct.pack('<H', token)
                flags |= 1 << bit
                step = best_length
            else:
                out.append(data[pos])
                step = 1
            for p in range(pos, pos + step):
                if p + 3 <= end:
                    heads.setdefault(bytes(data[p:p + 3]), []).append(p)
            pos += step
        out[flag_at] = flags
    return bytes(out)


def compress(data):
    """The compressed container of data. A full chunk that does not shrink is
    stored raw; a shorter last chunk cannot be stored raw without padding the
    decompressed text, so one that does not fit a chunk is refused."""
    data = bytes(data)
    out = bytearray(b'\x01')
    for start in range(0, len(data), CHUNK):
        end = min(start + CHUNK, len(data))
        body = _compress_chunk(data, start, end)
        if len(body) <= CHUNK:
            out += struct.pack('<H', 0xB000 | (len(body) + 2 - 3))
            out += body
        elif end - start == CHUNK:
            out += struct.pack('<H', 0x3000 | (CHUNK + 2 - 3))
            out += data[start:end]
        else:
            raise ValueError('last chunk of %d bytes does not compress into one chunk'
                             % (end - start))
    return bytes(out)


def decompress(data):
    """The decompressed bytes of a compressed container; ValueError on a
    damaged container (bad signature, bad chunk header, a copy before the
    chunk's start, a truncated chunk)."""
    data = bytes(data)
    if not data or data[0] != 1:
        raise ValueError('compressed container without signature byte')
    out = bytearray()
    pos = 1
    while pos < len(data):
        if pos + 2 > len(data):
            raise ValueError('truncated chunk header at %d' % pos)
        header, = struct.unpack_from('<H', data, pos)
        size = (header & 0x0FFF) + 3
        if (header >> 12) & 7 != 3:
            raise ValueError('bad chunk signature at %d' % pos)
        end = pos + size
        if end > len(data):
            raise ValueError('truncated chunk at %d' % pos)
        chunk_start = len(out)
        pos += 2
        if not header & 0x8000:
            if size != CHUNK + 2:
                raise ValueError('raw chunk of %d bytes' % (size - 2))
            out += data[pos:end]
            pos = end
            continue
        while pos < end:
            flags = data[pos]
            pos += 1
            for bit in range(8):
                if pos >= end:
                    break
                if not flags & (1 << bit):
                    out.append(data[pos])
                    pos += 1
                    continue
                if pos + 2 > end:
                    raise ValueError('truncated copy token at %d' % pos)
                token, = struct.unpack_from('<H', data, pos)
                pos += 2
                bits = _copy_token_bits(len(out) - chunk_start)
                offset = (token >> (16 - bits)) + 1
                length = (token & (0xFFFF >> bits)) + 3
                source = len(out) - offset
                if source < chunk_start:
                    raise ValueError('copy token reaches before its chunk')
                for i in range(length):
                    out.append(out[source + i])
        if len(out) - chunk_start > CHUNK:
            raise ValueError('chunk decompresses to more than %d bytes' % CHUNK)
    return bytes(out)
