#!/usr/bin/python3
"""Writes examples/sample.xlsx: on its first sheet, Sample, 30 people with Height, Weight, Age and a Group label, a
few cells left blank; then a sheet for each layout the other procedures take (the data of `numbra help N`'s
examples), copied from R's data sets in tests/procedures/data or written here.
Run with /usr/bin/python3 (openpyxl). The values come from a fixed seed, so the file is reproducible."""
import csv
import os
import random

import openpyxl

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "examples", "sample.xlsx")
DATA = os.path.join(ROOT, "tests", "procedures", "data")

# Sheet name, the csv file of tests/procedures/data it copies, what it holds.
COPIED = [
    ("Warpbreaks", "warpbreaks.csv", "two-way analysis of variance: breaks by wool and tension, as codes"),
    ("Npk", "npk.csv", "three-way analysis of variance: yield by N, P and K, as codes"),
    ("CO2", "co2.csv", "repeated measures: uptake of 12 plants at 7 concentrations, by type and treatment"),
    ("Ovarian", "ovarian.csv", "survival: times, status (1 an event), age and ECOG status"),
    ("Cars", "mtcars_logistic.csv", "logistic regression: am (0/1) on mpg, hp, wt and qsec of mtcars"),
    ("Binary", "mtcars_binary.csv", "related binary samples: vs, am and a fourth gear of mtcars"),
    ("Piston", "piston.csv", "control charts: 25 subgroups of 5 piston ring diameters"),
    ("Attributes", "attributes.csv", "P and U charts: defects and subgroup sizes"),
]

# Bliss's beetles: dose, the number dead, the number exposed (probit analysis).
BLISS = [("dose", "dead", "n"), (49.0569, 6, 59), (52.9907, 13, 60), (56.9115, 18, 62), (60.8415, 28, 56),
         (64.759, 52, 63), (68.691, 53, 59), (72.6106, 61, 62), (76.542, 60, 60)]
# R's HairEyeColor summed over sex: hair, eye colour and the count (tables of counts).
HAIR = ["Black", "Brown", "Red", "Blond"]
EYE = ["Brown", "Blue", "Hazel", "Green"]
HAIR_EYE = [[68, 20, 15, 5], [119, 84, 54, 29], [26, 17, 14, 14], [7, 94, 10, 16]]
# The hypothesized means of the Sample sheet's Height, Weight and Age (one-sample t-test).
MEANS = [("Hypothesized mean",), (170,), (65,), (40,)]


def number(text):
    value = float(text)
    return int(value) if value.is_integer() and "." not in text else value


def copy_csv(wb, sheet, name):
    ws = wb.create_sheet(sheet)
    with open(os.path.join(DATA, name), newline="") as f:
        for i, row in enumerate(csv.reader(f)):
            ws.append(row if i == 0 else [number(cell) for cell in row])


def add_rows(wb, sheet, rows):
    ws = wb.create_sheet(sheet)
    for row in rows:
        ws.append(list(row))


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
    for sheet, name, _ in COPIED:
        copy_csv(wb, sheet, name)
    add_rows(wb, "Bliss", BLISS)
    add_rows(wb, "Counts", [("Hair", "Eye", "Count")] +
             [(h, e, HAIR_EYE[i][j]) for i, h in enumerate(HAIR) for j, e in enumerate(EYE)])
    add_rows(wb, "Means", MEANS)
    wb.save(OUT)


if __name__ == "__main__":
    main()
