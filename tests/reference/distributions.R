# Expected values of tests/numeric/test_distributions.cpp and test_math_functions.cpp.
# Run: Rscript tests/reference/distributions.R   (prints the table rows pasted into the tests)
f <- function(x) sprintf("%.17g", x)
rows <- function(name, args, values) {
  cat("//", name, "\n")
  for (i in seq_along(values)) cat("{", paste(c(sapply(args, function(a) f(a[i])), f(values[i])), collapse = ", "), "},\n")
}

# Distribution functions
x <- c(-8, -5, -3, -1.96, -0.5, 0, 0.3, 1, 1.96, 2.5, 4, 6, 9)
rows("NormalProbability lower", list(x), pnorm(x))
x <- c(0, 0.5, 1, 1.96, 3, 5)
rows("NormalTwoSidedTail", list(x), 2 * pnorm(-x))
p <- c(1e-10, 1e-5, 0.001, 0.025, 0.2, 0.5, 0.7, 0.975, 0.999999)
rows("NormalQuantile", list(p), qnorm(p))
t <- c(-40, -3, -1.5, -0.2, 0.7, 2, 2, 5, 12)
df <- c(3, 1, 3.5, 10, 25, 10, 200, 4, 30)
rows("TProbability lower", list(t, df), pt(t, df))
p <- c(1e-6, 0.01, 0.1, 0.3, 0.6, 0.9, 0.975, 0.995, 0.9999, 1e-12)
df <- c(5, 1, 2.5, 12, 40, 7, 10, 3, 60, 1)
rows("TQuantile", list(p, df), qt(p, df))
q <- c(1e-300, 1e-18, 1e-6, 0.025, 0.3, 0.5, 0.8, 1e-300)
df <- c(9, 9, 2.5, 10, 1, 4, 12, 1)
# qt loses digits at 1e-300 (pt of its answer is 1.00000000018e-300): there the root of pt's log tail instead.
qtail <- function(q, df) {
  if (q > 1e-250) return(qt(q, df, lower.tail = FALSE))
  if (df == 1) return(1 / tanpi(q))  # Cauchy: P(T > t) = 1/2 - atan(t) / pi
  exp(uniroot(function(l) pt(exp(l), df, lower.tail = FALSE, log.p = TRUE) - log(q), c(0, 800), tol = 1e-14)$root)
}
rows("TUpperQuantile", list(q, df), mapply(qtail, q, df))
F <- c(0.01, 0.3, 1, 2.5, 4, 10, 50)
den <- c(5, 12, 10, 20, 7, 30, 2)
num <- c(3, 1, 10, 3, 2.5, 8, 6)
rows("FProbability lower (F, dfDen, dfNum)", list(F, den, num), pf(F, num, den))
p <- c(0.001, 0.05, 0.5, 0.9, 0.95, 0.99, 0.999999)
den <- c(8, 15, 10, 40, 20, 6, 1)
num <- c(4, 2, 10, 5, 3, 1, 1)
rows("FQuantile (p, dfDen, dfNum)", list(p, den, num), qf(p, num, den))
x <- c(0.001, 0.5, 3.84, 10, 60, 100, 150)
df <- c(1, 2, 1, 15, 80, 80, 3)
rows("ChiSquareProbability lower", list(x, df), pchisq(x, df))
x <- c(0.2, 1, 2.5, 7, 40)
scale <- c(1, 2, 0.5, 1.5, 0.1)   # a rate
shape <- c(0.3, 2, 4.5, 10, 2)
rows("GammaCDFAt (x, Scale, Shape)", list(x, scale, shape), pgamma(x, shape, rate = scale))
p <- c(0.001, 0.3, 0.5, 0.9, 0.999)
rows("GammaQuantileAt (p, Scale, Shape)", list(p, scale, shape), qgamma(p, shape, rate = scale))
x <- c(0.001, 0.1, 0.35, 0.5, 0.8, 0.97, 0.5)
a <- c(0.5, 2, 3, 5, 0.7, 30, 200)
b <- c(0.5, 5, 3, 5, 4, 2, 180)
rows("BetaLowerPair (x, A, B)", list(x, a, b), pbeta(x, a, b))
p <- c(0.001, 0.1, 0.35, 0.5, 0.8, 0.97, 0.5)
rows("BetaQuantilePair (p, A, B)", list(p, a, b), qbeta(p, a, b))
x <- c(1e-5, 0.1, 0.5, 1.5, 3, 6.5, 7, 10, 100, 1e5, 1e10)
rows("LnGamma", list(x), lgamma(x))
q <- c(0.5, 2, 3.5, 3.5, 4.2, 5, 6, 1.8, 3)
df <- c(10, 5, 20, 20, 3, 2, 60, 500, 1000)
r <- c(2, 3, 4, 10, 3, 5, 20, 2, 6)
# Every finite df is integrated (R's ptukey, too, takes only df > 25000 as infinite).
rows("StudentizedRangeP (q, df, r)", list(q, df, r), ptukey(q, r, df, lower.tail = FALSE))
# At R's 5 % critical value just below and above 120 df and far beyond: the upper tail is 0.05.
df <- c(120, 121, 121, 200, 200, 1000, 1000, 1e4, 1e4, 1e4, 25000, 30000)
r <- c(3, 3, 10, 2, 20, 3, 10, 2, 5, 20, 4, 6)
q <- qtukey(0.95, r, df)
rows("StudentizedRangeP at qtukey(0.95, r, df) (q, df, r)", list(q, df, r), ptukey(q, r, df, lower.tail = FALSE))
cat("// StudentizedRangeP(4, 120, r) - StudentizedRangeP(4, 121, r) for r = 3, 10\n",
    f(ptukey(4, c(3, 10), 120, lower.tail = FALSE) - ptukey(4, c(3, 10), 121, lower.tail = FALSE)), "\n")
