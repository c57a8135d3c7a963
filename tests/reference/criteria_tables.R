# Expected values of tests/numeric/test_criteria_tables.cpp.
g <- function(v) sprintf("%.17g", v)
# Kolmogorov's limiting tail Q(lambda) and distribution 1 - Q(x), summed to 1000 terms.
kq <- function(l) { i <- 1:1000; 2 * sum((-1)^(i - 1) * exp(-2 * i^2 * l^2)) }
cat("Kolmogorov\n")
for (l in c(0.3, 0.5, 0.8, 1.0, 1.36, 1.63, 2.0, 3.0, 5.0)) cat(sprintf("{%s, %s},\n", g(l), g(kq(l))))
# G-criterion: linear interpolation in the tabled levels for n = 2, 5 and 20, and its inverse.
levels <- c(0.95, 0.975, 0.99, 0.995, 0.999, 0.9995)
tab <- rbind(`2` = c(2.322, 3.427, 5.333, 7.916, 17.81, 25.23),
             `5` = c(0.493, 0.613, 0.772, 0.896, 1.21, 1.35),
             `20` = c(0.143, 0.172, 0.207, 0.232, 0.29, 0.31))
cat("GCriterionCritical\n")
for (n in rownames(tab)) for (p in c(0.96, 0.98, 0.9925, 0.997, 0.9992))
  cat(sprintf("{%s, %s, %s},\n", n, g(p), g(approx(levels, tab[n, ], p)$y)))
cat("GCriterionLevel\n")
for (n in rownames(tab)) for (q in c(0.3, 0.5, 0.9)) {
  v <- tab[n, ]
  gg <- v[1] + q * (v[6] - v[1])
  cat(sprintf("{%s, %s, %s},\n", n, g(gg), g(approx(v, levels, gg)$y)))
}
# Pagurova: quadratic interpolation in m between t quantiles at 1 - level/2 with df1, df1 + df2 and df2.
pag <- function(level, c, df1, df2) {
  a <- 1 - level / 2
  t1 <- qt(a, df1); t12 <- qt(a, df1 + df2); t2 <- qt(a, df2)
  m <- c - 2 * c * (1 - c) * ((1 - c) / df1 - c / df2)
  f <- df2 / (df1 + df2); d <- m - f
  t2 * m * d^2 / (1 - f)^2 + t12 * (1 - m) * m * (f * (1 - f) + d * (2 * f - 1)) / (f^2 * (1 - f)^2) +
    t1 * d^2 * (1 - m) / f^2
}
cat("PagurovaCritical\n")
for (a in list(c(0.05, 0.3, 9, 14), c(0.01, 0.5, 4, 4), c(0.1, 0.8, 20, 5), c(0.05, 0.05, 30, 30), c(0.5, 0.6, 2, 7)))
  cat(sprintf("{%s, %s, %s, %s, %s},\n", g(a[1]), g(a[2]), g(a[3]), g(a[4]), g(do.call(pag, as.list(a)))))
cat("PagurovaLevel\n")
# The same critical value from the t quantiles of the upper tail at level/2 (which keep their digits for a small
# level), solved for ln(level).
pagq <- function(level, c, df1, df2) {
  q <- level / 2
  t1 <- qt(q, df1, lower.tail = FALSE); t12 <- qt(q, df1 + df2, lower.tail = FALSE)
  t2 <- qt(q, df2, lower.tail = FALSE)
  m <- c - 2 * c * (1 - c) * ((1 - c) / df1 - c / df2)
  f <- df2 / (df1 + df2); d <- m - f
  t2 * m * d^2 / (1 - f)^2 + t12 * (1 - m) * m * (f * (1 - f) + d * (2 * f - 1)) / (f^2 * (1 - f)^2) +
    t1 * d^2 * (1 - m) / f^2
}
plevel <- function(stat, c, df1, df2)
  exp(uniroot(function(u) pagq(exp(u), c, df1, df2) - stat, c(-700, 0), tol = 1e-15)$root)
for (a in list(c(2.5, 0.3, 9, 14), c(1.0, 0.5, 4, 4), c(4.0, 0.8, 20, 5), c(0.01, 0.6, 2, 7), c(30, 0.3, 9, 14),
               c(60, 0.5, 4, 4), c(1e6, 0.5, 1, 1)))
  cat(sprintf("{%s, %s, %s, %s, %s},\n", g(a[1]), g(a[2]), g(a[3]), g(a[4]), g(do.call(plevel, as.list(a)))))
cat("LnBinomial\n")
for (a in list(c(5, 2), c(5, 0), c(5, 5), c(20, 7), c(100, 50), c(1000, 3), c(60, 59), c(1e20, 1), c(1e12, 5e11),
               c(3e7, 1e7)))
  cat(sprintf("{%s, %s, %s},\n", g(a[1]), g(a[2]), g(lchoose(a[1], a[2]))))
cat("Pagurova at C = 0 and C = 1: the t quantiles with df1 and with df2\n")
cat(sprintf("%s %s\n", g(qt(1 - 0.05 / 2, 9)), g(qt(1 - 0.05 / 2, 14))))
# Rosenbaum's Q of two samples: values of the sample with the larger maximum above the other's maximum, plus
# values of the other sample below the first's minimum.
rosenbaum <- function(x, y) {
  if (max(x) <= max(y)) sum(y > max(x)) + sum(x < min(y)) else sum(x > max(y)) + sum(y < min(x))
}
x <- c(12.1, 14.3, 9.8, 15.0, 11.1, 13.3, 10.4, 16.2, 12.8, 14.9, 13.0)
y <- c(15.5, 17.2, 13.9, 18.8, 16.1, 19.4, 14.4, 17.7, 16.6, 20.3, 15.1, 18.0)
cat(sprintf("Rosenbaum Q(x, y) = %d, Q(y, x) = %d\n", rosenbaum(x, y), rosenbaum(y, x)))

# LnHypergeometric (test_criteria_tables.cpp): ln C(M, K) C(T - M, D - K) / C(T, D) to 40 digits with mpmath,
#   lc = lambda n, k: mp.loggamma(n + 1) - mp.loggamma(k + 1) - mp.loggamma(n - k + 1)   (mp.mp.dps = 40)
# and here the same from dhyper.
for (a in list(c(3, 4, 4, 8), c(0, 10, 5, 20), c(1000, 2000, 1900, 4000), c(1e6, 2e6, 2e6, 4e6),
               c(2147483647, 4294967294, 4294967294, 8589934588), c(5, 2147483647, 10, 4294967294)))
  cat(sprintf("%.0f %.0f %.0f %.0f %.17g\n", a[1], a[2], a[3], a[4], dhyper(a[1], a[2], a[4] - a[2], a[3], log = TRUE)))
