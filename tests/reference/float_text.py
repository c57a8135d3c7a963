# Expected texts of the float conversions in tests/platform/format_test.cpp, computed from the exact binary value
# of each double with the decimal module (rounding half away from zero), independently of the C++ code.
# Run: /usr/bin/python3 tests/reference/float_text.py
from decimal import Decimal, ROUND_HALF_UP, getcontext

getcontext().prec = 200


def general(x, prec=15):
    """Shortest text with `prec` significant digits; scientific when the exponent is >= prec or < -4."""
    if x == 0:
        return "0"
    d = Decimal(x)
    e = d.adjusted()
    q = d.quantize(Decimal(1).scaleb(e - prec + 1), rounding=ROUND_HALF_UP)
    e = q.adjusted()
    digits = str(abs(q.scaleb(-e + prec - 1).to_integral_value())).rstrip("0") or "0"
    sign = "-" if q < 0 else ""
    if e + 1 > prec or e + 1 < -3:
        mant = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        return f"{sign}{mant}E{e}"
    if e < 0:
        return sign + "0." + "0" * (-e - 1) + digits
    ip = (digits + "0" * (e + 1))[: e + 1]
    fp = digits[e + 1:]
    return sign + ip + ("." + fp if fp else "")


def fixed(x, places, thousands=False):
    q = Decimal(x).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
    s = f"{abs(q):,.{places}f}" if thousands else f"{abs(q):.{places}f}"
    return ("-" if q < 0 else "") + s


def scientific(x, prec=15):
    d = Decimal(x)
    if d == 0:
        return "0." + "0" * (prec - 1) + "E+000"
    q = d.quantize(Decimal(1).scaleb(d.adjusted() - prec + 1), rounding=ROUND_HALF_UP)
    e = q.adjusted()
    digits = str(abs(q.scaleb(-e + prec - 1).to_integral_value()))
    mant = digits[0] + ("." + digits[1:] if prec > 1 else "")
    return ("-" if q < 0 else "") + mant + "E" + ("-" if e < 0 else "+") + f"{abs(e):03d}"


for x in [0.0, 1.0, -2.5, 0.1, 1 / 3, 2 / 3, 1e15, 123456789012345.0, 1e-4, 1.5e-5, 1234.5678, 1e100,
          -1.25e-10, 0.1 + 0.2, 999999999999999.9, 5e-324]:
    print("FloatToStr", repr(x), general(x))
for x, p in [(1234.5, 3)]:
    print("%g", p, repr(x), general(x, p))
for x, p in [(3.14159, 2), (2.0005, 3), (2.5, 0), (0.125, 2), (2.25, 1), (-0.004, 2), (1.0, 18)]:
    print("%f", p, repr(x), fixed(x, p))
for x, p in [(1234567.891, 2)]:
    print("%n", p, repr(x), fixed(x, p, True))
for x, p in [(1.5, 15), (-12345.678, 3), (0.0, 4)]:
    print("%e", p, repr(x), scientific(x, p))
print("#,##0.000", fixed(1234567.8915, 3, True))
