# Expected values of tests/host/e2e_regression_test.cpp, shown with 4 decimals as the report prints them.
data(mtcars)
f <- lm(mpg ~ hp + wt, data = mtcars); s <- summary(f)
print(round(s$coefficients, 4)); print(round(c(R2 = s$r.squared, sigma = s$sigma, F = s$fstatistic[1]), 4))
print(round(anova(lm(mpg ~ 1, data = mtcars), f)$"Sum of Sq"[2], 4))
# 3003/3004 on mpg ~ hp + wt + qsec: the path of tests/reference/regression_stepwise.R, shown with 4 decimals.
a <- add1(lm(mpg ~ wt, data = mtcars), c("hp", "qsec"), test = "F"); print(round(a$"F value", 4)); print(round(a$"Pr(>F)", 4))
print(round(add1(lm(mpg ~ wt + hp, data = mtcars), "qsec", test = "F")$"F value", 4))
# 3006 and 3007 on mtcars: R2 of mpg on wt, on wt + hp, on all three; R of mpg on the others.
print(round(sapply(list(~wt, ~wt + hp, ~wt + hp + qsec), function(f) summary(lm(update(f, mpg ~ .), data = mtcars))$r.squared), 4))
s <- summary(lm(mpg ~ hp + wt + qsec, data = mtcars)); print(round(c(sqrt(s$r.squared), s$r.squared, s$fstatistic[1]), 4))
# 3002 and 3009 through the window that opens at once: mpg on hp to the third power, and the weighted fits of
# tests/reference/regression_linear.R (weights qsec^2; 1 / qsec without a constant), shown with 4 decimals.
for (f in list(lm(mpg ~ poly(hp, 3, raw = TRUE), data = mtcars), lm(mpg ~ hp + wt, data = mtcars, weights = qsec^2),
               lm(mpg ~ 0 + hp + wt, data = mtcars, weights = 1 / qsec))) {
  s <- summary(f); print(round(s$coefficients[, 1:2], 4)); print(round(c(s$r.squared, s$sigma, s$fstatistic[1]), 4))
}
