# Expected W and p-values of tests/numeric/test_shapiro_wilk.cpp from shapiro.test. The larger samples come from
# deterministic generators that the test rebuilds bit for bit: frac(i * a) is exact to compute in any language.
frac <- function(v) v - floor(v)
steps <- sqrt(c(2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37))
normalish <- function(n) { i <- 1:n; z <- 0; for (a in steps) z <- z + frac(i * a); z - 6 }
skewed <- function(n) exp(normalish(n))
uniform <- function(n) frac((1:n) * 0.6180339887498949)
g <- function(v) sprintf("%.17g", v)
row <- function(name, x) {
  r <- shapiro.test(x)
  cat(sprintf("{\"%s\", %d, %s, %s},\n", name, length(x), g(unname(r$statistic)), g(r$p.value)))
}
small <- list(
  n3_even   = c(1, 2, 3),
  n3        = c(1, 2, 4),
  n3_skew   = c(0, 0.01, 1),
  n4        = c(2.1, 3.5, 3.9, 8.2),
  n5        = c(1, 1.5, 2, 2.2, 9),
  n6        = c(4.2, 4.4, 5.1, 5.3, 5.9, 7.0),
  n7        = c(10, 11, 11, 12, 14, 17, 25),
  n8        = c(-3, -1.2, -0.5, 0, 0.4, 1.1, 1.9, 3.3),
  n9        = c(1, 2, 3, 4, 5, 6, 7, 8, 9),
  n10       = c(0.2, 0.9, 1.4, 1.5, 1.9, 2.2, 2.3, 2.8, 3.9, 6.5),
  n10_spike = c(0, 0, 0, 0, 0, 0, 0, 0, 0.001, 1),
  n11       = c(5.1, 4.9, 5.6, 5.8, 6.0, 6.2, 5.5, 5.3, 7.9, 4.4, 5.0))
for (nm in names(small)) row(nm, sort(small[[nm]]))
for (n in c(12, 20, 50, 100, 1000, 5000)) {
  row(sprintf("normalish%d", n), sort(normalish(n)))
  row(sprintf("skewed%d", n), sort(skewed(n)))
  row(sprintf("uniform%d", n), sort(uniform(n)))
}
# p below 1e-77 (beyond the cut-off of the normal tail AS 66): exp(4 x) of the normal-looking sample.
row("veryskewed4000", sort(exp(4 * normalish(4000))))
# The expected normal order statistics behind the coefficients: AS 241 against R's qnorm.
p <- c(1e-300, 1e-20, 1e-10, 1e-5, 0.001, 0.02, 0.0749, 0.075, 0.3, 0.5, 0.7, 0.925, 0.975, 0.999999)
cat(sprintf("{%s, %s},\n", g(p), g(qnorm(p))), sep = "")
