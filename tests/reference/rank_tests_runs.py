# Expected values of the runs test in tests/procedures/test_rank_tests.cpp: the largest number of runs over every
# order of the values tied across the two samples, found by enumerating the orders of each tie group, then
# Wald and Wolfowitz's one-sided z = (R - E + 0.5) / sd(R) and p = P(Z <= z).
# Run: /usr/bin/python3 tests/reference/rank_tests_runs.py
from itertools import combinations
from math import sqrt
from scipy.stats import norm

def orders(a, b):
    # Every sequence of a labels 1 and b labels 2.
    for pos in combinations(range(a + b), a):
        yield tuple(1 if i in pos else 2 for i in range(a + b))

def most_runs(x, y):
    values = sorted(set(x) | set(y))
    best = {}  # last label -> most runs so far
    for v in values:
        a, b = x.count(v), y.count(v)
        nxt = {}
        for seq in orders(a, b):
            runs = 1 + sum(seq[i] != seq[i - 1] for i in range(1, len(seq)))
            if not best:
                cand = {seq[-1]: runs}
            else:
                cand = {seq[-1]: max(r + runs - (last == seq[0]) for last, r in best.items())}
            for k, r in cand.items():
                nxt[k] = max(nxt.get(k, -1), r)
        best = nxt
    return max(best.values())

def runs_test(x, y):
    n1, n2 = len(x), len(y); N = n1 + n2; m = 2 * n1 * n2
    R = most_runs(x, y)
    E = m / N + 1; sd = sqrt(m * (m - N) / (N * N * (N - 1)))
    z = (R - E + 0.5) / sd
    return R, repr(z), repr(norm.cdf(z))

A = [10, 7, 20, 14, 14, 12, 10, 23, 17, 20, 14, 13]
B = [11, 17, 21, 11, 16, 14, 17, 17, 19, 21, 7, 13]
print("InsectSprays A, B", runs_test(A, B))
print("InsectSprays A, A", runs_test(A, A))
print("shared value", runs_test([1, 2, 2], [2, 3]))
print("separated", runs_test([1, 2, 3], [4, 5, 6]))
tooth_oj = [15.2, 21.5, 17.6, 9.7, 14.5, 10, 8.2, 9.4, 16.5, 9.7, 19.7, 23.3, 23.6, 26.4, 20, 25.2, 25.8, 21.2, 14.5,
            27.3, 25.5, 26.4, 22.4, 24.5, 24.8, 30.9, 26.4, 27.3, 29.4, 23]
tooth_vc = [4.2, 11.5, 7.3, 5.8, 6.4, 10, 11.2, 11.2, 5.2, 7, 16.5, 16.5, 15.2, 17.3, 22.5, 17.3, 13.6, 14.5, 18.8,
            15.5, 23.6, 18.5, 33.9, 25.5, 26.4, 32.5, 26.7, 21.5, 23.3, 29.5]
print("ToothGrowth OJ, VC", runs_test(tooth_oj, tooth_vc))
print("e2e pairs", runs_test([1, 2, 3, 4, 5, 6], [2, 1, 4, 3, 6, 8]))
# Two samples that do not overlap (two runs): p far in the lower tail.
print("separated 30, 30", runs_test(list(range(1, 31)), list(range(31, 61))))
print("separated 60, 60", runs_test(list(range(1, 61)), list(range(61, 121))))
