# Expected values of test_anova_repeated.cpp for profiles without an error term: every subject is its own level
# plus the measure's effect (y = s + m, typed as decimals), so the within-subject error of 2006, 2007 and 2008
# and every interaction with the measures are 0 in exact arithmetic. Sums of squares by their definitions over
# the decimals as fractions; run with /usr/bin/python3.
from fractions import Fraction as F

s = [F(x) for x in ("10.1", "20.3", "30.7", "0.9", "15.5", "7.25", "12.6", "3.3")]
m = [F(x) for x in ("0.1", "0.25", "1.7")]
A = [1, 1, 1, 1, 2, 2, 2, 2]
B = [1, 1, 2, 2, 1, 1, 2, 2]
y = [[si + mj for mj in m] for si in s]
print("data", [[str(float(v)) for v in row] for row in y])
N, k = len(s), len(m)
grand = sum(map(sum, y)) / (N * k)


def ss_between(keys):
    """Sum over groups of count * (group mean - grand)^2, the groups given by keys(i, j)."""
    groups = {}
    for i in range(N):
        for j in range(k):
            groups.setdefault(keys(i, j), []).append(y[i][j])
    return sum(len(v) * (sum(v) / len(v) - grand) ** 2 for v in groups.values())


total = sum((v - grand) ** 2 for row in y for v in row)
subjects = ss_between(lambda i, j: i)
within = total - subjects
ssA = ss_between(lambda i, j: A[i])
ssB = ss_between(lambda i, j: B[i])
ssC = ss_between(lambda i, j: j)
ssAB = ss_between(lambda i, j: (A[i], B[i])) - ssA - ssB
ssAC = ss_between(lambda i, j: (A[i], j)) - ssA - ssC
ssBC = ss_between(lambda i, j: (B[i], j)) - ssB - ssC
ssABC = ss_between(lambda i, j: (A[i], B[i], j)) - ssA - ssB - ssC - ssAB - ssAC - ssBC
f = lambda x: repr(float(x))
print("2006 A", f(ssA), "subjects", f(subjects - ssA), "B", f(ssC), "AB", f(ssAC), "BxS", f(within - ssC - ssAC),
      "F(A)", f((ssA / 1) / ((subjects - ssA) / (N - 2))))
print("2008 subjects", f(subjects), "treatments", f(ssC), "residual", f(within - ssC))
between_error = subjects - ss_between(lambda i, j: (A[i], B[i]))
print("2007 A", f(ssA), "B", f(ssB), "AB", f(ssAB), "between error", f(between_error), "C", f(ssC), "AC", f(ssAC),
      "BC", f(ssBC), "ABC", f(ssABC), "within error", f(within - ssC - ssAC - ssBC - ssABC))
ms_error = between_error / 4
print("2007 F(A)", f(ssA / ms_error), "F(B)", f(ssB / ms_error), "F(AB)", f(ssAB / ms_error))
