# Expected values of tests/procedures/test_correlation.cpp (data: tests/procedures/data/mtcars.csv).
# Run: Rscript tests/reference/correlation.R
library(nortest)
g <- function(v) sprintf("%.17g", v)
x <- mtcars[, c("mpg", "hp", "wt", "qsec")]
n <- nrow(x)
r <- cor(x)
cat("cor lower triangle by rows:\n")
for (j in 2:4) for (i in 1:(j - 1)) {
  ct <- cor.test(x[[j]], x[[i]])
  cat(j - 1, i - 1, g(r[j, i]), g(sqrt((1 - r[j, i]^2) / (n - 2))), g(ct$statistic), g(ct$p.value), "\n")
}
cat("tcrit", g(qt(0.975, n - 2)), "\n")
cat("cov (divisor n):\n"); print(sprintf("%.17g", cov(x) * (n - 1) / n))
fech <- function(a, b) { sa <- sign(a - mean(a)); sb <- sign(b - mean(b)); 2 * sum(sa == sb) / length(a) - 1 }
cat("fechner:", g(fech(x$hp, x$mpg)), g(fech(x$wt, x$mpg)), g(fech(x$qsec, x$wt)), "\n")
dag <- function(v) {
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
  c(Z1, 2 - 2 * pnorm(abs(Z1)), Z2, 2 - 2 * pnorm(abs(Z2)), K2, 1 - pchisq(K2, 2))
}
for (v in names(x)) {
  s <- shapiro.test(x[[v]]); l <- lillie.test(x[[v]])
  cat(v, "D", g(l$statistic), "pD", g(l$p.value), "W", g(s$statistic), "pW", g(s$p.value), "dag",
      paste(g(dag(x[[v]])), collapse = ", "), "\n")
}
# Ties: the cylinders of mtcars (three distinct values).
l <- lillie.test(mtcars$cyl)
cat("cyl D", g(l$statistic), "pD", g(l$p.value), "\n")
# A blank drops its whole row: the pairs left are (1, 10), (2, 20), (3, 30), (4, 41).
a <- c(1, 2, 3, 4); b <- c(10, 20, 30, 41)
cat("r a b", g(cor(a, b)), "cov a b (divisor n)", g(cov(a, b) * 3 / 4), "\n")
# The largest distance taken only above the curve, |F(u_m) - Phi(u_m)|, falls short on qsec and cyl:
partD <- function(x) { u <- sort(unique(x)); F <- cumsum(table(factor(x, levels = u))) / length(x)
  max(abs(F - pnorm((u - mean(x)) / sd(x)))) }
cat("one-sided D: qsec", g(partD(mtcars$qsec)), "cyl", g(partD(mtcars$cyl)), "\n")
