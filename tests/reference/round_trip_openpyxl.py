#!/usr/bin/python3
"""Writes tests/platform/data/round_trip_openpyxl.xlsx: 10,000 seeded random doubles in column A (uniform in
[0, 1), of every magnitude from 1e-300 to 1e300, negative ones, and values of 17 significant digits), each
double's exact bits as Python's float.hex text in column B. openpyxl writes a number as the shortest text that
reads back as the same double, so a loader that converts correctly rounded gets column B's bits from column A.

Usage: /usr/bin/python3 tests/reference/round_trip_openpyxl.py tests/platform/data/round_trip_openpyxl.xlsx
"""
import random
import sys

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
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for i, v in enumerate(values, start=1):
    ws.cell(row=i, column=1, value=v)
    ws.cell(row=i, column=2, value=v.hex())
wb.save(sys.argv[1])
print(len(values), "values; first", repr(values[0]), values[0].hex())
