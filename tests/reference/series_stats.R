# Expected values of tests/numeric/test_series_stats.cpp. Run: Rscript tests/reference/series_stats.R
# Moments use divisor n; quartiles are quantile(type = 7), linear interpolation at the 0-based position (n - 1) f;
# the skewness and kurtosis errors are the exact standard deviations under normality of g1 = m3 / m2^1.5 and
# b2 = m4 / m2^2.
describe <- function(x, alpha = 0.05) {
  n <- length(x); m <- mean(x); d <- x - m
  m2 <- mean(d^2); m3 <- mean(d^3); m4 <- mean(d^4)
  skew <- m3 / m2^1.5; kurt <- m4 / m2^2
  s <- sd(x); se <- s / sqrt(n)
  q <- function(f) unname(quantile(x, f, type = 7))
  h <- qt(1 - alpha / 2, n - 1) * se
  c(Mean = m, Variance = var(x), StdDev = s, StdErr = se, Sum = sum(x), SumSquares = sum(x^2),
    SumSqDev = sum(d^2), MeanAbsDev = mean(abs(d)), M2 = m2, M3 = m3, M4 = m4, Skewness = skew, Kurtosis = kurt,
    SkewnessG1 = sqrt(n * (n - 1)) / (n - 2) * skew,
    KurtosisG2 = (kurt - 3 * (n - 1) / (n + 1)) * (n^2 - 1) / ((n - 2) * (n - 3)),
    SkewnessStdErr = sqrt(6 * (n - 2) / ((n + 1) * (n + 3))),
    KurtosisStdErr = sqrt(24 * n * (n - 2) * (n - 3) / ((n + 1)^2 * (n + 3) * (n + 5))),
    GeometricMean = exp(mean(log(x))), HarmonicMean = 1 / mean(1 / x), CoefVariation = s / m,
    Median = median(x), MedianStdErr = sqrt(pi / 2) * se, LCL = m - h, UCL = m + h,
    Q1 = q(0.25), Q3 = q(0.75), MedianAbsDev = median(abs(x - median(x))), SumStdErr = n * se)
}
show <- function(label, x, alpha = 0.05) {
  cat(label, "\n"); v <- describe(x, alpha)
  for (k in names(v)) cat(sprintf("  {\"%s\", %.17g},\n", k, v[[k]]))
}
show("A", c(2.5, 3.1, 4.7, 1.2, 8.9, 3.1, 5.5, 6.0, 2.2, 7.4))
show("A at 1 %", c(2.5, 3.1, 4.7, 1.2, 8.9, 3.1, 5.5, 6.0, 2.2, 7.4), alpha = 0.01)
show("Offset", 1e9 + (1:8) / 10)
show("Skewed", c(0.5, 0.8, 1.1, 1.1, 1.9, 2.4, 3.3, 4.0, 6.5, 12.25, 20))
# Quartiles by quantile(type = 7), short series included: the same Q1 and Q3 as the box plot's
for (x in list(c(5), c(5, 9), c(1, 4, 10), 1:8, 1:10, 1:4, c(3, -1e20, 2, 1, 4)))
  cat(sprintf("n=%d Q1=%.17g Q3=%.17g median=%.17g\n", length(x), quantile(x, .25), quantile(x, .75), median(x)))
# The exact errors at n = 8 against a simulation of normal samples (2e5 of them): the standard deviations of the
# moment ratios g1 and b2 agree with sqrt(6(n - 2) / ((n + 1)(n + 3))) and sqrt(24n(n - 2)(n - 3) / ((n + 1)^2
# (n + 3)(n + 5))) to simulation accuracy, and not with the former sqrt(6(n - 1) / ((n + 1)(n + 3))) and
# sqrt(24n(n - 2)(n - 3) / ((n + 3)(n + 5))) / (n - 1).
set.seed(38)
sim <- replicate(2e5, { x <- rnorm(8); d <- x - mean(x); m2 <- mean(d^2); c(mean(d^3) / m2^1.5, mean(d^4) / m2^2) })
n <- 8
cat(sprintf("n=8 exact %.17g %.17g simulated %.5f %.5f former %.5f %.5f\n",
            sqrt(6 * (n - 2) / ((n + 1) * (n + 3))), sqrt(24 * n * (n - 2) * (n - 3) / ((n + 1)^2 * (n + 3) * (n + 5))),
            sd(sim[1, ]), sd(sim[2, ]), sqrt(6 * (n - 1) / ((n + 1) * (n + 3))),
            sqrt(24 * n * (n - 2) * (n - 3) / ((n + 3) * (n + 5))) / (n - 1)))
# Geometric and harmonic means
for (x in list(c(1, 4, 16), c(0.5, 2, 7.25), c(-1, 3, 6))) suppressWarnings(
  cat(sprintf("x=%s geometric=%.17g harmonic=%.17g\n", paste(x, collapse = ","), exp(mean(log(x))), 1 / mean(1 / x))))
# A missing value among equal values: the mean and variance are undefined
cat(sprintf("mean=%s var=%s\n", mean(c(1, NaN, 1)), var(c(1, NaN, 1))))
# CeilToDigit / FloorToDigit: 10^d times the ceiling (floor) of x / 10^d, a quotient within one double epsilon
# (relative) of a whole number counting as that number
to_digit <- function(d, x, f) {
  q <- if (d >= 0) x / 10^d else x * 10^-d
  q <- if (abs(q - round(q)) <= .Machine$double.eps * abs(q)) round(q) else f(q)
  if (d >= 0) q * 10^d else q / 10^-d
}
for (a in list(c(1, 123), c(-1, 0.37), c(-1, 0.3), c(-2, 1.005), c(0, -2.5), c(2, -1234), c(0, 1e20 + 65536),
               c(-3, 4.2e12), c(3, 7), c(0, 0)))
  cat(sprintf("{%g, %.17g, %.17g, %.17g}\n", a[1], a[2], to_digit(a[1], a[2], ceiling), to_digit(a[1], a[2], floor)))
# Median absolute deviations (no constant) of series in order, reversed, with ties at the median, lopsided
mads <- list(c(1, 2, 3, 4, 5, 6, 7, 8), c(9, 7, 7, 7, 2, 1, 0.5), c(5, 5, 5, 5), c(1, 100, 101, 102, 103, 104),
             c(-3.5, 0.25, 0.25, 0.25, 8, 8.5, -1e3, 2e3, 0.25))
for (x in mads) cat(sprintf("  {{%s}, %.17g},\n", paste(x, collapse = ", "), median(abs(x - median(x)))))
