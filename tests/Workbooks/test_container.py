"""The workbook templates as packages: zip parts, content types and
relationships, sheets with their code names and A4 pages, and the VBA
project: a compound file that an independent reader (olefile) lists, with a
valid red-black directory, and module streams whose decompressed text is
the module source kept in the resources."""

import io
import os
import posixpath
import re
import struct
import unittest
import xml.etree.ElementTree as ET
import zipfile

import olefile

import paths
from workbook import ovba, templates, vbaproject

NS = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
      'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
      'pr': 'http://schemas.openxmlformats.org/package/2006/relationships',
      'ct': 'http://schemas.openxmlformats.org/package/2006/content-types'}
R_ID = '{%s}id' % NS['r']
VBA_REL = 'http://schemas.microsoft.com/office/2006/relationships/vbaProject'

EXPECTED = {
    'report': {
        'path': paths.REPORT,
        'sheets': [('報告書1', 'ReportSheet'), ('飛行記録', 'FlightSheet'),
                   ('報告書2', 'DetailTemplate'), ('Sheet1', 'ScratchSheet')],
        'template': templates.REPORT,
    },
    'management': {
        'path': paths.MANAGEMENT,
        'sheets': [('管理番号付赤外線合成俯瞰画像', 'InfraredSheet'),
                   ('管理番号付可視光合成俯瞰画像', 'VisibleSheet'),
                   ('管理番号ごとの温度異常数一覧', 'CountListSheet')],
        'template': templates.MANAGEMENT,
    },
}


def read_built(kind):
    with open(EXPECTED[kind]['path'], 'rb') as f:
        return f.read()


def rels_of(z, part):
    folder, name = posixpath.split(part)
    root = ET.fromstring(z.read(posixpath.join(folder, '_rels', name + '.rels')))
    out = {}
    for rel in root.findall('pr:Relationship', NS):
        target = posixpath.normpath(posixpath.join(folder, rel.get('Target')))
        out[rel.get('Id')] = (rel.get('Type'), target)
    return out


def dir_records(data):
    """(id, payload) of every record of a decompressed dir stream; the
    version record's size field is not its length."""
    pos, out = 0, []
    while pos < len(data):
        rid, size = struct.unpack_from('<HI', data, pos)
        if rid == 0x0009:
            out.append((rid, data[pos + 6:pos + 12]))
            pos += 12
        else:
            out.append((rid, data[pos + 6:pos + 6 + size]))
            pos += 6 + size
        if rid == 0x0010:
            break
    return out, pos


def modules_of(records):
    modules, current = [], None
    for rid, payload in records:
        if rid == 0x0019:
            current = {'name': payload.decode('cp932')}
        elif rid == 0x001A and current is not None:
            current['stream'] = payload.decode('cp932')
        elif rid == 0x0031:
            current['offset'], = struct.unpack('<I', payload)
        elif rid in (0x0021, 0x0022):
            current['kind'] = rid
        elif rid == 0x002B:
            modules.append(current)
            current = None
    return modules


