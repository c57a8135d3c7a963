# Expected values of tests/procedures/test_data_management.cpp: scale() of mtcars' columns, stack() of two of
# them and unstack() of ToothGrowth's lengths by supplement. Run: Rscript data_management.R
f <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
m <- mtcars[, c("mpg", "hp", "wt", "qsec")]
z <- scale(m)
for (col in colnames(z)) cat(sprintf("scale_%s: %s\n", col, f(z[, col])))
s <- stack(m[, c("mpg", "hp")])
cat("stack_values:", f(s$values), "\n")
cat("stack_groups:", paste(as.integer(s$ind), collapse = ", "), "\n")
u <- unstack(ToothGrowth, len ~ supp)
cat("unstack_OJ:", f(u$OJ), "\n"); cat("unstack_VC:", f(u$VC), "\n")
# Standardizing columns with blanks (NA): each value stays on its row, a blank stays blank; the statistics are
# those of the values present (scale() with its NA handling; methods 1 to 4 by their formulas, A = 2, B = 5 for
# methods 3 and 4).
x <- c(4.2, NA, 5.1, 6.3, NA, 3.8, 7.0)
y <- c(NA, 12, 15, 11, 19, 14)
cat("scale_x:", f(scale(x)), "\n"); cat("scale_y:", f(scale(y)), "\n")
cat("m1:", f(x - mean(x, na.rm = TRUE)), "\n")
cat("m2:", f(x / sd(x, na.rm = TRUE)), "\n")
cat("m3:", f((x - 2) / 5), "\n")
cat("m4:", f(2 + (x - min(x, na.rm = TRUE)) * (5 - 2) / diff(range(x, na.rm = TRUE))), "\n")
# Periodic sampling by rows: rows 2, 4, 6, 8, 10 of two columns, each with a blank.
px <- c(1:3, NA, 5:10); py <- c(10 * 1:5, NA, 10 * 7:10)
cat("periodic_x:", f(px[seq(2, 10, by = 2)]), "\n"); cat("periodic_y:", f(py[seq(2, 10, by = 2)]), "\n")
# A constant column has no spread: its standardized values do not exist ("#N/A"), however many rows it has.
# scale() divides the rounding of its centring by itself (0.99995 for 10^4 rows of 0.1, -0.9999995 for 10^6);
# mean() corrects its first pass, so x - mean(x) is exactly 0, which "Subtract the mean" keeps.
for (n in c(1e4, 1e6)) {
  x <- rep(0.1, n)
  cat(sprintf("constant %g: scale %s, centred %s\n", n, f(unique(scale(x)[, 1])), f(unique(x - mean(x)))))
}
