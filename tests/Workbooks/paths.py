"""Where the checks find the generator, the module sources and the built
templates (set by CTest; defaults for a run from the source tree)."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
SCRIPTS = os.environ.get('WORKBOOK_SCRIPTS', os.path.join(SOURCE, 'scripts'))
RESOURCES = os.environ.get('WORKBOOK_RESOURCES', os.path.join(SOURCE, 'resources', 'workbooks'))
BUILT = os.environ.get('WORKBOOK_BUILT', os.path.join(SOURCE, 'build', 'resources'))
OUTPUT = os.environ.get('WORKBOOK_OUTPUT', os.path.join(SOURCE, 'build', 'tests', 'Workbooks'))
REPORT = os.path.join(BUILT, 'report.xlsm')
MANAGEMENT = os.path.join(BUILT, 'management.xlsm')

if SCRIPTS not in sys.path:
    sys.path.insert(0, SCRIPTS)
