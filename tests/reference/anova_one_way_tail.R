# Expected values of AnovaOneWayTest.GroupsFarApartKeepTheTailOfP (tests/procedures/test_anova_one_way.cpp):
# three groups 1..n, 1..n + s, 1..n + 2 s. F is exactly 12 s^2 / (n + 1) (MS between n s^2, MS within
# n (n + 1) / 12); its upper tail on (2, 3 (n - 1)) degrees of freedom, with aov's F as a check; and the post-hoc
# p of groups 1 and 3: Fisher LSD (pairwise.t.test, pooled), Bonferroni's two-sample t and Tukey's HSD, the last by
# the double integral of studentized_range.R (ptukey has no digit this far out: 5.9e-14 for 2.1e-33).
# Run from tests/reference.
options(digits = 17)
source("studentized_range.R")
tail_case <- function(s, n) {
  y <- unlist(lapply(0:2, function(g) seq_len(n) + s * g)); g <- factor(rep(0:2, each = n))
  a <- summary(aov(y ~ g))[[1]]
  f <- 12 * s^2 / (n + 1)
  print(c(s, n, f, a$`F value`[1], pf(f, 2, 3 * (n - 1), lower.tail = FALSE)))
  lsd <- 2 * pt(-2 * s / sqrt(2 * (n + 1) / 12), 3 * (n - 1))  # t = 2 s / sqrt(2 MSW / n), exactly
  bonf <- 2 * pt(-2 * s / sqrt(2 * (n + 1) / 12), 2 * (n - 1))  # the same t on the pair's own 2 (n - 1) df
  print(c(lsd, pairwise.t.test(y, g, p.adjust.method = "none")$p.value[2, 1], bonf,
          t.test(y[g == 0], y[g == 2], var.equal = TRUE)$p.value))
  q <- 2 * s / sqrt((n + 1) / 12)  # the range of the means over sqrt(MSW / n)
  print(c(q, tukey_upper(q, 3, 3 * (n - 1)), ptukey(q, 3, 3 * (n - 1), lower.tail = FALSE)))
}
tail_case(10, 8); tail_case(20, 10); tail_case(40, 12)
