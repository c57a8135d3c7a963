# Expected values of CorrelationTest.StrongPairKeepsTheTailOfP (tests/procedures/test_correlation.cpp):
# x = 1..20 and y = x + ((7 k) mod 5 - 2) / 2, a pair with p far in the tail of cor.test.
options(digits = 17)
k <- 1:20; x <- k; y <- k + ((7 * k) %% 5 - 2) / 2
ct <- cor.test(x, y)
print(c(ct$estimate, ct$statistic, ct$p.value))
# The same tail from r with full precision: 2 pt(-|t|, n - 2)
r <- cor(x, y); t <- r * sqrt(18 / (1 - r^2)); print(c(r, t, 2 * pt(-abs(t), 18)))

# Expected values of CorrelationTest.SkewedSampleKeepsTheTailOfP: v = exp(k / 6), k = 1..80. lillie.test,
# shapiro.test and D'Agostino's statistics by dagostino.R, their p from the upper tails
# themselves (2 pnorm(-|Z|), pchisq(lower.tail = FALSE)) so that no digit is lost to 1 - CDF.
library(nortest)
# dagostino.R stands beside this script, whatever the working folder.
here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
source(file.path(here, "dagostino.R"))
v <- exp((1:80) / 6)
z <- dagostino(v)
print(c(z[["Z1"]], 2 * pnorm(-abs(z[["Z1"]])), z[["Z2"]], 2 * pnorm(-abs(z[["Z2"]])), z[["K2"]],
        pchisq(z[["K2"]], 2, lower.tail = FALSE)))
s <- shapiro.test(v); l <- lillie.test(v)
print(c(l$statistic, l$p.value, s$statistic, s$p.value))
