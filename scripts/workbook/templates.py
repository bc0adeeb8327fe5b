"""The two workbook templates: their sheets (names, code names, layouts on A4
pages) and the VBA modules read from the resources folder. The cell
addresses used here are the ones the macros fill."""

import os

from . import ooxml, vbaproject
from .ooxml import Sheet
from .vbaproject import Module, DOCUMENT, STANDARD, WORKBOOK_BASE, WORKSHEET_BASE

REPORT1, FLIGHT, DETAIL_TEMPLATE, SCRATCH = '報告書1', '飛行記録', '報告書2', 'Sheet1'
MAN_IR = '管理番号付赤外線合成俯瞰画像'
MAN_VB = '管理番号付可視光合成俯瞰画像'
MAN_LIST = '管理番号ごとの温度異常数一覧'
LIST_PAGE_ROWS, LIST_PAGES = 63, 100
WIDE = [11] * 8


def _pair_row(sheet, row, left, right, left_style='text', right_style='text'):
    """A row of two label and value pairs (A:B C:D, E:F G:H); a right label of
    None makes the left value span C:H."""
    sheet.put('A%d:B%d' % (row, row), 'label', left)
    if right is None:
        sheet.put('C%d:H%d' % (row, row), left_style)
        return
    sheet.put('C%d:D%d' % (row, row), left_style)
    sheet.put('E%d:F%d' % (row, row), 'label', right)
    sheet.put('G%d:H%d' % (row, row), right_style)


def report_sheet():
    s = Sheet(REPORT1, 'ReportSheet', WIDE)
    s.put('A1:H1', 'title', '太陽光発電所 赤外線点検報告書')
    s.put('A3:H3', 'section', '点検概要')
    _pair_row(s, 4, '顧客名', None)
    _pair_row(s, 5, '発電所名', None)
    _pair_row(s, 6, '発電所住所', None)
    _pair_row(s, 7, '出力(kW)', 'パネル枚数(枚)', 'int', 'int')
    _pair_row(s, 8, 'パネル型式', 'パネルメーカー')
    _pair_row(s, 9, '設置年月日', '天気')
    _pair_row(s, 10, '飛行担当者', '監視人')
    _pair_row(s, 11, '点検日', None)
    _pair_row(s, 12, '開始時刻', '終了時刻')
    s.put('A14:H14', 'section', '点検者・使用機材')
    _pair_row(s, 15, '点検者名称', None)
    _pair_row(s, 16, '点検者住所', None)
    _pair_row(s, 17, 'ドローン型式', 'ドローン製造番号')
    _pair_row(s, 18, 'ドローン製造年', None)
    _pair_row(s, 19, 'カメラ型式', 'カメラ製造番号')
    _pair_row(s, 20, 'カメラ製造年', None)
    s.put('A22:H22', 'section', '点検結果')
    _pair_row(s, 23, '撮影枚数', 'ホットスポット数', 'int', 'int')
    _pair_row(s, 24, 'パネル平均温度(℃)', '判定温度(℃)', 'temp', 'temp')
    s.put('A26:H26', 'section', '赤外線合成俯瞰画像')
    s.print_area = 'A1:H50'
    return s


def flight_sheet():
    s = Sheet(FLIGHT, 'FlightSheet', WIDE)
    s.put('A1:H1', 'title', '飛行記録')
    _pair_row(s, 3, '飛行日', None)
    s.put('A5:B5', 'head', '')
    s.put('C5:D5', 'head', '時刻')
    s.put('E5:F5', 'head', '緯度')
    s.put('G5:H5', 'head', '経度')
    for row, label in ((6, '離陸'), (7, '着陸')):
        s.put('A%d:B%d' % (row, row), 'label', label)
        s.put('C%d:D%d' % (row, row), 'text')
        s.put('E%d:F%d' % (row, row), 'coord')
        s.put('G%d:H%d' % (row, row), 'coord')
    _pair_row(s, 9, '点検者名称', None)
    _pair_row(s, 10, '点検者住所', None)
    s.print_area = 'A1:H40'
    return s


