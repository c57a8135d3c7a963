#!/usr/bin/python3
"""Reads the report that tests/frame/test_report_writer.cpp saves (run the test with NUMBRA_KEEP_TEST_OUTPUT set
to a folder) with openpyxl and prints what the test expects of it: sheet names and states, merged ranges, the
number formats and values of the report's cells, the hidden sheet's chart data and names, and the charts' kinds,
titles, axis bounds and series references.

The output for the current test is report_writer_openpyxl.txt beside this file.

Usage: /usr/bin/python3 tests/reference/report_writer_openpyxl.py FOLDER/report.xlsx
"""
import re
import sys
import zipfile

import openpyxl
import openpyxl.reader.drawings as drawings
import openpyxl.reader.excel as excel

# openpyxl cannot model a combined chart whose scatter group shares the column group's category axis (it wants
# two value axes): such a chart is listed from its XML instead of failing the whole workbook.
skipped = []


def find_images(archive, path):
    tree = drawings.fromstring(archive.read(path))
    drawing = drawings.SpreadsheetDrawing.from_tree(tree)
    rels_path = drawings.get_rels_path(path)
    deps = drawings.get_dependents(archive, rels_path) if rels_path in archive.namelist() else []
    charts = []
    for rel in drawing._chart_rels:
        try:
            chart = drawings.read_chart(drawings.get_rel(archive, deps, rel.id, drawings.ChartSpace))
        except TypeError:
            skipped.append(deps[rel.id].target)
            continue
        chart.anchor = rel.anchor
        charts.append(chart)
    return charts, []


excel.find_images = find_images
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print("sheet", repr(ws.title), ws.sheet_state)
report, data = wb.worksheets
print("merged", sorted(str(r) for r in report.merged_cells.ranges))
for ref in ("A1", "A2", "B2", "D2", "A3", "B3", "C3", "D3", "B4", "C4", "A5", "A6", "B6", "E6"):
    c = report[ref]
    print(ref, repr(c.value), repr(c.number_format), "bold" if c.font.b else "", "italic" if c.font.i else "")
for col in "BCDEFGHIJ":
    print(col, [data[f"{col}{r}"].value for r in range(1, 8)])
names = wb.defined_names
items = names.items() if hasattr(names, "items") else [(n.name, n) for n in names.definedName]
for name, dn in sorted(items):
    print("name", name, dn.attr_text)
for chart in report._charts:
    kinds = [type(c).__name__ for c in [chart] + list(getattr(chart, "_charts", []))]
    title = chart.title.tx.rich.p[0].r[0].t if chart.title and chart.title.tx and chart.title.tx.rich else None
    print("chart", kinds[0], repr(title), "y:", chart.y_axis.scaling.min, chart.y_axis.scaling.max,
          "x:", chart.x_axis.scaling.min, chart.x_axis.scaling.max)
    for s in chart.series:
        xref = s.xVal.numRef.f if s.xVal is not None and s.xVal.numRef is not None else None
        print("  series", s.val.numRef.f if s.val is not None else s.yVal.numRef.f, xref)
with zipfile.ZipFile(sys.argv[1]) as z:
    for target in skipped:
        xml = z.read(target.lstrip("/")).decode()
        groups = re.findall(r"<c:(\w+Chart)>", xml)
        print("chart (XML)", target, groups, "refs:", re.findall(r"<c:f>([^<]*)</c:f>", xml))
