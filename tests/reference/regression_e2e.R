# Expected values of tests/host/e2e_regression_test.cpp, shown with 4 decimals as the report prints them.
data(mtcars)
f <- lm(mpg ~ hp + wt, data = mtcars); s <- summary(f)
print(round(s$coefficients, 4)); print(round(c(R2 = s$r.squared, sigma = s$sigma, F = s$fstatistic[1]), 4))
print(round(anova(lm(mpg ~ 1, data = mtcars), f)$"Sum of Sq"[2], 4))
