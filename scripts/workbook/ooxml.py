"""A small writer of macro-enabled spreadsheet packages: sheets with labels,
styled and merged cells, column widths, A4 page set-up and print areas,
shared strings, styles, the VBA project part, and the package's content
types and relationships. The zip entries carry a fixed time, so the same
input gives the same bytes."""

import io
import re
import zipfile
from xml.sax.saxutils import escape

NS_MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
NS_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
NS_PKG_REL = 'http://schemas.openxmlformats.org/package/2006/relationships'
REL_DOC = NS_REL + '/officeDocument'
REL_SHEET = NS_REL + '/worksheet'
REL_STYLES = NS_REL + '/styles'
REL_STRINGS = NS_REL + '/sharedStrings'
REL_VBA = 'http://schemas.microsoft.com/office/2006/relationships/vbaProject'
CT_MAIN = 'application/vnd.ms-excel.sheet.macroEnabled.main+xml'
CT_SHEET = 'application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml'
CT_STYLES = 'application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml'
CT_STRINGS = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml'
CT_VBA = 'application/vnd.ms-office.vbaProject'
CT_RELS = 'application/vnd.openxmlformats-package.relationships+xml'
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
A4 = 9

# Cell styles by name: (font, fill, border, number format, horizontal alignment)
FONTS = [('Meiryo', 10, False), ('Meiryo', 16, True), ('Meiryo', 10, True), ('Meiryo', 9, False)]
FILLS = ['none', 'gray125', 'D9D9D9', 'F2F2F2']
NUMBER_FORMATS = {164: '0.0', 165: '0.000000'}
STYLES = {
    'default': (0, 0, 0, 0, None),
    'title': (1, 0, 0, 0, 'center'),
    'section': (2, 2, 1, 0, 'left'),
    'label': (0, 3, 1, 0, 'left'),
    'head': (2, 3, 1, 0, 'center'),
    'text': (0, 0, 1, 49, 'left'),
    'int': (0, 0, 1, 1, 'right'),
    'temp': (0, 0, 1, 164, 'right'),
    'coord': (0, 0, 1, 165, 'right'),
    'small': (3, 0, 1, 49, 'left'),
    'smallint': (3, 0, 1, 1, 'right'),
    'smallhead': (3, 3, 1, 0, 'center'),
}
STYLE_ORDER = list(STYLES)


def column_letters(index):
    """1 → A, 27 → AA."""
    text = ''
    while index:
        index, rem = divmod(index - 1, 26)
        text = chr(65 + rem) + text
    return text


def parse_cell(ref):
    m = re.fullmatch(r'([A-Z]+)(\d+)', ref)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return col, int(m.group(2))


def parse_range(ref):
    first, _, last = ref.partition(':')
    c1, r1 = parse_cell(first)
    c2, r2 = parse_cell(last or first)
    return c1, r1, c2, r2


