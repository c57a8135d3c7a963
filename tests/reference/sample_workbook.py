# Counts and means of the sample workbook's numeric columns, as the end-to-end tests of `numbra run` expect them
# in the report of procedure 1001 (tests/host/end_to_end_test.cpp). Run with /usr/bin/python3 from the repository.
import statistics
import openpyxl

ws = openpyxl.load_workbook("examples/sample.xlsx")["Sample"]
rows = list(ws.iter_rows(values_only=True))
for c, name in enumerate(rows[0][:3]):
    values = [r[c] for r in rows[1:31] if isinstance(r[c], (int, float))]
    print(name, len(values), "%.4f" % statistics.mean(values), "%.3f" % statistics.mean(values))
