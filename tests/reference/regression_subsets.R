# Expected values of tests/procedures/test_regression_subsets.cpp.
# Best subsets: leaps::regsubsets picks the subset of each size (largest R2), lm fits it, and the increment test
# is F = ((R2 - R2prev) / d1) / ((1 - R2) / (n - c - 1)). Simultaneous: each variable regressed by lm on all the
# others; partial correlations from the inverse correlation matrix.
library(leaps); data(longley); data(mtcars)
num <- function(x) paste(formatC(x, digits = 17, format = "g"), collapse = ", ")
xs <- names(longley)[1:6]; y <- "Employed"; n <- nrow(longley)
rs <- summary(regsubsets(longley[xs], longley[[y]], nbest = 1, nvmax = 6))
prevR2 <- 0; prevC <- 0
for (c in 1:6) {
  vars <- xs[rs$which[c, -1]]
  f <- lm(reformulate(vars, y), data = longley); s <- summary(f)
  Finc <- ((s$r.squared - prevR2) / (c - prevC)) / ((1 - s$r.squared) / (n - c - 1))
  cat("  {{", paste0(match(vars, xs), collapse = ", "), "}, ", num(s$r.squared), ", ", num(s$fstatistic[1]), ", ",
      num(Finc), ", ", num(pf(Finc, c - prevC, n - c - 1, lower.tail = FALSE)), ", {",
      num(s$coefficients[vars, 1]), "}, {", num(s$coefficients[vars, 2]), "}, ", num(coef(f)[1]), "},\n", sep = "")
  prevR2 <- s$r.squared; prevC <- c
}
v <- c("mpg", "hp", "wt", "qsec")
for (i in v) {
  f <- lm(reformulate(setdiff(v, i), i), data = mtcars); s <- summary(f)
  cat("  {", num(s$r.squared), ", ", num(s$fstatistic[1]), ", ", num(s$sigma), ", ", num(coef(f)[1]), ", {",
      num(coef(f)[-1]), "}},  //", i, "\n", sep = "")
}
q <- solve(cor(mtcars[v])); cat("partial", num(-q / sqrt(outer(diag(q), diag(q)))), "\n")
# Longley's seven variables through the simultaneous regression (each on the six others; the determinant of their
# correlation matrix is 7e-11).
v <- names(longley)
for (i in v) {
  f <- lm(reformulate(setdiff(v, i), i), data = longley); s <- summary(f)
  cat("  {", num(s$r.squared), ", ", num(s$fstatistic[1]), ", ", num(s$sigma), ", ", num(coef(f)[1]), ", {",
      num(coef(f)[-1]), "}},  //", i, "\n", sep = "")
}
q <- solve(cor(longley)); cat("partial", num(-q / sqrt(outer(diag(q), diag(q)))), "\n")
