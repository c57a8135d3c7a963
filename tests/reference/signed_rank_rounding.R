# Expected values of the signed-rank test on differences that are tiny in absolute terms
# (tests/procedures/test_rank_tests.cpp, TwoRelatedRoundingLevel). The test scales and moves integer pairs; the
# statistics do not depend on that, so R ranks the integer pairs, where ties and zeros are exact.
# T = the smaller signed-rank sum (R's V or n(n+1)/2 - V); z without a tie correction, as the report computes it;
# the sign test as in rank_tests.R.
options(digits = 17)
p17 <- function(label, x) cat(label, sprintf("%.17g", x), "\n")
signed <- function(a, b) {
  d <- a - b; n0 <- length(d); d <- d[d != 0]; n <- length(d)
  w <- wilcox.test(a, b, paired = TRUE, exact = FALSE, correct = FALSE)
  V <- unname(w$statistic); T <- min(V, n * (n + 1) / 2 - V)
  z <- abs((T - n * (n + 1) / 4) / sqrt(n * (n + 1) * (2 * n + 1) / 24))
  s <- min(sum(d < 0), sum(d > 0)); s <- s + ifelse(s < n / 2, 0.5, ifelse(s > n / 2, -0.5, 0))
  zs <- abs((s - n / 2) / sqrt(n) * 2)
  p17("N NSign T z p", c(n0, n, T, z, 2 * pnorm(-z)))
  p17("sign z p", c(zs, 2 * pnorm(-zs)))
  # Without ties among the non-zero differences R's own z and p are the report's.
  if (!any(duplicated(abs(d)))) p17("R p (correct = FALSE)", w$p.value)
}
# Tied differences (2 three times, 3 five times, 6 twice) and two zeros, from pairs of different sizes.
signed(c(12, 15, 9, 20, 7, 14, 11, 18, 10, 16, 13, 8, 25, 31),
       c(10, 13, 9, 14, 9, 11, 14, 12, 7, 19, 10, 8, 23, 24))
# No tied differences, one zero.
signed(c(101, 205, 333, 412, 150, 270, 388, 199, 240, 310),
       c(100, 202, 333, 417, 158, 259, 401, 213, 261, 288))
