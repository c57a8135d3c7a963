#!/usr/bin/python3
"""Prints the cells of tests/platform/data/sheet_office.xlsx as openpyxl reads them (cached formula results, dates
and times as serial day numbers counted from 1899-12-30): the expected cells of the office-suite fixtures in
tests/platform/test_spreadsheet.cpp. openpyxl leaves the escape _x000D_ as it stands (it only drops "x005F_"),
so the texts are also printed as LibreOffice reads the same file (converted to csv, when soffice is installed):
there E4 holds a carriage return. The output is loader_openpyxl.txt beside this file.

Usage: /usr/bin/python3 tests/reference/loader_openpyxl.py tests/platform/data/sheet_office.xlsx
"""
import csv
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.utils.datetime import to_excel

wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
ws = wb.active
print("sheet", repr(ws.title), "dimensions", ws.dimensions)
for row in ws.iter_rows():
    for c in row:
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
            v = float(to_excel(v))
        print(c.coordinate, type(v).__name__, repr(v))

if shutil.which("soffice"):
    folder = tempfile.mkdtemp()
    subprocess.run(["soffice", "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", folder,
                    sys.argv[1]], check=True,
                   env=dict(os.environ, HOME=folder), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    name = os.path.splitext(os.path.basename(sys.argv[1]))[0] + ".csv"
    with open(os.path.join(folder, name), newline="", encoding="utf-8") as f:
        for r, row in enumerate(csv.reader(f), start=1):
            print("LibreOffice row", r, [cell for cell in row])
    shutil.rmtree(folder)
