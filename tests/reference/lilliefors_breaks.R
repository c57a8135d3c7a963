# Expected values of tests/procedures/test_lilliefors_breaks.cpp: the Lilliefors p of a given D
# and n, as nortest's lillie.test computes it from D (its own statements after D, run on D and n), on both sides
# of each break of its table (KK = 0.302, 0.5, 0.9 and the switch at p = 0.1) and inside each piece.
# Run: Rscript tests/reference/lilliefors_breaks.R
library(nortest)
g <- function(v) sprintf("%.17g", v)
b <- body(lillie.test)
tail <- b[which(sapply(as.list(b), function(s) any(grepl("n <= 100", deparse(s))))):(length(b) - 3)]
p_of <- function(K, n) {
  e <- new.env()
  e$K <- K
  e$n <- n
  for (s in as.list(tail)) eval(s, e)
  e$pvalue
}
stephens <- function(n) sqrt(n) - 0.01 + 0.85 / sqrt(n)
for (n in c(20, 60, 100)) {
  kks <- c(0.25, 0.297, 0.307, 0.40, 0.495, 0.505, 0.70, 0.895, 0.905)
  # the D at which the exponential gives 0.1, and D 1 % each side of it
  root <- uniroot(function(K) exp(-7.01256 * K^2 * (n + 2.78019) + 2.99587 * K * sqrt(n + 2.78019) - 0.122119 +
                                   0.974598 / sqrt(n) + 1.67997 / n) - 0.1, c(0.01, 1))$root
  ds <- c(kks / stephens(n), root * 0.99, root * 1.01, root * 1.5)
  for (d in ds) cat("      {", g(d), ", ", n, ", ", g(p_of(d, n)), "},\n", sep = "")
}
