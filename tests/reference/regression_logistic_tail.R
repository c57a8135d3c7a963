# Expected values of RegressionLogisticTest.ClearOutcomeKeepsTheTailOfP (tests/procedures/
# test_regression_logistic.cpp): x = 1..60, the outcome 1 above 30 but for x = 27, 29 (1) and 32, 34 (0), so the
# outcome is clear yet not separated; the likelihood-ratio chi-square and its p on 1 degree of freedom.
num <- function(x) paste(formatC(x, digits = 17, format = "g"), collapse = ", ")
x <- 1:60; y <- as.integer(x > 30); y[c(27, 29)] <- 1L; y[c(32, 34)] <- 0L
f <- glm(y ~ x, family = binomial, control = glm.control(epsilon = 1e-14, maxit = 100))
chi <- f$null.deviance - f$deviance
cat("chi2", num(chi), "p", num(pchisq(chi, 1, lower.tail = FALSE)), "b", num(coef(f)[2]),
    "p of b", num(summary(f)$coefficients[2, 4]), "\n")
