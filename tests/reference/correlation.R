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
# dagostino.R stands beside this script, whatever the working folder.
here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
source(file.path(here, "dagostino.R"))
dag <- function(v) {
  z <- dagostino(v)
  c(z[["Z1"]], 2 - 2 * pnorm(abs(z[["Z1"]])), z[["Z2"]], 2 - 2 * pnorm(abs(z[["Z2"]])),
    z[["K2"]], 1 - pchisq(z[["K2"]], 2))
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
