# Expected values of tests/procedures/test_regression_stepwise.cpp: the forward path (entry by the largest partial
# R2 increment, add1's F test for entry, the t test of each entered predictor for retention) and the backward
# eliminations (smallest absolute partial correlation), each model fitted by lm.
data(longley); data(mtcars)
num <- function(x) paste(formatC(x, digits = 17, format = "g"), collapse = ", ")
model <- function(d, y, vars) {
  f <- lm(reformulate(vars, y), data = d); s <- summary(f); cf <- s$coefficients[vars, , drop = FALSE]
  cat("  {{", paste0('"', vars, '"', collapse = ", "), "}, ", num(s$r.squared), ", {", num(cf[, 1]), "}, {",
      num(cf[, 2]), "}, {", num(cf[, 3]), "}, {", num(cf[, 4]), "}, ", num(coef(f)[1]), "},\n", sep = "")
}
forward <- function(d, y, xs, pEnter = 0.05, pRetain = 0.1) {
  cat("// forward", y, "\n")
  r <- abs(cor(d[xs], d[[y]]))[, 1]; entered <- xs[which.max(r)]
  model(d, y, entered)
  while (length(entered) < length(xs)) {
    base <- lm(reformulate(entered, y), data = d)
    a <- add1(base, setdiff(xs, entered), test = "F")[-1, ]
    cat("  // candidates F", num(a$"F value"), "p", num(a$"Pr(>F)"), "\n")
    if (min(a$"Pr(>F)") > pEnter) break
    r2 <- sapply(rownames(a), function(v) summary(lm(reformulate(c(entered, v), y), data = d))$r.squared)
    entered <- c(entered, names(which.max(r2)))
    model(d, y, entered)
    p <- summary(lm(reformulate(entered, y), data = d))$coefficients[entered, 4]
    if (any(p > pRetain)) { cat("  // removed", entered[p > pRetain], "\n"); break }
  }
}
backward <- function(d, y, xs) {
  cat("// backward", y, "\n")
  while (length(xs) >= 1) {
    model(d, y, xs)
    q <- solve(cor(d[c(xs, y)])); k <- length(xs) + 1
    pc <- -q[1:(k - 1), k] / sqrt(diag(q)[1:(k - 1)] * q[k, k])
    cat("  // partial", num(pc), "\n")
    if (length(xs) < 2) break
    xs <- xs[-which.min(abs(pc))]
  }
}
forward(longley, "Employed", names(longley)[1:6])
forward(mtcars, "mpg", c("hp", "wt", "qsec"))
backward(mtcars, "mpg", c("hp", "wt", "qsec"))
backward(longley, "Employed", names(longley)[1:6])
