# Figures for the offset, exact-fit and sign cases of the regression procedures
# (tests/procedures/test_regression_offsets.cpp). Each offset variable is taken back by its offset, which is
# exact in double, so the fits below are those of the very values the procedures read, without the
# cancellation the offset brings into R's own least squares.
options(digits = 17)
# the values as the test writes them (each literal the nearest double)
x1 <- c(497824901.99, 497824902.00, 497824902.02, 497824902.01, 497824902.04, 497824902.03,
        497824902.06, 497824902.05, 497824902.08, 497824902.07, 497824902.01, 497824902.04)
x1c <- x1 - 497824902
x2 <- c(3.1, 2.4, 5.0, 4.2, 6.6, 3.9, 7.7, 5.5, 8.1, 6.0, 4.4, 3.0)
x3 <- c(1.2, 0.7, 0.9, 1.8, 1.1, 0.4, 1.6, 1.3, 0.8, 1.9, 1.0, 1.5)
y  <- c(10.2, 10.9, 12.5, 11.0, 13.9, 12.1, 14.8, 13.0, 15.9, 13.7, 11.6, 12.4)
cat("x1 R2 alone:", summary(lm(y ~ x1c))$r.squared, "\n")
cat("x2 R2 alone:", summary(lm(y ~ x2))$r.squared, "\n")
full <- lm(y ~ x1c + x2 + x3)
cat("full R2:", summary(full)$r.squared, "\n")
print(coef(summary(full)))
# partial correlations of each predictor with y, the others held fixed (3004 step 1)
q <- solve(cor(cbind(x1c, x2, x3, y)))
cat("partials:", -q[1:3, 4] / sqrt(diag(q)[1:3] * q[4, 4]), "\n")
# 3007: every variable on the others
for (v in 1:4) cat("R2 of", v, ":", 1 - 1 / q[v, v], "\n")
# 3003 step 2 candidates after x1c: partial correlation with its sign (the coefficient's in the larger model)
r1 <- resid(lm(y ~ x1c))
for (v in list(x2, x3)) cat("partial given x1c:", cor(r1, resid(lm(v ~ x1c))), "\n")
# 3004 with an offset response: y + 5e9 is y as far as the correlations go
yo <- 5e9 + c(0.013, 0.021, 0.030, 0.019, 0.041, 0.027, 0.052, 0.035, 0.047, 0.033, 0.025, 0.029)
yc <- yo - 5e9
q2 <- solve(cor(cbind(x2, x3, yc)))
cat("partials, offset y:", -q2[1:2, 3] / sqrt(diag(q2)[1:2] * q2[3, 3]), "\n")
# 3005: a predictor 1e9 + 0.01 ... 0.12, fitted by glm on the values taken back by 1e9
xl <- 1e9 + (1:12) / 100
yl <- c(0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1)
g <- glm(yl ~ I(xl - 1e9), family = binomial)
print(coef(summary(g)))
cat("variance of xl:", var(xl - 1e9), "\n")
