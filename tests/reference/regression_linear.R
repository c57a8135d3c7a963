# Expected values of tests/procedures/test_regression_linear.cpp (linear, polynomial and weighted fits).
# Data: R's longley and mtcars (tests/procedures/data/longley_full.csv, mtcars.csv).
data(longley); data(mtcars)
num <- function(x) paste(formatC(x, digits = 17, format = "g"), collapse = ", ")
show <- function(label, fit) {
  s <- summary(fit); a <- anova(fit)
  cf <- s$coefficients
  # the constant last, as the report's record keeps it
  ord <- c(setdiff(seq_len(nrow(cf)), which(rownames(cf) == "(Intercept)")), which(rownames(cf) == "(Intercept)"))
  cat("//", label, "\n")
  cat("coef {", num(cf[ord, 1]), "}\nse {", num(cf[ord, 2]), "}\nt {", num(cf[ord, 3]), "}\np {", num(cf[ord, 4]), "}\n")
  sse <- sum(weighted.residuals(fit)^2)
  cat("R2", num(s$r.squared), "adjR2", num(s$adj.r.squared), "sigma", num(s$sigma), "F", num(s$fstatistic[1]),
      "pF", num(pf(s$fstatistic[1], s$fstatistic[2], s$fstatistic[3], lower.tail = FALSE)), "SSE", num(sse), "\n")
}
show("3001 longley, all six predictors", lm(Employed ~ ., data = longley))
show("3001 mtcars mpg ~ hp + wt + qsec", lm(mpg ~ hp + wt + qsec, data = mtcars))
show("3001 mtcars zero intercept mpg ~ 0 + hp + wt", lm(mpg ~ 0 + hp + wt, data = mtcars))
# The cubic in Year: R's own QR drops the raw cubic (rank 3 at tolerance 1e-7), so the same model is fitted on
# Year - 1954, which leaves the cubic coefficient, its error, the fit statistics and the fitted values unchanged.
show("3002 longley Employed ~ cubic in Year (shifted)", lm(Employed ~ poly(Year - 1954, 3, raw = TRUE), data = longley))
show("3002 mtcars mpg ~ quadratic in hp", lm(mpg ~ poly(hp, 2, raw = TRUE), data = mtcars))
show("3009 mtcars mpg ~ hp + wt, weights qsec^2", lm(mpg ~ hp + wt, data = mtcars, weights = qsec^2))
show("3009 mtcars mpg ~ 0 + hp + wt, weights 1/qsec", lm(mpg ~ 0 + hp + wt, data = mtcars, weights = 1 / qsec))
# mtcars without its rows 3 and 7 (the blanks of the listwise test)
show("3001 mtcars rows 3 and 7 dropped", lm(mpg ~ hp + wt, data = mtcars[-c(3, 7), ]))
# test_regression_core.cpp: a zero weight on the seventh case leaves the fit of the first six.
print(coef(lm(y ~ x, data.frame(y = c(1, 3, 2, 5, 4, 6, 9), x = 1:7), weights = c(1, 1, 1, 1, 1, 1, 0))), digits = 17)
# test_regression_core.cpp: stackloss with the cases 1, 3, 4 and 21 weighted 0 (tests/procedures/data/stackloss.csv).
data(stackloss); w <- rep(1, 21); w[c(1, 3, 4, 21)] <- 0
s <- summary(lm(stack.loss ~ ., data = stackloss, weights = w))
cat("df", s$df[2], "sigma", num(s$sigma), "adjR2", num(s$adj.r.squared), "F", num(s$fstatistic[1]),
    "se", num(s$coefficients[c(2:4, 1), 2]), "\n")
# Without a constant the adjusted R2 is 1 - (1 - R2) n / DFE with the uncentred R2.
cat("adjR2 mpg ~ 0 + hp + wt", num(summary(lm(mpg ~ 0 + hp + wt, data = mtcars))$adj.r.squared),
    "weights 1/qsec", num(summary(lm(mpg ~ 0 + hp + wt, data = mtcars, weights = 1 / qsec))$adj.r.squared), "\n")
# Singularity does not depend on units: stackloss's predictors divided by 1000, through 3001 and 3009 (weights 1).
s <- summary(lm(stack.loss ~ I(Air.Flow / 1000) + I(Water.Temp / 1000) + I(Acid.Conc. / 1000), data = stackloss))
cat("stackloss / 1000: coef", num(s$coefficients[c(2:4, 1), 1]), "se", num(s$coefficients[c(2:4, 1), 2]), "\n")
# Where lm itself cancels (nearly collinear predictors, degree 6 in raw calendar years: lm drops the high powers
# at any tol its QR can reach), the expected values are exact least squares in rational arithmetic:
# tests/reference/regression_exact.py (python3 with mpmath).
