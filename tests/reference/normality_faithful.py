# Expected values of the D'Agostino rows of faithful eruptions (n = 272, platykurtic: b2 = 1.50) in
# tests/procedures/test_correlation.cpp (NormalityOfAPlatykurticSample), and the kurtosis test of five values
# (NormalityOfFiveValuesHasItsKurtosisOnly), and four values, which it refuses.
# Run: /usr/bin/python3 tests/reference/normality_faithful.py   (from the repository root)
import csv
from scipy import stats

with open("tests/procedures/data/faithful.csv") as f:
    eruptions = [float(r["eruptions"]) for r in csv.DictReader(f)]
s = stats.skewtest(eruptions)
k = stats.kurtosistest(eruptions)
o = stats.normaltest(eruptions)
print("|z1|, p1, z2, p2, K2, pK")
print(", ".join("%.17g" % v for v in (abs(s.statistic), s.pvalue, k.statistic, k.pvalue, o.statistic, o.pvalue)))
k5 = stats.kurtosistest([1, 2, 4, 8, 9])
print("five values: z2, p2")
print("%.17g, %.17g" % (k5.statistic, k5.pvalue))
# Four values (NormalityOfFourValuesHasNoKurtosisTest): the published test refuses them.
try:
    stats.kurtosistest([1, 2, 3, 4])
except ValueError as e:
    print("four values:", e)
