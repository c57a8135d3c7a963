# Expected values of the upper-tail table in tests/numeric/test_distributions.cpp (UpperTails.*): each statistic
# is the R quantile of a target tail probability from 0.3 down to 1e-300, rounded to 7 significant digits, and the
# expected value is R's upper tail at that rounded statistic.
# Run: Rscript tests/reference/upper_tails.R   (prints the table rows pasted into the test)
f <- function(x) sprintf("%.17g", x)
targets <- c(0.3, 1e-3, 1e-10, 1e-17, 1e-25, 1e-50, 1e-100, 1e-200, 1e-300)
emit <- function(kind, df1, df2, stat) {
  stat <- signif(stat, 7)
  p <- switch(kind,
    normal = pnorm(stat, lower.tail = FALSE),
    t = pt(stat, df1, lower.tail = FALSE),
    chisq = pchisq(stat, df1, lower.tail = FALSE),
    f = pf(stat, df1, df2, lower.tail = FALSE))
  ok <- is.finite(stat) & p > 0
  for (i in which(ok)) cat(sprintf("{k%s, %s, %s, %s, %s},\n", kind, f(df1), f(df2), f(stat[i]), f(p[i])))
}
emit("normal", 0, 0, qnorm(targets, lower.tail = FALSE))
emit("normal", 0, 0, c(-1.5, -0.2))
for (df in c(1, 3, 10, 50, 1000)) emit("t", df, 0, qt(targets, df, lower.tail = FALSE))
emit("t", 4, 0, c(-2.5, -0.3))
for (df in c(1, 2, 5, 30, 200)) emit("chisq", df, 0, qchisq(targets, df, lower.tail = FALSE))
dfs <- list(c(1, 10), c(3, 20), c(10, 5), c(50, 200), c(2, 2))
for (d in dfs) emit("f", d[1], d[2], qf(targets, d[1], d[2], lower.tail = FALSE))
