#!/usr/bin/python3
"""Shown texts of numbers under the number formats of the spreadsheet tests (test_spreadsheet.cpp).
Values are rounded to 15 significant digits first, then to the shown decimals with halves away from zero."""
from decimal import Decimal, ROUND_HALF_UP


def r15(x):
    return Decimal(repr(float("%.15g" % x)))


def fixed(x, decimals, thousands=True):
    q = r15(x).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    return format(q, ",f" if thousands else "f")


def sci(x, decimals):
    d = r15(x)
    e = d.adjusted()
    m = (d.scaleb(-e)).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    if abs(m) >= 10:
        m, e = (m / 10).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP), e + 1
    return "%sE%s%d" % (m, "-" if e < 0 else "+", abs(e))


print(fixed(1234.56789, 4))           # 1,234.5679
print(fixed(-1234.5, 2))              # -1,234.50
print(fixed(1234567.0, 0))            # 1,234,567
print(sci(0.000123456, 4))            # 1.2346E-4
print(sci(123456.0, 4))               # 1.2346E+5
print(sci(9.99996, 4))                # 1.0000E+1
print(fixed(0.1234 * 100, 2) + "%")   # 12.34%
print(fixed(2.675, 2))                # 2.68
print(fixed(99.995, 2))               # 100.00
print(fixed(1234.0 / 1000, 1))        # 1.2
print("%.9f" % (1 / 3))               # 0.333333333
print("%.5f" % (2 / 3 * 1e5))         # 66666.66667
print("%.5E" % 123456789012.0)        # 1.23457E+11
