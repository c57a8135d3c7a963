#!/usr/bin/python3
"""Opens the combined chart that tests/platform/test_chart_combine.cpp saves (run the test
ChartCombineTest.CombinedChartKeepsTitleAxesGroupSettingsAndCachedValues with NUMBRA_KEEP_TEST_OUTPUT set to a
folder) with openpyxl and prints its chart groups, their series (name, values reference, smoothing), the value
axis bounds, the axis ids and the blank-cell setting. The expected output is chart_combine_openpyxl.txt beside
this file.

Usage: /usr/bin/python3 tests/reference/chart_combine_openpyxl.py FOLDER/histogram.xlsx
"""
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print("sheet", repr(ws.title), ws.sheet_state)
report = wb.worksheets[0]
for chart in report._charts:
    print("chart", type(chart).__name__, "groups", [type(c).__name__ for c in chart._charts])
    for group in chart._charts:
        print("  axes", group.axId)
        for s in group.series:
            ref = s.val.numRef.f if s.val is not None else s.yVal.numRef.f
            print("  series", type(group).__name__, repr(s.tx.v if s.tx else None), ref, "smooth", s.smooth)
    print("  y:", chart.y_axis.scaling.min, chart.y_axis.scaling.max, "x axis", chart.x_axis.axId,
          "y axis", chart.y_axis.axId, "blanks", chart.display_blanks)