class Package(unittest.TestCase):
    def test_reproducible(self):
        """Two runs of the generator give the same bytes, and the built
        templates are what the sources give now."""
        for kind, e in EXPECTED.items():
            with self.subTest(kind):
                first = e['template'].build(paths.RESOURCES)
                self.assertEqual(first, e['template'].build(paths.RESOURCES))
                self.assertEqual(first, read_built(kind))

    def test_parts_types_and_relationships(self):
        for kind in EXPECTED:
            with self.subTest(kind), zipfile.ZipFile(io.BytesIO(read_built(kind))) as z:
                names = z.namelist()
                self.assertEqual(names[0], '[Content_Types].xml')
                self.assertIsNone(z.testzip())
                types = ET.fromstring(z.read('[Content_Types].xml'))
                defaults = {d.get('Extension'): d.get('ContentType')
                            for d in types.findall('ct:Default', NS)}
                overrides = {o.get('PartName'): o.get('ContentType')
                             for o in types.findall('ct:Override', NS)}
                for name in names:
                    if name == '[Content_Types].xml':
                        continue
                    with self.subTest(part=name):
                        self.assertTrue('/' + name in overrides
                                        or name.rsplit('.', 1)[-1] in defaults)
                for part in overrides:
                    self.assertIn(part[1:], names)
                self.assertEqual(overrides['/xl/workbook.xml'],
                                 'application/vnd.ms-excel.sheet.macroEnabled.main+xml')
                self.assertEqual(defaults['bin'], 'application/vnd.ms-office.vbaProject')
                package = rels_of(z, '')
                self.assertEqual(list(package.values()),
                                 [(NS['r'] + '/officeDocument', 'xl/workbook.xml')])
                workbook_rels = rels_of(z, 'xl/workbook.xml')
                for rtype, target in workbook_rels.values():
                    self.assertIn(target, names)
                self.assertIn((VBA_REL, 'xl/vbaProject.bin'), workbook_rels.values())

    def test_sheets_code_names_and_pages(self):
        for kind, expected in EXPECTED.items():
            with self.subTest(kind), zipfile.ZipFile(io.BytesIO(read_built(kind))) as z:
                workbook = ET.fromstring(z.read('xl/workbook.xml'))
                self.assertEqual(workbook.find('m:workbookPr', NS).get('codeName'),
                                 'ThisWorkbook')
                rels = rels_of(z, 'xl/workbook.xml')
                found = []
                for sheet in workbook.find('m:sheets', NS):
                    part = rels[sheet.get(R_ID)][1]
                    ws = ET.fromstring(z.read(part))
                    found.append((sheet.get('name'), ws.find('m:sheetPr', NS).get('codeName')))
                    setup = ws.find('m:pageSetup', NS)
                    self.assertEqual(setup.get('paperSize'), '9', part)
                self.assertEqual(found, expected['sheets'])
                strings = ET.fromstring(z.read('xl/sharedStrings.xml'))
                count = len(strings.findall('m:si', NS))
                styles = ET.fromstring(z.read('xl/styles.xml'))
                xfs = len(styles.find('m:cellXfs', NS))
                for name in z.namelist():
                    if name.startswith('xl/worksheets/'):
                        for c in ET.fromstring(z.read(name)).iter('{%s}c' % NS['m']):
                            self.assertLess(int(c.get('s', 0)), xfs)
                            if c.get('t') == 's':
                                self.assertLess(int(c.find('m:v', NS).text), count)
                sheet_names = [n for n, _ in expected['sheets']]
                for dn in workbook.iter('{%s}definedName' % NS['m']):
                    self.assertEqual(dn.get('name'), '_xlnm.Print_Area')
                    self.assertTrue(dn.text.startswith(
                        "'%s'!" % sheet_names[int(dn.get('localSheetId'))]))


