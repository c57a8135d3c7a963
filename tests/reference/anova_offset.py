# Exact one-way F of the large-offset data sets of test_anova_one_way.cpp: every value is the double nearest to
# offset + deviation, and F is computed in rational arithmetic from those doubles.
from fractions import Fraction as Fr

def data(offset, step, groups, reps):
    cols = []
    for g in range(groups):
        cols.append([offset + step * ((g * 7 + r * 3) % 11) + step * g for r in range(reps)])
    return cols

def f_ratio(cols):
    vals = [[Fr(x) for x in c] for c in cols]
    n = sum(len(c) for c in vals); k = len(vals)
    grand = sum(sum(c) for c in vals) / n
    ssb = sum(len(c) * (sum(c) / len(c) - grand) ** 2 for c in vals)
    ssw = sum(sum((x - sum(c) / len(c)) ** 2 for x in c) for c in vals)
    return (ssb / (k - 1)) / (ssw / (n - k))

for offset, step, groups, reps in [(1e12, 1e-3, 3, 40), (1e13, 1e-2, 4, 25), (123456789012.5, 1e-4, 5, 60)]:
    print(offset, step, groups, reps, repr(float(f_ratio(data(offset, step, groups, reps)))))