def detail_template_sheet():
    s = Sheet(DETAIL_TEMPLATE, 'DetailTemplate', WIDE)
    s.put('A1:H1', 'title', 'ホットスポット詳細報告書')
    for top in (3, 28):
        s.put('A%d:B%d' % (top, top), 'section', 'ホットスポット No.')
        s.put('C%d:D%d' % (top, top), 'int')
        s.put('E%d:H%d' % (top, top), 'section', '')
        _pair_row(s, top + 1, '管理番号', 'ホットスポット温度(℃)', 'text', 'temp')
        _pair_row(s, top + 2, '緯度', '経度', 'coord', 'coord')
        _pair_row(s, top + 3, 'パネル最高温度(℃)', 'パネル平均温度(℃)', 'temp', 'temp')
        _pair_row(s, top + 4, '判定温度(℃)', '', 'temp', 'text')
        s.put('A%d:D%d' % (top + 5, top + 5), 'head', '赤外線画像')
        s.put('E%d:H%d' % (top + 5, top + 5), 'head', '可視光画像')
    s.print_area = 'A1:H52'
    return s


def scratch_sheet():
    return Sheet(SCRATCH, 'ScratchSheet', WIDE)


def picture_sheet(name, code_name):
    s = Sheet(name, code_name, [9] * 14, landscape=True)
    s.put('A1:N1', 'title', name)
    s.print_area = 'A1:N38'
    return s


def count_list_sheet():
    s = Sheet(MAN_LIST, 'CountListSheet', [13, 5] * 4, fit=False, row_height=11.5)
    s.row_heights[1] = 20
    s.put('A1:F1', 'title', MAN_LIST)
    s.put('G1', 'smallhead', '合計')
    s.put('H1', 'smallint')
    for pair in range(4):
        name_col = ooxml.column_letters(1 + 2 * pair)
        count_col = ooxml.column_letters(2 + 2 * pair)
        s.put('%s2' % name_col, 'smallhead', '管理番号')
        s.put('%s2' % count_col, 'smallhead', '件数')
        for row in range(3, LIST_PAGE_ROWS + 1):
            s.put('%s%d' % (name_col, row), 'small')
            s.put('%s%d' % (count_col, row), 'smallint')
    s.row_breaks = [LIST_PAGE_ROWS * p for p in range(1, LIST_PAGES)]
    return s


def _read(folder, name):
    with open(os.path.join(folder, name), encoding='ascii', newline='') as f:
        return f.read()


class Template:
    """One workbook: its sheets, the files of its one standard module (the
    workbook's own procedures first, then the shared helpers) and the file
    of its workbook module."""

    def __init__(self, seed, sheets, macro_files, workbook_module):
        self.seed, self.sheets = seed, sheets
        self.macro_files, self.workbook_module = macro_files, workbook_module

    def modules(self, folder):
        sheet_code = _read(folder, 'Sheet.cls')
        modules = [Module('ThisWorkbook', DOCUMENT, _read(folder, self.workbook_module),
                          WORKBOOK_BASE)]
        modules += [Module(s.code_name, DOCUMENT, sheet_code, WORKSHEET_BASE)
                    for s in self.sheets()]
        # Declarations must come before procedures: the shared helpers follow
        # the workbook's own module without their option line.
        texts = [_read(folder, f).replace('\r\n', '\n').rstrip('\n') for f in self.macro_files]
        texts[1:] = ['\n'.join(l for l in t.split('\n') if l.strip() != 'Option Explicit')
                     for t in texts[1:]]
        modules.append(Module('Macros', STANDARD, '\n\n'.join(texts)))
        return modules

    def build(self, folder):
        vba = vbaproject.build(self.seed, self.modules(folder))
        return ooxml.package(ooxml.workbook_parts(self.sheets(), vba))


REPORT = Template('report-workbook',
                  lambda: [report_sheet(), flight_sheet(), detail_template_sheet(),
                           scratch_sheet()],
                  ['ReportWorkbook.bas', 'TextFiles.bas'], 'ReportThisWorkbook.cls')
MANAGEMENT = Template('management-workbook',
                      lambda: [picture_sheet(MAN_IR, 'InfraredSheet'),
                               picture_sheet(MAN_VB, 'VisibleSheet'), count_list_sheet()],
                      ['ManagementWorkbook.bas', 'TextFiles.bas'], 'ManagementThisWorkbook.cls')
