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

# Tukey B on PlantGrowth (means ranked trt1 < ctrl < trt2, 10 per group, 27 error df): the mean of the p of the
# range of the r means a pair spans and the p of the range of all k = 3 means.
a <- summary(aov(weight ~ group, PlantGrowth))[[1]]; mse <- a$`Mean Sq`[2]
m <- tapply(PlantGrowth$weight, PlantGrowth$group, mean)
q <- abs(c(m[1] - m[2], m[1] - m[3], m[2] - m[3])) / sqrt(mse / 10)
r <- c(2, 2, 3)
cat("tukeyB q:", g(q), "\n")
cat("tukeyB p:", g((ptukey(q, r, 27, lower.tail = FALSE) + ptukey(q, 3, 27, lower.tail = FALSE)) / 2), "\n")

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
