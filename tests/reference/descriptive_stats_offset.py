# Exact mean and standard deviation of the doubles of the offset series in tests/procedures/test_descriptive_stats.cpp.
# Run: /usr/bin/python3 tests/reference/descriptive_stats_offset.py
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 40


def exact(values):
    xs = [Fraction(v) for v in values]  # the doubles as they are stored
    n = len(xs)
    mean = sum(xs) / n
    var = sum((x - mean) ** 2 for x in xs) / (n - 1)
    sd = (Decimal(var.numerator) / Decimal(var.denominator)).sqrt()
    return float(mean), float(sd)


series = {
    "1e9 + k/10, k = 1..10": [1e9 + k / 10 for k in range(1, 11)],
    "1e7 + 0.2, then 500 x (1e7 + 0.1, 1e7 + 0.3)": [1e7 + 0.2] + [1e7 + 0.1, 1e7 + 0.3] * 500,
}
for name, values in series.items():
    mean, sd = exact(values)
    print(f"{name}: mean {mean!r} sd {sd!r}")
