# The 21-predictor data set of tests/procedures/test_regression_subsets.cpp (tests/procedures/data/subsets21.csv):
# 200 cases, predictors that share a common factor, and a dependent that depends on some of them.
set.seed(3106)
n <- 200; k <- 21
common <- rnorm(n)
x <- sapply(1:k, function(i) round(0.6 * common + rnorm(n), 4))
colnames(x) <- sprintf("x%02d", 1:k)
y <- round(drop(x %*% ifelse(1:k %% 3 == 1, 1 + 0.05 * (1:k), 0.02 * (1:k))) + 2 * rnorm(n), 4)
write.csv(data.frame(x, y = y), "tests/procedures/data/subsets21.csv", row.names = FALSE, quote = FALSE)
