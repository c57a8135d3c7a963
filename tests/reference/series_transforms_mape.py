# MAPE of simple exponential smoothing started at the mean: the mean over the values that are not zero of
# |e_j / x_j| (in percent). Run: /usr/bin/python3 series_transforms_mape.py
from fractions import Fraction as F
def mape(x, alpha):
    s = sum(F(v) for v in x) / len(x); e = F(x[0]) - s; terms = []
    for j, v in enumerate(x):
        if j > 0:
            s = F(alpha) * e + s; e = F(v) - s
        if v != 0: terms.append(abs(e / F(v)))
    return float(100 * sum(terms) / len(terms)) if terms else float('nan')
for x in ([0, 0, 0, 0, 4], [2, 0, 3, 0, 5, 4], [0, 0, 0, 0]):
    print(x, repr(mape(x, 0.1)))
