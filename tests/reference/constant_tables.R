# Expected values of tests/procedures/test_constant_tables.cpp: the constants the procedures hold in tables or
# short formulas, from their definitions. Run: Rscript constant_tables.R
g <- function(v) paste(sprintf("%.17g", v), collapse = ", ")

# Control charts, subgroups of n = 2 .. 25: d2 = E(R) and d3 = sd(R) of the range R of n standard normals, by
# integration; D3 = max(0, 1 - 3 d3 / d2), D4 = 1 + 3 d3 / d2, A2 = 3 / (d2 sqrt(n)); c4 = E(s) / sigma.
d2 <- function(n) integrate(function(t) 1 - pnorm(t)^n - (1 - pnorm(t))^n, -Inf, Inf, rel.tol = 1e-12)$value
er2 <- function(n) integrate(function(y) sapply(y, function(yy) integrate(function(t)
  1 - pnorm(yy)^n - (1 - pnorm(t))^n + (pnorm(yy) - pnorm(t))^n, -Inf, yy, rel.tol = 1e-12)$value), -Inf, Inf,
  rel.tol = 1e-11)$value
n <- 2:25
D2 <- sapply(n, d2); D3sd <- sqrt(2 * sapply(n, er2) - D2^2)
cat("d2:", g(D2), "\n")
cat("d3:", g(D3sd), "\n")
cat("D3:", g(pmax(0, 1 - 3 * D3sd / D2)), "\n")
cat("D4:", g(1 + 3 * D3sd / D2), "\n")
cat("A2:", g(3 / (D2 * sqrt(n))), "\n")
# The published three-decimal tables of D3 and D4 (as printed in quality-control texts) round d2 and d3 of older
# computations, so a few entries stand one unit of the third decimal off the rounded integrals: each lies within
# 0.001 of the integral.
pubD3 <- c(0, 0, 0, 0, 0, 0.076, 0.136, 0.184, 0.223, 0.256, 0.283, 0.307, 0.328, 0.347, 0.363, 0.378, 0.391,
           0.403, 0.415, 0.425, 0.434, 0.443, 0.451, 0.459)
pubD4 <- c(3.267, 2.574, 2.282, 2.114, 2.004, 1.924, 1.864, 1.816, 1.777, 1.744, 1.717, 1.693, 1.672, 1.653,
           1.637, 1.622, 1.608, 1.597, 1.585, 1.575, 1.566, 1.557, 1.548, 1.541)
stopifnot(abs(pubD3 - pmax(0, 1 - 3 * D3sd / D2)) < 0.001, abs(pubD4 - (1 + 3 * D3sd / D2)) < 0.001)
cat("published D3:", g(pubD3), "\n")
cat("published D4:", g(pubD4), "\n")
cat("n off the rounded integral:", n[round(pubD3 - pmax(0, 1 - 3 * D3sd / D2), 3) != 0 |
                                   round(pubD4 - (1 + 3 * D3sd / D2), 3) != 0], "\n")
c4 <- sqrt(2 / (n - 1)) * exp(lgamma(n / 2) - lgamma((n - 1) / 2))
cat("c4:", g(c4), "\n")
# The S chart's limits as multiples of the mean standard deviation: B3 = max(0, 1 - 3 sqrt(1 - c4^2) / c4), B4.
cat("B3:", g(pmax(0, 1 - 3 * sqrt(1 - c4^2) / c4)), "\n")
cat("B4:", g(1 + 3 * sqrt(1 - c4^2) / c4), "\n")

# Tukey B: a pair r means apart is significant when q reaches the mean of the critical values of k and of r means;
# its p is the level at which that mean equals q. At that level the two critical values are q + t and q - t, so
# t is the root where the upper tails of k means at q + t and of r means at q - t meet (tukey_upper integrates the
# studentized range directly; 2 means have a closed form). qtukey's root on alpha and the former rule (the mean of
# the two p) are printed beside. PlantGrowth (trt1 < ctrl < trt2, 10 per group, 27 error df), then four groups of
# 5 with MSE 5 (q = the difference) and 20 error df. About 4 minutes.
source("studentized_range.R")
upper <- function(q, r, df)
  if (q <= 0) 1 else if (r == 2) 2 * pt(q / sqrt(2), df, lower.tail = FALSE) else tukey_upper(q, r, df)