x <- c(0, 0.5, 2, 10)
shape <- c(1.5, 0.8, 2, 3)
scale <- c(2, 1, 3, 7)
rows("WeibullCDF (Shape, Scale, x)", list(shape, scale, x), pweibull(x, shape, scale))
p <- c(0, 0.1, 0.5, 0.99)
rows("WeibullQuantile (Shape, Scale, p)", list(shape, scale, p), qweibull(p, shape, scale))
cat("// TQuantile(0.995, 10) for the 1 % level\n", f(qt(0.995, 10)), "\n")
cat("// TTwoTailP(2, 10)\n", f(2 * pt(-2, 10)), "\n")
x <- c(-2, 0.5, 3, 10)
rows("NormalTailAS66 upper", list(x), pnorm(x, lower.tail = FALSE))
cat("// NormalTailAS66(0.5, lower)\n", f(pnorm(0.5)), "\n")

# The quantiles of the sample sizes
y <- c(0.5, 0.975, 0.025, 0.2, 0.9, 1e-10, 1e-20, 1e-300, 0.999999)
rows("ndtri", list(y), qnorm(y))
k <- c(0, 0, 3, 7, 1, 50, 2)
n <- c(10, 5, 20, 30, 2, 100, 50)
y <- c(0.5, 0.9, 0.05, 0.9, 0.3, 0.5, 1e-200)
# p with pbinom(k, n, p) = y, from the upper tail of the beta so that a tiny y keeps its digits
rows("bdtri (k, n, y)", list(k, n, y), qbeta(y, k + 1, n - k, lower.tail = FALSE))

# Lower tails far out, computed directly by the one routine per distribution (t, F, chi-square)
t <- c(-1e5, -1e20); df <- c(3, 2.5)
rows("TProbability lower far out", list(t, df), pt(t, df))
F <- c(1e-20, 1e-100); den <- c(5, 7); num <- c(3, 4)
rows("FProbability lower far out (F, dfDen, dfNum)", list(F, den, num), pf(F, num, den))
x <- c(1e-30, 1e-200); df <- c(4, 1)
rows("ChiSquareProbability lower far out", list(x, df), pchisq(x, df))

# Hastings' approximations (NormalQuantileAS26_2_23, NormalCdfAS26_2_17)
p <- c(0.01, 0.3, 0.975)
rows("NormalQuantileAS26_2_23", list(p), qnorm(p))
x <- c(-2, 0.5, 1.959964)
rows("NormalCdfAS26_2_17", list(x), pnorm(x))

# Probit's tabled quantiles (TQuantile975Table, ChiSquareQuantile95Table) against the quantiles
cat("// qt(0.975, 10)", f(qt(0.975, 10)), "\n// qchisq(0.95, 12)", f(qchisq(0.95, 12)), "\n")
