#!/usr/bin/python3
"""Writes examples/sample.xlsx: 30 people with Height, Weight, Age and a Group label, a few cells left blank.
Run with /usr/bin/python3 (openpyxl). The values come from a fixed seed, so the file is reproducible."""
import os
import random

import openpyxl

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "sample.xlsx")


def main():
    rng = random.Random(20080101)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sample"
    ws.append(["Height", "Weight", "Age", "Group"])
    blanks = {(4, 1), (11, 2), (19, 3), (26, 1)}  # (row, column) left empty
    for i in range(30):
        group = "ABC"[i % 3]
        height = round(rng.gauss(172 if group != "B" else 165, 7), 1)
        weight = round(0.9 * (height - 100) + rng.gauss(0, 6), 1)
        age = rng.randint(19, 64)
        row = [height, weight, age, group]
        for col in range(3):
            if (i + 2, col + 1) in blanks:
                row[col] = None
        ws.append(row)
    wb.save(OUT)


if __name__ == "__main__":
    main()
