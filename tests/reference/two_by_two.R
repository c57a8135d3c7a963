# Expected values of tests/procedures/test_two_by_two.cpp (4001). A table is matrix(c(A, B, C, D), 2): column 1
# holds A and B, column 2 C and D. Tables: the admissions of UCBAdmissions summed over departments (Admit x
# Gender), the tea tasting and the convictions of twins from R's fisher.test examples, and a table whose largest
# cell (C) points away from its association.
p17 <- function(label, x) cat(label, paste(sprintf("%.17g", x), collapse = ", "), "\n")
table22 <- function(A, B, C, D) {
  m <- matrix(c(A, B, C, D), 2); N <- sum(m)
  R1 <- A + C; R2 <- B + D; C1 <- A + B; C2 <- C + D
  x <- suppressWarnings(chisq.test(m, correct = FALSE)); y <- suppressWarnings(chisq.test(m, correct = TRUE))
  mh <- (A * D - B * C)^2 * (N - 1) / (R1 * R2 * C1 * C2)
  mc <- mcnemar.test(m, correct = FALSE)
  f <- fisher.test(m, alternative = if (A * D - B * C > 0) "greater" else "less")$p.value
  chi <- unname(x$statistic); Cc <- sqrt(chi / (N + chi)); Er <- C1 * R1 / N
  cat(sprintf("table %d %d %d %d\n", A, B, C, D))
  p17("chi p yates p", c(chi, x$p.value, y$statistic, y$p.value))
  p17("mh p mcnemar p", c(mh, pchisq(mh, 1, lower.tail = FALSE), mc$statistic, mc$p.value))
  p17("fisher one-tailed", f)
  p17("phi2 V Cc adjCc", c(chi / N, sqrt(chi / N), Cc, sqrt(2) * Cc))
  p17("OR RR kappa Q ETS PC", c(A * D / (B * C), (A / C1) / (C / C2), 2 * (A * D - B * C) / (R1 * C2 + C1 * R2),
                                (A * D - B * C) / (A * D + B * C), (A - Er) / (A + B + C - Er), (A + D) / N))
}
adm <- margin.table(UCBAdmissions, c(1, 2))  # rows Admitted/Rejected, columns Male/Female
table22(adm[1, 1], adm[2, 1], adm[1, 2], adm[2, 2])
table22(3, 1, 1, 3)
table22(2, 10, 15, 3)
table22(10, 1, 20, 5)

# Large tables (TwoByTwoFisher.LargeCountsMatchTheExactSum): the one-tailed p from phyper (fisher.test itself
# cannot allocate the support of counts near 2^31); the exact sums are tests/reference/two_by_two_large.py.
tail22 <- function(A, B, C, D) {
  r1 <- A + C; r2 <- B + D; c1 <- A + B
  up <- phyper(A - 1, r1, r2, c1, lower.tail = FALSE); lo <- phyper(A, r1, r2, c1)
  cr <- A * D - B * C
  if (cr > 0) up else if (cr < 0) lo else min(up, lo)
}
for (t in list(c(1000, 950, 950, 1000), c(1e6, 1e6, 1e6, 1e6), c(1e6, 998000, 998000, 1e6),
               c(1e6 + 1500, 1e6, 1e6, 1e6 + 1500), c(2147483647, 2147483647, 2147483647, 2147483647)))
  p17(sprintf("phyper %.0f %.0f %.0f %.0f", t[1], t[2], t[3], t[4]), tail22(t[1], t[2], t[3], t[4]))
