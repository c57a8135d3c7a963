# Expected values of tests/procedures/test_regression_logistic.cpp: glm(family = binomial) on R's mtcars
# (tests/procedures/data/mtcars_logistic.csv, written below). The odds-ratio limits use the fixed 1.96 of the
# report: confint.default at the level whose normal quantile is 1.96.
data(mtcars)
write.csv(mtcars[c("am", "vs", "mpg", "hp", "wt", "qsec")], "mtcars_logistic.csv", row.names = FALSE, quote = FALSE)
num <- function(x) paste(formatC(x, digits = 17, format = "g"), collapse = ", ")
f <- glm(am ~ hp + wt, data = mtcars, family = binomial, control = glm.control(epsilon = 1e-14, maxit = 100))
s <- summary(f)$coefficients
cat("coef", num(s[-1, 1]), "\nse", num(s[-1, 2]), "\np", num(s[-1, 4]), "\nconstant", num(s[1, 1]), "\n")
cat("null deviance", num(f$null.deviance), "deviance", num(f$deviance), "chi2", num(f$null.deviance - f$deviance),
    "p", num(pchisq(f$null.deviance - f$deviance, 2, lower.tail = FALSE)), "\n")
ci <- exp(confint.default(f, level = 2 * pnorm(1.96) - 1))
cat("odds", num(exp(coef(f))[-1]), "\nlcl", num(ci[-1, 1]), "\nucl", num(ci[-1, 2]), "\n")
cat("fitted 1..3", num(fitted(f)[1:3]), "\n")
print(table(observed = mtcars$am, predicted = fitted(f) > 0.5))
cat("means", num(colMeans(mtcars[c("hp", "wt")])), "population sd",
    num(sapply(mtcars[c("hp", "wt")], function(x) sqrt(mean((x - mean(x))^2)))), "\n")
