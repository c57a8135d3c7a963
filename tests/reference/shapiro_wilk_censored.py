# Expected W and p-values of the censored rows of tests/numeric/test_shapiro_wilk.cpp (CensoredSamplesMatchSciPy):
# SciPy's AS R94 routine with n1 < n. R's shapiro.test has no censored form. Run: /usr/bin/python3 this file.
import numpy as np
from scipy.stats import _statlib


def frac(v):
    return v - np.floor(v)


steps = np.sqrt([2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37])


def normalish(n):
    i = np.arange(1, n + 1)
    z = 0
    for a in steps:
        z = z + frac(i * a)
    return z - 6


def skewed(n):
    return np.exp(normalish(n))


for name, x, n1 in [("normalish", normalish(40), 30), ("skewed", skewed(40), 30),
                    ("normalish", normalish(100), 25), ("skewed", skewed(60), 45)]:
    x = np.sort(x)
    a = np.zeros(len(x) // 2, dtype=np.float32)
    a, w, pw, ifault = _statlib.swilk(x.astype(np.float32), a, 0, n1)
    print(f"{{{len(x)}, {n1}, {'true' if name == 'skewed' else 'false'}, {w!r}, {pw!r}}},  // ifault {ifault}")
