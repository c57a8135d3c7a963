# Expected values of test_anova_factorial.cpp for a three-way design of random factors whose composite error term
# for factor 1 has a Satterthwaite df of about 0.006: MS(AB) + MS(AC) - MS(ABC) nearly cancels. The data are pure
# effects (A: 3 levels, B and C: 2, two replicates at +-e), so the mean squares are exact fractions; p is R's
# pf(F, 2, df, lower.tail = FALSE) (tests/reference/anova_factorial.R). Run with /usr/bin/python3.
from fractions import Fraction as F

a_eff = [F(5), F(0), F(-5)]
p_eff = [F(1), F(-1), F(0)]   # A x B: p_i v_j
q_eff = [F(1), F(0), F(-1)]   # A x C: q_i w_k
u_eff = [F(1), F(-2), F(1)]   # A x B x C: gamma u_i v_j w_k
gamma = F("0.79")
sign = [1, -1]
rows = []
for i in range(3):
    for j in range(2):
        for k in range(2):
            e = F(3 + i + j + k, 10)
            mean = 100 + a_eff[i] + 2 * sign[j] + sign[k] + p_eff[i] * sign[j] + q_eff[i] * sign[k] + \
                gamma * u_eff[i] * sign[j] * sign[k]
            rows += [(i + 1, j + 1, k + 1, mean + e), (i + 1, j + 1, k + 1, mean - e)]
print("y", ", ".join(str(float(r[3])) for r in rows))
n, N = 2, len(rows)
grand = sum(r[3] for r in rows) / N


def between(idx):
    groups = {}
    for r in rows:
        groups.setdefault(tuple(r[t] for t in idx), []).append(r[3])
    return sum(len(v) * (sum(v) / len(v) - grand) ** 2 for v in groups.values())


A, B, C = between([0]), between([1]), between([2])
AB, AC, BC = between([0, 1]) - A - B, between([0, 2]) - A - C, between([1, 2]) - B - C
ABC = between([0, 1, 2]) - A - B - C - AB - AC - BC
ms = {"A": A / 2, "AB": AB / 2, "AC": AC / 2, "ABC": ABC / 2}
den = ms["AB"] + ms["AC"] - ms["ABC"]
df = den * den / (ms["AB"] ** 2 / 2 + ms["AC"] ** 2 / 2 + ms["ABC"] ** 2 / 2)
print("SS A", float(A), "MS", {k: float(v) for k, v in ms.items()}, "error MS", float(den), "df", repr(float(df)),
      "F", repr(float(ms["A"] / den)))
