# Expected values of tests/numeric/test_fft.cpp. Run: /usr/bin/python3 tests/reference/fft.py
# Input x[j] = ((37 j) mod 101)/101 - 0.5 + i ((53 j) mod 97)/97 (exact in any precision up to the division).
import numpy as np
from scipy import fft

def signal(n):
    j = np.arange(n, dtype=np.int64)
    return ((37 * j) % 101) / 101.0 - 0.5 + 1j * (((53 * j) % 97) / 97.0)

for n in (12, 16, 1000, 2042, 65536, 59049, 100000):
    X = fft.fft(signal(n))
    for k in sorted({0, 1, 5 % n, n // 2, n // 3, n - 1}):
        print("    {%d, %d, %.17g, %.17g}," % (n, k, X[k].real, X[k].imag))