class Sheet:
    """One worksheet: its name, code name and columns (widths in characters);
    cells are set by range, a range of more than one cell is merged."""

    def __init__(self, name, code_name, widths, landscape=False, fit=True,
                 row_height=None):
        self.name, self.code_name, self.widths = name, code_name, widths
        self.landscape, self.fit, self.row_height = landscape, fit, row_height
        self.cells = {}
        self.merges = []
        self.print_area = None
        self.row_breaks = []
        self.row_heights = {}

    def put(self, ref, style, text=None):
        c1, r1, c2, r2 = parse_range(ref)
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                self.cells[(r, c)] = (style, text if (r, c) == (r1, c1) else None)
        if (c1, r1) != (c2, r2):
            self.merges.append(ref)
        return self

    def xml(self, strings):
        parts = [XML_HEAD, '<worksheet xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)]
        parts.append('<sheetPr codeName="%s">' % self.code_name)
        parts.append('<pageSetUpPr fitToPage="1"/>' if self.fit else '')
        parts.append('</sheetPr>')
        if self.cells:
            rows = [r for r, _ in self.cells]
            cols = [c for _, c in self.cells]
            parts.append('<dimension ref="A1:%s%d"/>' % (column_letters(max(cols)), max(rows)))
        parts.append('<sheetViews><sheetView workbookViewId="0"/></sheetViews>')
        if self.row_height:
            parts.append('<sheetFormatPr defaultRowHeight="%g" customHeight="1"/>'
                         % self.row_height)
        else:
            parts.append('<sheetFormatPr defaultRowHeight="15"/>')
        parts.append('<cols>')
        for i, w in enumerate(self.widths, 1):
            parts.append('<col min="%d" max="%d" width="%g" customWidth="1"/>' % (i, i, w))
        parts.append('</cols><sheetData>')
        by_row = {}
        for (r, c), value in sorted(self.cells.items()):
            by_row.setdefault(r, []).append((c, value))
        for r in sorted(by_row):
            height = self.row_heights.get(r, self.row_height)
            if height:
                parts.append('<row r="%d" ht="%g" customHeight="1">' % (r, height))
            else:
                parts.append('<row r="%d">' % r)
            for c, (style, text) in by_row[r]:
                ref = '%s%d' % (column_letters(c), r)
                s = STYLE_ORDER.index(style)
                if text is None:
                    parts.append('<c r="%s" s="%d"/>' % (ref, s))
                else:
                    parts.append('<c r="%s" s="%d" t="s"><v>%d</v></c>'
                                 % (ref, s, strings.index_of(text)))
            parts.append('</row>')
        parts.append('</sheetData>')
        if self.merges:
            parts.append('<mergeCells count="%d">' % len(self.merges))
            parts += ['<mergeCell ref="%s"/>' % m for m in self.merges]
            parts.append('</mergeCells>')
        parts.append('<pageMargins left="0.5" right="0.5" top="0.5" bottom="0.5" '
                     'header="0" footer="0"/>')
        setup = '<pageSetup paperSize="%d" orientation="%s"' % (
            A4, 'landscape' if self.landscape else 'portrait')
        if self.fit:
            setup += ' fitToWidth="1" fitToHeight="1"'
        parts.append(setup + '/>')
        if self.row_breaks:
            parts.append('<rowBreaks count="%d" manualBreakCount="%d">'
                         % (len(self.row_breaks), len(self.row_breaks)))
            parts += ['<brk id="%d" max="16383" man="1"/>' % b for b in self.row_breaks]
            parts.append('</rowBreaks>')
        parts.append('</worksheet>')
        return ''.join(parts)


class SharedStrings:
    def __init__(self):
        self.items, self.index, self.uses = [], {}, 0

    def index_of(self, text):
        self.uses += 1
        if text not in self.index:
            self.index[text] = len(self.items)
            self.items.append(text)
        return self.index[text]

    def xml(self):
        body = ''.join('<si><t>%s</t></si>' % escape(t) for t in self.items)
        return XML_HEAD + '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>' % (
            NS_MAIN, self.uses, len(self.items), body)


def styles_xml():
    fmts = ''.join('<numFmt numFmtId="%d" formatCode="%s"/>' % (i, escape(f))
                   for i, f in NUMBER_FORMATS.items())
    fonts = ''.join('<font>%s<sz val="%d"/><name val="%s"/><charset val="128"/></font>'
                    % ('<b/>' if bold else '', size, name) for name, size, bold in FONTS)
    fills = ''
    for f in FILLS:
        if f in ('none', 'gray125'):
            fills += '<fill><patternFill patternType="%s"/></fill>' % f
        else:
            fills += ('<fill><patternFill patternType="solid"><fgColor rgb="FF%s"/>'
                      '<bgColor indexed="64"/></patternFill></fill>' % f)
    thin = ''.join('<%s style="thin"><color indexed="64"/></%s>' % (s, s)
                   for s in ('left', 'right', 'top', 'bottom'))
    borders = '<border><left/><right/><top/><bottom/><diagonal/></border>' \
              '<border>%s<diagonal/></border>' % thin
    xfs = ''
    for name in STYLE_ORDER:
        font, fill, border, fmt, align = STYLES[name]
        xfs += ('<xf numFmtId="%d" fontId="%d" fillId="%d" borderId="%d" xfId="0"'
                % (fmt, font, fill, border))
        xfs += ' applyNumberFormat="1" applyFont="1" applyFill="1" applyBorder="1"'
        if align:
            xfs += ' applyAlignment="1"><alignment horizontal="%s" vertical="center" ' \
                   'shrinkToFit="1"/></xf>' % align
        else:
            xfs += '/>'
    return (XML_HEAD + '<styleSheet xmlns="%s">' % NS_MAIN
            + '<numFmts count="%d">%s</numFmts>' % (len(NUMBER_FORMATS), fmts)
            + '<fonts count="%d">%s</fonts>' % (len(FONTS), fonts)
            + '<fills count="%d">%s</fills>' % (len(FILLS), fills)
            + '<borders count="2">%s</borders>' % borders
            + '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
              '</cellStyleXfs>'
            + '<cellXfs count="%d">%s</cellXfs>' % (len(STYLE_ORDER), xfs)
            + '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/>'
              '</cellStyles></styleSheet>')


def _relationships(rels):
    body = ''.join('<Relationship Id="%s" Type="%s" Target="%s"/>' % r for r in rels)
    return XML_HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (NS_PKG_REL, body)


def workbook_parts(sheets, vba_project, workbook_code_name='ThisWorkbook'):
    """The package's parts, in the order they are stored."""
    strings = SharedStrings()
    sheet_xml = [s.xml(strings) for s in sheets]
    n = len(sheets)
    names = ''.join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (escape(s.name), i, i)
                    for i, s in enumerate(sheets, 1))
    defined = ''.join('<definedName name="_xlnm.Print_Area" localSheetId="%d">%s</definedName>'
                      % (i, escape(_absolute_area(s)))
                      for i, s in enumerate(sheets) if s.print_area)
    workbook = (XML_HEAD + '<workbook xmlns="%s" xmlns:r="%s">' % (NS_MAIN, NS_REL)
                + '<workbookPr codeName="%s"/>' % workbook_code_name
                + '<bookViews><workbookView activeTab="0"/></bookViews>'
                + '<sheets>%s</sheets>' % names
                + ('<definedNames>%s</definedNames>' % defined if defined else '')
                + '<calcPr calcId="0"/></workbook>')
    rels = [('rId%d' % i, REL_SHEET, 'worksheets/sheet%d.xml' % i) for i in range(1, n + 1)]
    rels += [('rId%d' % (n + 1), REL_STYLES, 'styles.xml'),
             ('rId%d' % (n + 2), REL_STRINGS, 'sharedStrings.xml'),
             ('rId%d' % (n + 3), REL_VBA, 'vbaProject.bin')]
    overrides = [('/xl/workbook.xml', CT_MAIN), ('/xl/styles.xml', CT_STYLES),
                 ('/xl/sharedStrings.xml', CT_STRINGS)]
    overrides += [('/xl/worksheets/sheet%d.xml' % i, CT_SHEET) for i in range(1, n + 1)]
    types = (XML_HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
             'content-types">'
             + '<Default Extension="rels" ContentType="%s"/>' % CT_RELS
             + '<Default Extension="xml" ContentType="application/xml"/>'
             + '<Default Extension="bin" ContentType="%s"/>' % CT_VBA
             + ''.join('<Override PartName="%s" ContentType="%s"/>' % o for o in overrides)
             + '</Types>')
    parts = [('[Content_Types].xml', types),
             ('_rels/.rels', _relationships([('rId1', REL_DOC, 'xl/workbook.xml')])),
             ('xl/workbook.xml', workbook),
             ('xl/_rels/workbook.xml.rels', _relationships(rels))]
    parts += [('xl/worksheets/sheet%d.xml' % i, x) for i, x in enumerate(sheet_xml, 1)]
    parts += [('xl/styles.xml', styles_xml()),
              ('xl/sharedStrings.xml', strings.xml()),
              ('xl/vbaProject.bin', vba_project)]
    return parts


def _absolute_area(sheet):
    c1, r1, c2, r2 = parse_range(sheet.print_area)
    name = "'%s'" % sheet.name.replace("'", "''")
    return '%s!$%s$%d:$%s$%d' % (name, column_letters(c1), r1, column_letters(c2), r2)


def package(parts):
    """The zip bytes of the parts, with fixed entry times and attributes."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w') as z:
        for name, data in parts:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            info.create_system = 0
            z.writestr(info, data.encode('utf-8') if isinstance(data, str) else data,
                       compresslevel=9)
    return buffer.getvalue()
