#!/usr/bin/python3
"""Writes tests/platform/data/round_trip_openpyxl.xlsx: 10,000 seeded random doubles in column A (uniform in
[0, 1), of every magnitude from 1e-300 to 1e300, negative ones, and values of 17 significant digits), and in
column B the exact bits, as Python's float.hex text, of the double nearest to the text openpyxl wrote in each
cell of column A (openpyxl writes 16 significant digits, so a quarter of the texts name a neighbour of the value
given): what a loader that converts correctly rounded reads from column A.

Usage: /usr/bin/python3 tests/reference/round_trip_openpyxl.py tests/platform/data/round_trip_openpyxl.xlsx
"""
import random
import re
import sys
import zipfile

import openpyxl

rng = random.Random(20260)
values = []
for i in range(10000):
    kind = i % 4
    if kind == 0:
        v = rng.random()
    elif kind == 1:
        v = rng.uniform(1, 10) * 10.0 ** rng.randint(-300, 300)
    elif kind == 2:
        v = -rng.uniform(0, 1000)
    else:
        v = float("%.17g" % (rng.random() * 100))
    values.append(v)


def save(texts_b):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    for i, v in enumerate(values, start=1):
        ws.cell(row=i, column=1, value=v)
        ws.cell(row=i, column=2, value=texts_b[i - 1])
    wb.save(sys.argv[1])


# First the numbers alone, to learn the texts openpyxl writes for them; then again with their doubles' bits.
save([""] * len(values))
with zipfile.ZipFile(sys.argv[1]) as z:
    xml = z.read("xl/worksheets/sheet1.xml").decode()
written = {int(r): t for r, t in re.findall(r'<c r="A(\d+)" t="n"><v>([^<]*)</v>', xml)}
bits = [float(written[i]).hex() for i in range(1, len(values) + 1)]
save(bits)
moved = sum(1 for v, b in zip(values, bits) if v.hex() != b)
print(len(values), "values;", moved, "written as a text that names another double")
