# Expected values of the best-subsets search tests in tests/procedures/test_regression_subsets.cpp: the subset
# leaps::regsubsets (exhaustive) picks for each size 1..k-1, with its R2, on swiss (Fertility on the other five,
# tests/procedures/data/swiss.csv) and on the 21-predictor set (tests/procedures/data/subsets21.csv, made by
# regression_subsets21_data.R).
library(leaps); data(swiss)
write.csv(swiss, "tests/procedures/data/swiss.csv", row.names = FALSE, quote = FALSE)
num <- function(x) paste(formatC(x, digits = 17, format = "g"), collapse = ", ")
best <- function(label, x, y) {
  rs <- summary(regsubsets(x, y, nbest = 1, nvmax = ncol(x), really.big = TRUE))
  cat("//", label, "\n")
  for (c in 1:(ncol(x) - 1))
    cat("  {{", paste(which(rs$which[c, -1]), collapse = ", "), "}, ", num(rs$rsq[c]), "},\n", sep = "")
}
best("swiss: Fertility on the other five", swiss[-1], swiss$Fertility)
d <- read.csv("tests/procedures/data/subsets21.csv")
best("subsets21: y on x01..x21", d[1:21], d$y)
# Ties and collinear subsets (SweepsChooseAsRefitsOnTiesAndCollinearSubsets): every subset of each size fitted by
# lm in lexicographic order, a subset of rank below its size skipped, and a later subset chosen only when its R2
# is larger by more than rounding (the earlier wins ties).
y <- c(3, 1, 4, 1, 5, 9, 2, 6); a <- 1:8; b <- c(2, 7, 1, 8, 2, 8, 1, 8); cc <- c(5, 3, 5, 8, 9, 7, 9, 3)
ties <- function(label, X) {
  cat("//", label, "\n")
  for (s in 1:(ncol(X) - 1)) {
    best <- NULL; bestR2 <- -1
    for (v in combn(ncol(X), s, simplify = FALSE)) {
      f <- lm(y ~ X[, v, drop = FALSE])
      if (f$rank < s + 1) next
      r2 <- suppressWarnings(summary(f)$r.squared)
      if (r2 > bestR2 + 1e-12) { bestR2 <- r2; best <- v }
    }
    cat("  {", paste(best, collapse = ", "), "}\n")
  }
}
ties("duplicated column", cbind(a, b, a, cc))
ties("sum of two columns", cbind(a, b, a + b, cc))
ties("perfect fits from size 2", cbind(a, y, b, cc))
# UnitsDoNotMakeASubsetCollinear: three predictors, the first in millions, the second in thousandths.
set.seed(1); a <- rnorm(12); b <- rnorm(12); cc <- rnorm(12); y <- round(a + b + cc + rnorm(12) * 0.3, 4)
X <- cbind(x1 = round(a, 4) * 1e6, x2 = round(b, 4) * 1e-3, x3 = round(cc, 4))
rs <- summary(regsubsets(X, y)); print(rs$which); cat("rsq", num(rs$rsq), "\n")