class VbaProject(unittest.TestCase):
    def ole(self, kind):
        with zipfile.ZipFile(io.BytesIO(read_built(kind))) as z:
            data = z.read('xl/vbaProject.bin')
        return olefile.OleFileIO(io.BytesIO(data), raise_defects=olefile.DEFECT_INCORRECT)

    def expected_modules(self, kind):
        e = EXPECTED[kind]
        return ['ThisWorkbook'] + [code for _, code in e['sheets']] + ['Macros']

    def test_streams(self):
        for kind in EXPECTED:
            with self.subTest(kind):
                ole = self.ole(kind)
                streams = sorted('/'.join(s) for s in ole.listdir())
                expected = ['PROJECT', 'PROJECTwm', 'VBA/_VBA_PROJECT', 'VBA/dir']
                expected += ['VBA/' + m for m in self.expected_modules(kind)]
                self.assertEqual(streams, sorted(expected))
                self.assertEqual(ole.openstream('VBA/_VBA_PROJECT').read(),
                                 bytes.fromhex('CC61FFFF000000'))
                self.assertEqual(ole.get_type('VBA'), olefile.STGTY_STORAGE)

    def test_red_black_directory(self):
        for kind in EXPECTED:
            with self.subTest(kind):
                ole = self.ole(kind)
                entries = ole.direntries

                def check(sid, lower, upper):
                    """Black height of the subtree; asserts order and colours."""
                    if sid == olefile.NOSTREAM:
                        return 1
                    e = entries[sid]
                    key = (len(e.name), e.name.upper())
                    self.assertTrue(lower is None or lower < key)
                    self.assertTrue(upper is None or key < upper)
                    for child in (e.sid_left, e.sid_right):
                        if e.color == 0 and child != olefile.NOSTREAM:
                            self.assertEqual(entries[child].color, 1, 'red under red')
                    left = check(e.sid_left, lower, key)
                    right = check(e.sid_right, key, upper)
                    self.assertEqual(left, right, 'black heights differ')
                    return left + (1 if e.color == 1 else 0)

                for storage in entries:
                    if storage is not None and storage.entry_type in (1, 5):
                        if storage.sid_child != olefile.NOSTREAM:
                            self.assertEqual(entries[storage.sid_child].color, 1)
                            check(storage.sid_child, None, None)

    def test_modules_decompress_to_their_source(self):
        for kind, e in EXPECTED.items():
            with self.subTest(kind):
                ole = self.ole(kind)
                records, end = dir_records(ovba.decompress(ole.openstream('VBA/dir').read()))
                self.assertEqual(records[-1][0], 0x0010)
                ids = dict(records)
                self.assertEqual(struct.unpack('<H', ids[0x0003])[0], 932)
                modules = modules_of(records)
                self.assertEqual(struct.unpack('<H', ids[0x000F])[0], len(modules))
                self.assertEqual([m['name'] for m in modules], self.expected_modules(kind))
                sources = {m.name: m.source() for m in e['template'].modules(paths.RESOURCES)}
                for m in modules:
                    with self.subTest(module=m['name']):
                        self.assertEqual(m['stream'], m['name'])
                        self.assertEqual(m['kind'], 0x0021 if m['name'] == 'Macros' else 0x0022)
                        stream = ole.openstream('VBA/' + m['stream']).read()
                        text = ovba.decompress(stream[m['offset']:])
                        self.assertEqual(text, sources[m['name']])
                        self.assertTrue(text.startswith(
                            b'Attribute VB_Name = "%s"\r\n' % m['name'].encode()))
                        self.assertTrue(all(len(line) < 1024 for line in text.split(b'\r\n')))
                        self.assertTrue(text.isascii())
                workbook = sources['ThisWorkbook'].decode()
                self.assertIn('Private Sub Workbook_Open()', workbook)

    def test_project_stream(self):
        for kind in EXPECTED:
            with self.subTest(kind):
                ole = self.ole(kind)
                text = ole.openstream('PROJECT').read().decode('cp932')
                lines = text.split('\r\n')
                self.assertRegex(lines[0], r'^ID="\{[0-9A-F-]{36}\}"$')
                documents = [l[9:].split('/')[0] for l in lines if l.startswith('Document=')]
                self.assertEqual(documents, self.expected_modules(kind)[:-1])
                self.assertIn('Module=Macros', lines)
                values = dict(l.split('=', 1) for l in lines if re.match(r'^(CMG|DPB|GC)=', l))
                project_id = lines[0][3:].strip('"')
                decoded = {k: vbaproject.decrypt(v.strip('"')) for k, v in values.items()}
                self.assertEqual(decoded, {'CMG': b'\0\0\0\0', 'DPB': b'\0', 'GC': b'\xff'})
                key = sum(project_id.encode()) & 0xFF
                for v in values.values():
                    raw = bytes.fromhex(v.strip('"'))
                    self.assertEqual(raw[0] ^ raw[2], key)
                wm = ole.openstream('PROJECTwm').read()
                names = []
                pos = 0
                while wm[pos:pos + 2] != b'\0\0':
                    end = wm.index(b'\0', pos)
                    name = wm[pos:end].decode('cp932')
                    unicode_end = end + 1 + 2 * len(name)
                    self.assertEqual(wm[end + 1:unicode_end].decode('utf-16-le'), name)
                    names.append(name)
                    pos = unicode_end + 2
                self.assertEqual(names, self.expected_modules(kind))


if __name__ == '__main__':
    unittest.main()
