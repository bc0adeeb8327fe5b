"""The VBA project storage of a macro-enabled workbook, built from module
source files: the PROJECT and PROJECTwm streams, VBA/_VBA_PROJECT (version
0xFFFF, no performance cache, so the host compiles the source on opening),
VBA/dir and one compressed source stream per module."""

import struct
import uuid

from . import cfb, ovba

WORKBOOK_BASE = '0{00020819-0000-0000-C000-000000000046}'
WORKSHEET_BASE = '0{00020820-0000-0000-C000-000000000046}'
CODE_PAGE = 932
LCID = 0x0409  # the only value the format allows
DOCUMENT, STANDARD = 'document', 'standard'


class Module:
    """One module: name (also its stream name), kind and the code text
    without the attribute lines, which are written here."""

    def __init__(self, name, kind, code, base=None):
        if not name.isascii() or not name.isidentifier():
            raise ValueError('module name must be an ASCII identifier: %r' % name)
        if not code.isascii():
            raise ValueError('module %s: source must be ASCII' % name)
        self.name, self.kind, self.code, self.base = name, kind, code, base

    def source(self):
        lines = ['Attribute VB_Name = "%s"' % self.name]
        if self.kind == DOCUMENT:
            lines += ['Attribute VB_Base = "%s"' % self.base,
                      'Attribute VB_GlobalNameSpace = False',
                      'Attribute VB_Creatable = False',
                      'Attribute VB_PredeclaredId = True',
                      'Attribute VB_Exposed = True',
                      'Attribute VB_TemplateDerived = False',
                      'Attribute VB_Customizable = True']
        body = self.code.replace('\r\n', '\n').rstrip('\n').split('\n')
        return ('\r\n'.join(lines + body) + '\r\n').encode('ascii')


def _record(rid, payload):
    return struct.pack('<HI', rid, len(payload)) + payload


def _u32(v):
    return struct.pack('<I', v)


def _u16(v):
    return struct.pack('<H', v)


def _mbcs(text):
    return text.encode('cp932')


def _utf16(text):
    return text.encode('utf-16-le')


def dir_stream(project_name, modules):
    """The decompressed dir stream: project information, no references, the
    modules."""
    out = bytearray()
    out += _record(0x0001, _u32(1))                      # SYSKIND: 32-bit Windows
    out += _record(0x0002, _u32(LCID))                   # LCID
    out += _record(0x0014, _u32(LCID))                   # LCIDINVOKE
    out += _record(0x0003, _u16(CODE_PAGE))              # CODEPAGE
    out += _record(0x0004, _mbcs(project_name))          # NAME
    out += _record(0x0005, b'') + _record(0x0040, b'')   # DOCSTRING, unicode
    out += _record(0x0006, b'') + _record(0x003D, b'')   # HELPFILEPATH 1 and 2
    out += _record(0x0007, _u32(0))                      # HELPCONTEXT
    out += _record(0x0008, _u32(0))                      # LIBFLAGS
    out += struct.pack('<HIIH', 0x0009, 4, 1, 0)         # VERSION 1.0
    out += _record(0x000C, b'') + _record(0x003C, b'')   # CONSTANTS, unicode
    out += _record(0x000F, _u16(len(modules)))           # MODULES count
    out += _record(0x0013, _u16(0xFFFF))                 # PROJECTCOOKIE
    for m in modules:
        out += _record(0x0019, _mbcs(m.name))            # MODULENAME
        out += _record(0x0047, _utf16(m.name))           # MODULENAMEUNICODE
        out += _record(0x001A, _mbcs(m.name)) + _record(0x0032, _utf16(m.name))
        out += _record(0x001C, b'') + _record(0x0048, b'')  # DOCSTRING
        out += _record(0x0031, _u32(0))                  # source offset: no cache
        out += _record(0x001E, _u32(0))                  # HELPCONTEXT
        out += _record(0x002C, _u16(0xFFFF))             # MODULECOOKIE
        out += _record(0x0021 if m.kind == STANDARD else 0x0022, b'')
        out += _record(0x002B, b'')                      # module terminator
    out += _record(0x0010, b'')                          # dir terminator
    return bytes(out)


def encrypt(project_id, data, seed):
    """The hex text of data under the PROJECT stream's data encryption, with
    a fixed seed so that the output is reproducible."""
    version = 2
    key = sum(project_id.encode('ascii')) & 0xFF
    out = bytearray([seed, seed ^ version, seed ^ key])
    unencrypted1, encrypted1, encrypted2 = key, out[2], out[1]
    ignored = (seed & 6) // 2
    plain = bytes([0] * ignored) + struct.pack('<I', len(data)) + bytes(data)
    for i, byte in enumerate(plain):
        enc = byte ^ ((encrypted2 + unencrypted1) & 0xFF)
        out.append(enc)
        encrypted2, encrypted1, unencrypted1 = encrypted1, enc, byte
    return out.hex().upper()


def decrypt(text):
    """The data of an encrypted PROJECT value; the inverse of encrypt."""
    raw = bytes.fromhex(text)
    seed, version_enc, key_enc = raw[0], raw[1], raw[2]
    if seed ^ version_enc != 2:
        raise ValueError('bad encryption version')
    key = seed ^ key_enc
    unencrypted1, encrypted1, encrypted2 = key, key_enc, version_enc
    ignored = (seed & 6) // 2
    plain = bytearray()
    for enc in raw[3:]:
        byte = enc ^ ((encrypted2 + unencrypted1) & 0xFF)
        plain.append(byte)
        encrypted2, encrypted1, unencrypted1 = encrypted1, enc, byte
    length, = struct.unpack_from('<I', plain, ignored)
    data = bytes(plain[ignored + 4:])
    if len(data) != length:
        raise ValueError('encrypted length %d, data %d' % (length, len(data)))
    return data


def project_stream(project_id, project_name, modules):
    lines = ['ID="%s"' % project_id]
    for m in modules:
        if m.kind == DOCUMENT:
            lines.append('Document=%s/&H00000000' % m.name)
        else:
            lines.append('Module=%s' % m.name)
    lines += ['Name="%s"' % project_name,
              'HelpContextID="0"',
              'VersionCompatible32="393222000"',
              'CMG="%s"' % encrypt(project_id, _u32(0), 0x10),
              'DPB="%s"' % encrypt(project_id, b'\0', 0x22),
              'GC="%s"' % encrypt(project_id, b'\xff', 0x34),
              '',
              '[Host Extender Info]',
              '&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000',
              '',
              '[Workspace]']
    lines += ['%s=0, 0, 0, 0, C' % m.name for m in modules]
    return ('\r\n'.join(lines) + '\r\n').encode('cp932')


def project_wm(modules):
    out = bytearray()
    for m in modules:
        out += _mbcs(m.name) + b'\0' + _utf16(m.name) + b'\0\0'
    return bytes(out + b'\0\0')


def build(seed_name, modules, project_name='VBAProject'):
    """The vbaProject.bin bytes; seed_name fixes the project's GUID."""
    project_id = '{%s}' % str(uuid.uuid5(uuid.NAMESPACE_URL, seed_name)).upper()
    vba = {'_VBA_PROJECT': b'\xcc\x61\xff\xff\x00\x00\x00',
           'dir': ovba.compress(dir_stream(project_name, modules))}
    for m in modules:
        vba[m.name] = ovba.compress(m.source())
    tree = {'VBA': vba,
            'PROJECT': project_stream(project_id, project_name, modules),
            'PROJECTwm': project_wm(modules)}
    return cfb.write(tree)
