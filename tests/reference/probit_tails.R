# Expected values of tests/procedures/test_probit.cpp: GroupFarInATailIsFitted, StandardErrorOfLD50DoesNotMoveWithTheLevel,
# FlatResponsePutsOuterPercentilesBeyondTheDoubleRange and
# the maximum-likelihood half of LeastSquaresWithoutCentralProbitsHasNoErrorOfLD50.
options(digits = 17)
p17 <- function(label, x) cat(label, paste(sprintf("%.17g", x), collapse = ", "), "\n")
# glm's probit line on log10 dose; LD50 = 10^x50 with x50 = -intercept / slope, its delta-method SE, and
# Fieller's limits at level alpha (homogeneous: t from the normal).
fit <- function(dose, r, n, alpha = 0.05) {
  x <- log10(dose)
  m <- glm(cbind(r, n - r) ~ x, family = binomial(link = "probit"))
  a <- coef(m)[1]; b <- coef(m)[2]; V <- vcov(m)
  x50 <- -a / b
  grad <- c(-1 / b, a / b^2)
  se <- sqrt(drop(t(grad) %*% V %*% grad))
  t <- qnorm(1 - alpha / 2)
  g <- t^2 * V[2, 2] / b^2
  # Fieller: the roots in x of (a + b x)^2 = t^2 (V11 + 2 x V12 + x^2 V22)
  A <- b^2 - t^2 * V[2, 2]; B <- 2 * (a * b - t^2 * V[1, 2]); C <- a^2 - t^2 * V[1, 1]
  roots <- sort((-B + c(-1, 1) * sqrt(B^2 - 4 * A * C)) / (2 * A))
  p17("  slope intercept(+5) x50 se(x50) LD50 g", c(b, a + 5, x50, se, 10^x50, g))
  p17("  Fieller LCL UCL", 10^roots)
  p17("  pearson chi2", sum(residuals(m, type = "pearson")^2))
  invisible(m)
}
cat("far tail: doses 1, 2, 4, 8, 16 and 30000\n")
fit(c(1, 2, 4, 8, 16, 30000), c(2, 5, 9, 14, 17, 20), rep(20, 6))
cat("levels 10 % and 0.1 %: the same SE, other limits\n")
for (al in c(0.10, 0.001)) fit(c(1, 2, 4, 8, 16), c(2, 5, 9, 14, 17), rep(20, 5), al)
cat("no empirical probit between 3.5 and 6.5\n")
fit(c(1, 2, 4, 8), c(0, 1, 49, 50), rep(50, 4))

# The delta method's error of log10 LD50 (and of LD50) on Bliss's beetles (BlissDataAgainstR) and on the budworm
# survivors (FallingResponseHasPositiveErrors): x50, se(x50), (10^(x50 + se) - 10^(x50 - se)) / 2.
dse <- function(dose, r, n) {
  x <- log10(dose); m <- glm(cbind(r, n - r) ~ x, family = binomial(link = "probit"))
  a <- coef(m)[1]; b <- coef(m)[2]; V <- vcov(m); grad <- c(-1 / b, a / b^2)
  x50 <- -a / b; se <- sqrt(drop(t(grad) %*% V %*% grad))
  p17("  x50 se LD50se", c(x50, se, (10^(x50 + se) - 10^(x50 - se)) / 2))
}
dose <- round(10^c(1.6907, 1.7242, 1.7552, 1.7842, 1.8113, 1.8369, 1.8610, 1.8839), 4)
dse(dose, c(6, 13, 18, 28, 52, 53, 61, 60), c(59, 60, 62, 56, 63, 59, 62, 60))
dse(c(1, 2, 4, 8, 16, 32), c(19, 16, 11, 7, 2, 0), rep(20, 6))
cat("a flat response: slope near 0, the percentiles' log doses hundreds of decades away\n")
# (the percentiles' log doses follow from this line and the report's own probits)
fit(c(1, 10, 100, 1000, 10000), c(50, 51, 49, 50, 50), rep(100, 5))
