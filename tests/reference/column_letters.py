# Column letters of zero-based column indexes, as openpyxl writes them (tests/frame/test_nb_events.cpp).
# Run with /usr/bin/python3.
from openpyxl.utils import get_column_letter

for index in [0, 25, 26, 51, 52, 701, 702, 18277, 16383]:
    print(index, get_column_letter(index + 1))
# Cell addresses: column letters followed by the one-based row.
for col, row in [(2, 9), (0, 0), (27, 1048575)]:
    print((col, row), get_column_letter(col + 1) + str(row + 1))
