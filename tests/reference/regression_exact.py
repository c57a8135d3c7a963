# Exact least squares for tests/procedures/test_regression_linear.cpp where R's lm itself cancels: the normal
# equations solved in rational arithmetic (fractions) on the data's exact binary values, square roots and t tails
# in 40-digit mpmath. Run with a python3 that has mpmath.
from fractions import Fraction as F
import mpmath

mpmath.mp.dps = 40


def mp(q):
    return mpmath.mpf(q.numerator) / q.denominator


def exact_fit(cols, y, w=None):
    """Coefficients (constant first), standard errors, t, two-sided p and SSE of y on a constant and cols."""
    n = len(y)
    X = [[F(1)] + [F(c[t]) for c in cols] for t in range(n)]
    Y = [F(v) for v in y]
    W = [F(1)] * n if w is None else [F(v) for v in w]
    p = len(X[0])
    A = [[sum(W[t] * X[t][i] * X[t][j] for t in range(n)) for j in range(p)] for i in range(p)]
    b = [sum(W[t] * X[t][i] * Y[t] for t in range(n)) for i in range(p)]
    M = [A[i][:] + [F(int(i == j)) for j in range(p)] for i in range(p)]
    for c in range(p):
        piv = next(r for r in range(c, p) if M[r][c] != 0)
        M[c], M[piv] = M[piv], M[c]
        d = M[c][c]
        M[c] = [v / d for v in M[c]]
        for r in range(p):
            if r != c and M[r][c] != 0:
                f = M[r][c]
                M[r] = [u - f * v for u, v in zip(M[r], M[c])]
    inv = [row[p:] for row in M]
    beta = [sum(inv[i][j] * b[j] for j in range(p)) for i in range(p)]
    res = [Y[t] - sum(beta[i] * X[t][i] for i in range(p)) for t in range(n)]
    sse = sum(W[t] * res[t] ** 2 for t in range(n))
    dfe = sum(1 for v in W if v > 0) - p
    se = [mpmath.sqrt(mp(sse / dfe * inv[i][i])) for i in range(p)]
    t = [mp(beta[i]) / se[i] for i in range(p)]
    pv = [mpmath.betainc(dfe / 2, 0.5, 0, dfe / (dfe + ti ** 2), regularized=True) for ti in t]
    return [mp(v) for v in beta], se, t, pv, mp(sse)


def show(label, fit):
    print("//", label)
    for name, v in zip(("coef", "se", "t", "p"), fit[:4]):
        print(name, "{", ", ".join(mpmath.nstr(x, 17) for x in v), "}")
    print("SSE", mpmath.nstr(fit[4], 17))


# Nearly collinear predictors: x2 = 2 x1 + 1e-7 d (relative pivot of x2 after x1: 3.9e-8). The constant's error
# comes from the factor of the QR, not from 1/n + mx' (X'X)^-1 mx.
x1 = [101, 102.5, 103, 104.25, 105, 106.75, 107, 108.5]
x2 = [202.0000001, 204.9999998, 206.0, 208.5000003, 209.9999999, 213.5000002, 213.9999997, 217.0]  # 2 x1 + 1e-7 d
y = [154.25, 156.5, 157, 158.75, 160, 161.5, 163.25, 163.75]
w = [1, 2, 1, 0.5, 1.5, 1, 2, 1]
show("3001 nearly collinear", exact_fit([x1, x2], y))
show("3009 nearly collinear, weights w", exact_fit([x1, x2], y, w))


def exact_r2(cols, y):
    """R2 of y on a constant and cols, and its F on (k, n - k - 1) degrees of freedom with the upper tail."""
    n, k = len(y), len(cols)
    fit = exact_fit(cols, y)
    ybar = sum(F(v) for v in y) / n
    sst = mp(sum((F(v) - ybar) ** 2 for v in y))
    r2 = 1 - fit[4] / sst
    dfe = n - k - 1
    f = (r2 / k) / ((1 - r2) / dfe)
    p = mpmath.betainc(dfe / 2, k / 2, 0, dfe / (dfe + k * f), regularized=True)
    return r2, f, p


def partial(t, dfe):
    """The partial correlation of a predictor with y, the others held fixed, from its t."""
    return t / mpmath.sqrt(t ** 2 + dfe)


# The same design through the correlation-based procedures (test_regression_core.cpp): the two-predictor model
# of 3003's candidate, 3004's first step and 3006's second step, and 3007's regressions of each variable on the
# others.
fit = exact_fit([x1, x2], y)
r2, f, p = exact_r2([x1, x2], y)
r2_1, f_1, p_1 = exact_r2([x1], y)
print("// correlation-based procedures, nearly collinear")
print("R2", mpmath.nstr(r2, 17), "F", mpmath.nstr(f, 17), "p", mpmath.nstr(p, 17))
print("partial x1", mpmath.nstr(partial(fit[2][1], 5), 17), "x2", mpmath.nstr(partial(fit[2][2], 5), 17))
fin = (r2 - r2_1) * 5 / (1 - r2)
print("3003 candidate x2: partial", mpmath.nstr(mpmath.sqrt((r2 - r2_1) / (1 - r2_1)), 17), "F", mpmath.nstr(fin, 17),
      "p", mpmath.nstr(mpmath.betainc(2.5, 0.5, 0, 5 / (5 + fin), regularized=True), 17))
for name, target, others in (("x1", x1, [x2, y]), ("x2", x2, [x1, y])):
    r2v, fv, pv = exact_r2(others, target)
    print("3007", name, "R2", mpmath.nstr(r2v, 17), "F", mpmath.nstr(fv, 17))


# 3002: degree 6 in raw calendar years 1900, 1905, ..., 2000 (R's lm drops the high powers as collinear): the fit
# on the raw powers themselves, exactly.
years = list(range(1900, 2001, 5))
yv = [12.5, 14.25, 13.75, 16.5, 18.25, 17.5, 19.75, 22.5, 21.25, 24.5, 26.75, 25.5, 28.25, 31.5, 30.75, 33.25, 36.5,
      35.75, 38.25, 41.5, 40.25]
fit6 = exact_fit([[F(v) ** j for v in years] for j in range(1, 7)], yv)
r2_6, f_6, p_6 = exact_r2([[F(v) ** j for v in years] for j in range(1, 7)], yv)
show("3002 degree 6 in raw years", fit6)
print("R2", mpmath.nstr(r2_6, 17), "F", mpmath.nstr(f_6, 17), "p", mpmath.nstr(p_6, 17))
