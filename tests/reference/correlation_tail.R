# Expected values of CorrelationTest.StrongPairKeepsTheTailOfP (tests/procedures/test_correlation.cpp):
# x = 1..20 and y = x + ((7 k) mod 5 - 2) / 2, a pair with p far in the tail of cor.test.
options(digits = 17)
k <- 1:20; x <- k; y <- k + ((7 * k) %% 5 - 2) / 2
ct <- cor.test(x, y)
print(c(ct$estimate, ct$statistic, ct$p.value))
# The same tail from r with full precision: 2 pt(-|t|, n - 2)
r <- cor(x, y); t <- r * sqrt(18 / (1 - r^2)); print(c(r, t, 2 * pt(-abs(t), 18)))

# Expected values of CorrelationTest.SkewedSampleKeepsTheTailOfP: v = exp(k / 6), k = 1..80. lillie.test,
# shapiro.test and D'Agostino's statistics by the formulas of correlation.R, their p from the upper tails
# themselves (2 pnorm(-|Z|), pchisq(lower.tail = FALSE)) so that no digit is lost to 1 - CDF.
library(nortest)
v <- exp((1:80) / 6)
n <- length(v); d <- v - mean(v); m2 <- mean(d^2); m3 <- mean(d^3); m4 <- mean(d^4)
b1 <- m3^2 / m2^3; Y <- sqrt(b1 * (n + 1) * (n + 3) / (6 * (n - 2)))
B <- 3 * (n^2 + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2) * (n + 5) * (n + 7) * (n + 9))
W2 <- sqrt(2 * B - 2) - 1; delta <- 1 / sqrt(log(sqrt(W2))); a <- sqrt(2 / (W2 - 1))
Z1 <- delta * log(Y / a + sqrt((Y / a)^2 + 1))
b2 <- m4 / m2^2
xx <- (b2 - 3 * (n - 1) / (n + 1)) * (n + 1) * sqrt((n + 3) * (n + 5)) / sqrt(24 * n * (n - 2) * (n - 3))
sb <- 6 * (n^2 - 5 * n + 2) / ((n + 7) * (n + 9)) * sqrt(6 * (n + 3) * (n + 5) / (n * (n - 2) * (n - 3)))
A <- 6 + (8 / sb) * (2 / sb + sqrt(1 + 4 / sb^2))
Z2 <- ((1 - 2 / (9 * A)) - ((1 - 2 / A) / (1 + xx * sqrt(2 / (A - 4))))^(1 / 3)) / sqrt(2 / (9 * A))
K2 <- Z1^2 + Z2^2
print(c(Z1, 2 * pnorm(-abs(Z1)), Z2, 2 * pnorm(-abs(Z2)), K2, pchisq(K2, 2, lower.tail = FALSE)))
s <- shapiro.test(v); l <- lillie.test(v)
print(c(l$statistic, l$p.value, s$statistic, s$p.value))
