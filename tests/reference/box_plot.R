# Expected values of tests/procedures/test_box_plot.cpp: quantile(type = 7), the mean, Tukey's fences and the
# whisker ends (the most extreme values within the inner fences) of mtcars' columns. Run: Rscript box_plot.R
f <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
for (col in c("mpg", "hp", "wt", "qsec", "carb")) {
  x <- mtcars[[col]]; q <- quantile(x, c(0.25, 0.5, 0.75), type = 7); iqr <- q[3] - q[1]
  l1 <- q[1] - 1.5 * iqr; u1 <- q[3] + 1.5 * iqr; l2 <- q[1] - 3 * iqr; u2 <- q[3] + 3 * iqr
  mild <- x[(x < l1 & x >= l2) | (x > u1 & x <= u2)]; ext <- x[x < l2 | x > u2]
  cat(sprintf('{"%s", {%s}, {%s}, {%s}},\n', col,
              f(c(mean(x), q[1], q[2], q[3], min(x[x >= l1]), max(x[x <= u1]))), f(sort(mild)), f(sort(ext))))
}
# A column of one value (7): its mean, quartiles and median are that value.
cat("one_value:", f(c(mean(7), quantile(7, c(0.25, 0.5, 0.75), type = 7))), "\n")
