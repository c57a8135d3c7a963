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
