"""A compound file writer (version 3: 512-byte sectors, 64-byte mini sectors
for streams under 4096 bytes) and a small reader for the checks.

A tree is a dict: a name maps to bytes (a stream) or to a dict (a storage).
The siblings of each storage form a red-black tree ordered by name length
and then by the upper-cased names."""

import struct

SECTOR = 512
MINI = 64
CUTOFF = 4096
FREE, END, FATSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
NOSTREAM = 0xFFFFFFFF
SIGNATURE = bytes.fromhex('D0CF11E0A1B11AE1')
RED, BLACK = 0, 1


def sibling_key(name):
    return (len(name), name.upper())


class _Entry:
    def __init__(self, name, kind, data=None):
        self.name, self.kind, self.data = name, kind, data
        self.left = self.right = self.child = NOSTREAM
        self.color = BLACK
        self.start, self.size = END, 0
        self.index = None


def _flatten(tree):
    """Directory entries in storage-then-children order, siblings linked."""
    root = _Entry('Root Entry', 5)
    entries = [root]

    def add_children(parent, children):
        if not children:
            return
        items = []
        for name in sorted(children, key=sibling_key):
            if len(name) > 31:
                raise ValueError('name too long: %r' % name)
            value = children[name]
            entry = _Entry(name, 1 if isinstance(value, dict) else 2,
                           None if isinstance(value, dict) else bytes(value))
            if entry.kind == 1:
                entry.start = 0
            entry.index = len(entries)
            entries.append(entry)
            items.append((entry, value))
        parent.child = _link_siblings([e for e, _ in items])
        for entry, value in items:
            if isinstance(value, dict):
                add_children(entry, value)

    root.index = 0
    add_children(root, tree)
    return entries


def _link_siblings(ordered):
    """Builds a balanced search tree over the sorted siblings and colours it:
    every level but the deepest is complete, so the deepest level is red and
    the others black, which gives every path the same black count."""
    nodes = []

    def build(lo, hi, depth):
        if lo >= hi:
            return None
        mid = (lo + hi) // 2
        node = ordered[mid]
        node.depth = depth
        nodes.append(node)
        left = build(lo, mid, depth + 1)
        right = build(mid + 1, hi, depth + 1)
        node.left = left.index if left else NOSTREAM
        node.right = right.index if right else NOSTREAM
        return node

    top = build(0, len(ordered), 0)
    deepest = max(n.depth for n in nodes)
    for n in nodes:
        n.color = RED if n.depth == deepest and deepest > 0 else BLACK
    return top.index


def _name_field(name):
    encoded = name.encode('utf-16-le') + b'\0\0'
    return encoded.ljust(64, b'\0'), len(encoded)


def _chain(fat, first, count):
    for i in range(count):
        fat[first + i] = first + i + 1 if i + 1 < count else END


def write(tree):
    """The bytes of a compound file holding tree."""
    entries = _flatten(tree)
    streams = [e for e in entries if e.kind == 2]
    small = [e for e in streams if len(e.data) < CUTOFF]
    large = [e for e in streams if len(e.data) >= CUTOFF]

    mini_stream = bytearray()
    mini_fat = []
    for e in small:
        e.size = len(e.data)
        if not e.data:
            e.start = END
            continue
        n = -(-len(e.data) // MINI)
        e.start = len(mini_fat)
        for i in range(n):
            mini_fat.append(e.start + i + 1 if i + 1 < n else END)
        mini_stream += e.data.ljust(n * MINI, b'\0')

    def sectors(size):
        return -(-size // SECTOR)

    dir_sectors = sectors(len(entries) * 128)
    minifat_sectors = sectors(len(mini_fat) * 4)
    ministream_sectors = sectors(len(mini_stream))
    large_sectors = [sectors(len(e.data)) for e in large]
    others = dir_sectors + minifat_sectors + ministream_sectors + sum(large_sectors)
    fat_sectors = 1
    while fat_sectors * (SECTOR // 4) < fat_sectors + others:
        fat_sectors += 1
    if fat_sectors > 109:
        raise ValueError('compound file too large for the header DIFAT')
    total = fat_sectors + others
    fat = [FREE] * (fat_sectors * (SECTOR // 4))
    for i in range(fat_sectors):
        fat[i] = FATSECT
    nxt = fat_sectors
    dir_start = nxt
    _chain(fat, nxt, dir_sectors)
    nxt += dir_sectors
    minifat_start = nxt if minifat_sectors else END
    _chain(fat, nxt, minifat_sectors)
    nxt += minifat_sectors
    root = entries[0]
    root.start = nxt if ministream_sectors else END
    root.size = len(mini_stream)
    _chain(fat, nxt, ministream_sectors)
    nxt += ministream_sectors
    for e, n in zip(large, large_sectors):
        e.start, e.size = nxt, len(e.data)
        _chain(fat, nxt, n)
        nxt += n
    assert nxt == total

    header = bytearray(SECTOR)
    struct.pack_into('<8s16sHHHHH6sIIIIIIIII', header, 0,
                     SIGNATURE, b'\0' * 16, 0x003E, 0x0003, 0xFFFE, 9, 6, b'\0' * 6,
                     0, fat_sectors, dir_start, 0, CUTOFF,
                     minifat_start, minifat_sectors, END, 0)
    difat = list(range(fat_sectors)) + [FREE] * (109 - fat_sectors)
    struct.pack_into('<109I', header, 76, *difat)

    directory = bytearray()
    for e in entries:
        name, name_len = _name_field(e.name)
        directory += struct.pack('<64sHBBIII16sIQQIQ', name, name_len, e.kind, e.color,
                                 e.left, e.right, e.child, b'\0' * 16, 0, 0, 0,
                                 e.start, e.size)
    empty = struct.pack('<64sHBBIII16sIQQIQ', b'\0' * 64, 0, 0, 0,
                        NOSTREAM, NOSTREAM, NOSTREAM, b'\0' * 16, 0, 0, 0, 0, 0)
    while len(directory) < dir_sectors * SECTOR:
        directory += empty

    body = bytearray()
    body += struct.pack('<%dI' % len(fat), *fat)
    body += directory
    body += struct.pack('<%dI' % len(mini_fat), *mini_fat).ljust(minifat_sectors * SECTOR,
                                                                 b'\xff')
    body += bytes(mini_stream).ljust(ministream_sectors * SECTOR, b'\0')
    for e, n in zip(large, large_sectors):
        body += e.data.ljust(n * SECTOR, b'\0')
    return bytes(header + body)
