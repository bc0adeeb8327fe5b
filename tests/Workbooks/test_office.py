"""The workbook templates in an independent reader: a headless office suite
opens both, finds their sheets and reads the module source from the VBA
project; with VBA loading and execution enabled it runs each open event on
a folder written as the program writes it, and the filled, saved workbook
is checked cell by cell, converted to PDF and its pages rendered to PNG.

What the suite cannot show: pictures (its VBA layer has no
Shapes.AddPicture, so the composites and crops are not embedded there), the
workbook's own save through its frame (carried out by the check instead),
and the target spreadsheet program itself, which is not run here.

Exits with 77 (skipped) when no office suite is installed."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import paths
import office
import report_folder as fixture

SKIPPED = 77


def code_lines(text):
    """Module code without attribute lines and the suite's own head lines,
    trailing blanks dropped."""
    lines = [l for l in text.replace('\r\n', '\n').split('\n')
             if not l.startswith('Attribute ') and not l.startswith('Rem Attribute ')
             and l != 'Option VBASupport 1']
    while lines and not lines[-1].strip():
        lines.pop()
    return lines


def used_cells(sheet):
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    end = cursor.RangeAddress
    return end.EndRow + 1, end.EndColumn + 1


class Templates(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.office = office.Office()
        cls.work = tempfile.mkdtemp(prefix='workbooks-')
        os.makedirs(paths.OUTPUT, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.office.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def folder(self, name):
        path = os.path.join(self.work, name)
        os.makedirs(path)
        return path

    def reopen(self, path):
        """The saved workbook, opened again with macros off."""
        doc = self.office.load(path, run_macros=False)
        self.addCleanup(doc.close, True)
        return doc

    def run_open_event(self, path):
        doc = self.office.load(path, run_macros=True)
        try:
            return self.office.open_event(doc)
        finally:
            doc.close(True)

    def test_templates_open_with_sheets_and_module_source(self):
        from workbook import templates
        for template, path in ((templates.REPORT, paths.REPORT),
                               (templates.MANAGEMENT, paths.MANAGEMENT)):
            with self.subTest(os.path.basename(path)):
                doc = self.office.load(path, run_macros=False)
                try:
                    self.assertEqual(doc.Sheets.ElementNames,
                                     tuple(s.name for s in template.sheets()))
                    for i, sheet in enumerate(template.sheets()):
                        self.assertEqual(doc.Sheets.getByIndex(i).CodeName, sheet.code_name)
                    read = self.office.module_texts(doc)
                    ours = {m.name: m.source().decode('ascii')
                            for m in template.modules(paths.RESOURCES)}
                    self.assertEqual(sorted(read), sorted(ours))
                    for name, text in ours.items():
                        self.assertEqual(code_lines(read[name]), code_lines(text), name)
                finally:
                    doc.close(True)

    def test_report_macro(self):
        p = fixture.report_folder(self.folder('report'), paths.REPORT)
        handled, saves = self.run_open_event(p['workbook'])
        self.assertTrue(handled)
        self.assertEqual(saves, 1)
        for role in ('list', 'details', 'additional'):
            self.assertFalse(os.path.exists(p[role]), role)
        for role in ('customer', 'inspector', 'visible', 'infrared', 'flight'):
            self.assertTrue(os.path.exists(p[role]), role)
        self.assertTrue(os.path.exists(os.path.join(p['cache'], 'HD0000IR.jpg')))

        doc = self.reopen(p['workbook'])
        self.assertEqual(doc.Sheets.ElementNames, ('報告書1', '飛行記録', '詳細報告書1', '詳細報告書2'))
        report = doc.Sheets.getByName('報告書1')
        c = fixture.CUSTOMER
        m = fixture.INSPECTOR
        texts = {'C4': c[0], 'C5': c[1], 'C6': c[2], 'C8': c[5], 'G8': c[6], 'G9': c[7],
                 'C10': c[8], 'G10': c[9], 'C9': c[10], 'C11': '2019/04/01',
                 'C12': fixture.FLIGHT_TIMES[0], 'G12': fixture.FLIGHT_TIMES[-1],
                 'C15': m[0], 'C16': m[1], 'C17': m[2], 'G17': m[3], 'C18': m[4],
                 'C19': m[5], 'G19': m[6], 'C20': m[7]}
        numbers = {'C7': 1500, 'G7': 3000, 'C23': 120, 'G23': 3, 'C24': 31.5, 'G24': 36.5}
        self.check_cells(report, texts, numbers)

        flight = doc.Sheets.getByName('飛行記録')
        (lat1, lon1), (lat2, lon2) = fixture.FLIGHT_POSITIONS[1], fixture.FLIGHT_POSITIONS[-1]
        self.check_cells(flight,
                         {'C3': '2019/04/01', 'C6': fixture.FLIGHT_TIMES[1],
                          'C7': fixture.FLIGHT_TIMES[-1], 'C9': m[0], 'C10': m[1]},
                         {'E6': lat1, 'G6': lon1, 'E7': lat2, 'G7': lon2})

        page1 = doc.Sheets.getByName('詳細報告書1')
        first, second, third = fixture.HOTSPOTS
        self.check_cells(page1,
                         {'C4': first[2], 'C29': '', 'G29': '---', 'C31': '---',
                          'C32': '---'},
                         {'C3': 1, 'G4': first[3], 'C5': first[0], 'G5': first[1],
                          'C6': first[4], 'G6': first[5], 'C7': first[6],
                          'C28': 2, 'G31': second[5]})
        page2 = doc.Sheets.getByName('詳細報告書2')
        self.check_cells(page2, {'C4': third[2], 'A28': '', 'C28': '', 'A33': ''},
                         {'C3': 3, 'G4': third[3]})
        self.assertEqual(page2.getCellRangeByName('A3').String, 'ホットスポット No.')

        pdf = os.path.join(paths.OUTPUT, 'report.pdf')
        self.office.store_pdf(doc, pdf)
        pages = self.render(pdf, 'report-page')
        self.assertEqual(len(pages), 4)

        # The suite's own save rewrites the VBA project without the sheets'
        # code names, so an opening without a path list is shown with a
        # fresh copy of the template in the same, now emptied folder.
        again = os.path.join(os.path.dirname(p['workbook']), 'Again.xlsm')
        shutil.copyfile(paths.REPORT, again)
        handled, saves = self.run_open_event(again)
        self.assertEqual((handled, saves), (True, 0), 'no path list: nothing changes')

    def test_report_macro_with_missing_files(self):
        """The other spelling of the path list; without the inspector file
        and the first infrared crop the inspector cells stay empty and no
        detail page is added, while the template pages still go."""
        p = fixture.report_folder(self.folder('report-missing'), paths.REPORT,
                                  list_name='filePath.txt')
        os.remove(p['inspector'])
        os.remove(os.path.join(p['cache'], 'HD0000IR.jpg'))
        handled, saves = self.run_open_event(p['workbook'])
        self.assertEqual(saves, 1)
        self.assertFalse(os.path.exists(p['list']))
        doc = self.reopen(p['workbook'])
        self.assertEqual(doc.Sheets.ElementNames, ('報告書1', '飛行記録'))
        report = doc.Sheets.getByName('報告書1')
        self.check_cells(report, {'C4': fixture.CUSTOMER[0], 'C15': '', 'C19': ''},
                         {'C23': 120})

    def test_management_macro(self):
        p = fixture.management_folder(self.folder('management'), paths.MANAGEMENT)
        handled, saves = self.run_open_event(p['workbook'])
        self.assertTrue(handled)
        self.assertEqual(saves, 1)
        self.assertFalse(os.path.exists(p['list']))
        self.assertFalse(os.path.exists(p['counts']))
        self.assertTrue(os.path.exists(p['infrared']))

        doc = self.reopen(p['workbook'])
        sheet = doc.Sheets.getByName('管理番号ごとの温度異常数一覧')
        names = {}
        counts = {}
        for i in range(fixture.BLOCKS):
            page, place = divmod(i, 244)
            column = 'ABCDEFGH'[2 * (place // 61)]
            count_column = 'ABCDEFGH'[2 * (place // 61) + 1]
            row = 1 + 63 * page + 2 + place % 61
            names['%s%d' % (column, row)] = fixture.block_name(i)
            counts['%s%d' % (count_column, row)] = i % 7
        counts['H1'] = sum(i % 7 for i in range(fixture.BLOCKS))
        names.update({'A64': '管理番号ごとの温度異常数一覧', 'A65': '管理番号', 'B65': '件数',
                      'G64': '', 'H64': '', 'A72': ''})
        self.check_cells(sheet, names, counts)
        self.assertEqual(used_cells(sheet), (2 * 63, 8), 'two pages')

        pdf = os.path.join(paths.OUTPUT, 'management.pdf')
        self.office.store_pdf(doc, pdf)
        self.assertEqual(len(self.render(pdf, 'management-page')), 4)

    def test_a_workbook_is_filled_once(self):
        """Each macro run twice on the same workbook, its files put back
        beside it after the first run (as a refused later output would leave
        them): the second run changes nothing, saves nothing and leaves the
        files where they are."""
        cases = (('report', lambda root: fixture.report_folder(root, paths.REPORT),
                  ('list', 'details', 'additional'), '報告書1', 'C4'),
                 ('management', lambda root: fixture.management_folder(root, paths.MANAGEMENT),
                  ('list', 'counts'), '管理番号ごとの温度異常数一覧', 'A3'))
        for name, make, beside, sheet, cell in cases:
            with self.subTest(name):
                p = make(self.folder(name + '-twice'))
                kept = {role: open(p[role], 'rb').read() for role in beside}
                doc = self.office.load(p['workbook'], run_macros=True)
                try:
                    self.assertEqual(self.office.open_event(doc), (True, 1))
                    filled = doc.Sheets.getByName(sheet).getCellRangeByName(cell).String
                    self.assertNotEqual(filled, '')
                    for role, data in kept.items():
                        self.assertFalse(os.path.exists(p[role]), role)
                        with open(p[role], 'wb') as f:
                            f.write(data)
                    self.assertEqual(self.office.open_event(doc), (True, 0))
                    self.assertFalse(doc.isModified())
                    self.assertEqual(doc.Sheets.getByName(sheet).getCellRangeByName(cell).String, filled)
                finally:
                    doc.close(True)
                for role, data in kept.items():
                    with open(p[role], 'rb') as f:
                        self.assertEqual(f.read(), data, role)

    def check_cells(self, sheet, texts, numbers):
        for ref, text in texts.items():
            with self.subTest(sheet=sheet.Name, cell=ref):
                self.assertEqual(sheet.getCellRangeByName(ref).String, text)
        for ref, number in numbers.items():
            with self.subTest(sheet=sheet.Name, cell=ref):
                cell = sheet.getCellRangeByName(ref)
                self.assertEqual(cell.Type.value, 'VALUE', cell.String)
                self.assertAlmostEqual(cell.Value, number, places=6)

    def render(self, pdf, prefix):
        """PNG files of the PDF's pages (pdftoppm at 60 dpi)."""
        for old in os.listdir(paths.OUTPUT):
            if old.startswith(prefix):
                os.remove(os.path.join(paths.OUTPUT, old))
        subprocess.run(['pdftoppm', '-png', '-r', '60', pdf,
                        os.path.join(paths.OUTPUT, prefix)], check=True)
        pages = sorted(f for f in os.listdir(paths.OUTPUT) if f.startswith(prefix))
        for page in pages:
            self.assertGreater(os.path.getsize(os.path.join(paths.OUTPUT, page)), 1000)
        return pages


if __name__ == '__main__':
    if office.office_binary() is None:
        print('skipped: no office suite (soffice) on this machine')
        sys.exit(SKIPPED)
    unittest.main()
