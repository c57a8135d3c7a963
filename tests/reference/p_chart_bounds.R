# Expected values of tests/procedures/test_chart_bounds.cpp: P chart limits p +- 3 sqrt(p (1 - p) / n) held to
# [0, 1], on subgroups of 4, 40 and 400 where the upper limit of the small ones would pass 1, and on rare defects
# where the lower limit would pass 0. Run: Rscript tests/reference/p_chart_bounds.R
g <- function(v) sprintf("%.17g", v)
for (d in list(list(x = c(3, 35, 330, 4, 33, 332), n = c(4, 40, 400, 4, 40, 400)),
               list(x = c(0, 1, 2, 0, 1, 3), n = c(10, 10, 100, 10, 10, 100)))) {
  p <- sum(d$x) / sum(d$n)
  half <- 3 * sqrt(p * (1 - p) / d$n)
  cat("average", g(p), "\n")
  cat("LCL", paste(g(pmax(0, p - half)), collapse = ", "), "\n")
  cat("UCL", paste(g(pmin(1, p + half)), collapse = ", "), "\n")
  cat("unbounded LCL", paste(g(p - half), collapse = ", "), "UCL", paste(g(p + half), collapse = ", "), "\n")
}
