# Quantiles of the beta distribution in its tails, for test_distributions.cpp (BetaDistribution): the x with
# I_x(a, b) = p found by bisection on ln x in 60-digit arithmetic; near 1 through the complement,
# I_y(b, a) = q with y = 1 - x. Run with /usr/bin/python3 (mpmath).
import mpmath as m

m.mp.dps = 60


def lower_quantile(a, b, p):
    lo, hi = m.mpf(-20000), m.mpf(0)
    for _ in range(400):
        mid = (lo + hi) / 2
        if m.betainc(a, b, 0, m.e**mid, regularized=True) < p:
            lo = mid
        else:
            hi = mid
    return m.e**((lo + hi) / 2)


# (q, a, b): 1 - x, the complement of the quantile at p = 1 - q.
for q, a, b in [("1e-20", 30, 2), ("1e-300", 3, "0.5"), ("0.25", "0.05", "0.05")]:
    print("1 - x", q, a, b, m.nstr(lower_quantile(m.mpf(b), m.mpf(a), m.mpf(q)), 17))
# (p, a, b): x itself.
print("x", "1e-30", 2, 5, m.nstr(lower_quantile(2, 5, m.mpf("1e-30")), 17))
