# Expected values of CorrelationTest.StrongPairKeepsTheTailOfP (tests/procedures/test_correlation.cpp):
# x = 1..20 and y = x + ((7 k) mod 5 - 2) / 2, a pair with p far in the tail of cor.test.
options(digits = 17)
k <- 1:20; x <- k; y <- k + ((7 * k) %% 5 - 2) / 2
ct <- cor.test(x, y)
print(c(ct$estimate, ct$statistic, ct$p.value))
# The same tail from r with full precision: 2 pt(-|t|, n - 2)
r <- cor(x, y); t <- r * sqrt(18 / (1 - r^2)); print(c(r, t, 2 * pt(-abs(t), 18)))