tukeyb_p <- function(q, r, k, df) {
  if (r == k) return(upper(q, k, df))
  t <- uniroot(function(t) log(upper(q + t, k, df)) - log(upper(q - t, r, df)), c(0, q), tol = 1e-15 * q)$root
  upper(q + t, k, df)
}
by_qtukey <- function(q, r, k, df) uniroot(function(a) (qtukey(a, k, df, lower.tail = FALSE) +
  qtukey(a, r, df, lower.tail = FALSE)) / 2 - q, c(1e-9, 0.99), tol = 1e-14)$root
crit <- function(r, k, df) (qtukey(0.05, k, df, lower.tail = FALSE) + qtukey(0.05, r, df, lower.tail = FALSE)) / 2
tukeyb <- function(q, r, k, df) {
  cat("tukeyB q:", g(q), "\n")
  cat("tukeyB p:", g(mapply(tukeyb_p, q, r, k, df)), "\n")
  cat("  by qtukey:", g(mapply(by_qtukey, q, r, k, df)), "\n")
  cat("  critical (5%):", g(mapply(crit, r, k, df)), "\n")
  cat("  mean of the two p (the former rule):", g((mapply(upper, q, r, df) + mapply(upper, q, k, df)) / 2), "\n")
}
a <- summary(aov(weight ~ group, PlantGrowth))[[1]]; mse <- a$`Mean Sq`[2]
m <- tapply(PlantGrowth$weight, PlantGrowth$group, mean)
tukeyb(abs(c(m[1] - m[2], m[1] - m[3], m[2] - m[3])) / sqrt(mse / 10), c(2, 2, 3), 3, 27)
tukeyb(c(3.47, 6, 8.5, 2.53, 5.03, 2.5), c(2, 3, 4, 2, 3, 2), 4, 20)

# Sample size of a prevalence survey: n0 = z^2 P (1 - P) / D^2, with a population N: N n0 / (n0 + N - 1); with no
# prevalence log((1 - C) / 2) / log(1 - D). Unrounded, as (confidence, population, P, D).
ss <- function(C, N, P, D) {
  z <- qnorm(1 - (1 - C) / 2)
  if (P == 0) return(log((1 - C) / 2) / log(1 - D))
  n0 <- z^2 * P * (1 - P) / D^2
  if (N > 0) N * n0 / (n0 + N - 1) else n0
}
cases <- list(c(0.95, 22, 0.5, 0.1), c(0.95, 0, 0.5, 0.05), c(0.99, 60, 0.3, 0.05), c(0.9, 2, 0.5, 0.5),
              c(0.95, 0, 0, 0.05), c(0.95, 400, 0.1, 0.03))
for (k in cases) cat("sample size", g(k), ":", g(ss(k[1], k[2], k[3], k[4])), "\n")

# Lilliefors p (Dallal and Wilkinson's approximation; for n > 100, D scaled by (n / 100)^0.49 and n taken as 100;
# above 0.1 the quartics in K = D (sqrt(n) - 0.01 + 0.85 / sqrt(n)) of that same D and n).
lp <- function(D, n) {
  if (n > 100) { D <- D * (n / 100)^0.49; n <- 100 }
  p <- exp(-7.01256 * D^2 * (n + 2.78019) + 2.99587 * D * sqrt(n + 2.78019) - 0.122119 + 0.974598 / sqrt(n) +
           1.67997 / n)
  if (p > 0.1) {
    K <- D * (sqrt(n) - 0.01 + 0.85 / sqrt(n))
    p <- if (K <= 0.302) 1 else if (K <= 0.5) 2.76773 - 19.828315 * K + 80.709644 * K^2 - 138.55152 * K^3 +
      81.218052 * K^4 else if (K <= 0.9) -4.901232 + 40.662806 * K - 97.490286 * K^2 + 94.029866 * K^3 -
      32.355711 * K^4 else if (K <= 1.31) 6.198765 - 19.558097 * K + 23.186922 * K^2 - 12.234627 * K^3 +
      2.423045 * K^4 else 0
  }
  p
}
for (D in c(0.08, 0.06, 0.05)) cat("lilliefors n 150 D", g(D), ":", g(lp(D, 150)), "\n")
