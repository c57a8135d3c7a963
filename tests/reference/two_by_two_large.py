# Exact values of tests/procedures/test_two_by_two.cpp, TwoByTwoFisher.LargeCountsMatchTheExactSum (mpmath).
# Fisher's one-tailed p of large 2x2 tables to 30 digits: the observed table's hypergeometric probability from
# log-gamma at 50 digits, then each further table by the exact ratio of neighbours, until the terms stop counting.
import mpmath as mp
mp.mp.dps = 50
def tail(A, B, C, D, step):
    r1, r2, c1 = A + C, B + D, A + B
    n = r1 + r2
    lg = lambda x: mp.loggamma(x + 1)
    term = mp.e ** (lg(r1) - lg(A) - lg(C) + lg(r2) - lg(B) - lg(D) - lg(n) + lg(c1) + lg(n - c1))
    s = mp.mpf(0); a, b, c, d = map(mp.mpf, (A, B, C, D))
    while True:
        s += term
        if term < s * mp.mpf(10) ** -40: break
        if (b == 0 or c == 0) if step > 0 else (a == 0 or d == 0): break
        term *= b * c / ((a + 1) * (d + 1)) if step > 0 else a * d / ((b + 1) * (c + 1))
        a += step; d += step; b -= step; c -= step
    return s
def p(A, B, C, D):
    cr = A * D - B * C
    if cr > 0: return tail(A, B, C, D, 1)
    if cr < 0: return tail(A, B, C, D, -1)
    return min(tail(A, B, C, D, 1), tail(A, B, C, D, -1))
import sys
for t in [(1000, 950, 950, 1000), (10**6,) * 4, (10**6, 998000, 998000, 10**6), (1001500, 10**6, 10**6, 1001500),
          (2147483647,) * 4]:
    print(t, mp.nstr(p(*t), 20))
    sys.stdout.flush()
