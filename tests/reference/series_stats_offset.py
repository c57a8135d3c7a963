# Exact moments of 1e9 + k/10 (k = 1..8, as doubles) for tests/numeric/test_series_stats.cpp.
# Run with the interpreter that has scipy: /usr/bin/python3 tests/reference/series_stats_offset.py
from fractions import Fraction as F

x = [F(1e9 + k / 10) for k in range(1, 9)]
n = len(x)
m = sum(x) / n
d = [v - m for v in x]
m2 = sum(t**2 for t in d) / n
m3 = sum(t**3 for t in d) / n
m4 = sum(t**4 for t in d) / n
ss = sum(t**2 for t in d)
out = {"Mean": m, "Variance": ss / (n - 1), "SumSqDev": ss, "M2": m2, "M3": m3, "M4": m4,
       "Kurtosis": m4 / m2**2, "Skewness": float(m3) / float(m2) ** 1.5}
for k, v in out.items():
    print('  {"%s", %.17g},' % (k, float(v)))
