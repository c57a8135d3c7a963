# Expected values of tests/procedures/test_means_tests.cpp (procedures 1002, 1003, 1004, 1011, 1012).
# Run from the repository root: Rscript tests/reference/means_tests.R
# Writes tests/procedures/data/sleep.csv (the two groups of R's sleep data, paired by ID) and prints the tables.
out <- "tests/procedures/data"
g1 <- sleep$extra[sleep$group == 1]; g2 <- sleep$extra[sleep$group == 2]
write.csv(data.frame(g1 = g1, g2 = g2), file.path(out, "sleep.csv"), row.names = FALSE, quote = FALSE)
f <- function(v) if (is.na(v)) "kNaN" else sprintf("%.17g", v)
row <- function(...) cat("{", paste(sapply(c(...), f), collapse = ", "), "},\n")

cat("// 1002: mean, LCL, UCL, SE, n, hyp, diff, t, df, p\n")
one <- function(x, mu, conf = 0.95) {
  t <- t.test(x, mu = mu, conf.level = conf)
  row(mean(x), t$conf.int[1], t$conf.int[2], sd(x) / sqrt(length(x)), length(x), mu, mean(x) - mu,
      t$statistic, t$parameter, t$p.value)
}
one(mtcars$mpg, 20); one(mtcars$hp, 150); one(mtcars$wt, 3); one(mtcars$mpg, 20, 0.99)

# The G-criterion's table and its piecewise-linear reading, and the Pagurova critical value, from their
# published definitions; levels are solved with uniroot.

gtab10 <- c(0.25, 0.304, 0.371, 0.419, 0.53, 0.58)  # the published row n = 10
gcrit <- function(t, p) {
  if (p < 0.975) return(t[1] + (t[2] - t[1]) * 40 * (p - 0.95))
  if (p < 0.99) return(t[2] + (t[3] - t[2]) * (200 / 3) * (p - 0.975))
  if (p < 0.995) return(t[3] + (t[4] - t[3]) * 200 * (p - 0.99))
  if (p < 0.999) return(t[4] + (t[5] - t[4]) * 250 * (p - 0.995))
  t[5] + (t[6] - t[5]) * 2000 * (p - 0.999)
}
pcrit <- function(level, C, d1, d2) {
  a <- 1 - level / 2; t1 <- qt(a, d1); t12 <- qt(a, d1 + d2); t2 <- qt(a, d2)
  m <- C - 2 * C * (1 - C) * ((1 - C) / d1 - C / d2); fr <- d2 / (d1 + d2); d <- m - fr
  t2 * m * d^2 / (1 - fr)^2 + t12 * (1 - m) * m * (fr * (1 - fr) + d * (2 * fr - 1)) / (fr^2 * (1 - fr)^2) +
    t1 * d^2 * (1 - m) / fr^2
}
# Pagurova's level at a statistic: the critical value from the t quantiles of the upper tail at level/2, which
# keep their digits for a small level, solved for ln(level).
pagq <- function(level, C, d1, d2) {
  q <- level / 2
  t1 <- qt(q, d1, lower.tail = FALSE); t12 <- qt(q, d1 + d2, lower.tail = FALSE); t2 <- qt(q, d2, lower.tail = FALSE)
  m <- C - 2 * C * (1 - C) * ((1 - C) / d1 - C / d2); fr <- d2 / (d1 + d2); d <- m - fr
  t2 * m * d^2 / (1 - fr)^2 + t12 * (1 - m) * m * (fr * (1 - fr) + d * (2 * fr - 1)) / (fr^2 * (1 - fr)^2) +
    t1 * d^2 * (1 - m) / fr^2
}
plevel <- function(stat, C, d1, d2)
  exp(uniroot(function(u) pagq(exp(u), C, d1, d2) - stat, c(-700, 0), tol = 1e-15)$root)
cat("// 1003: df, t, pooled, p2, crit2, p1, crit1, r, G, Gprob, Gcrit, tW, c, pagProb, pagCrit\n")
# G = |mean1 - mean2 - hyp| * 2 / (range1 + range2); its p and its critical value only inside the table (the
# one-tailed levels 0.95 to 0.9995 of the row; gt NULL: the table has no row for n), else NA.
gcriterion <- function(x, y, hyp, alpha, gt) {
  G <- abs(mean(x) - mean(y) - hyp) * 2 / (diff(range(x)) + diff(range(y)))
  inside <- !is.null(gt) && G >= gt[1] && G <= gt[6]
  Gp <- if (inside) 1 - uniroot(function(p) gcrit(gt, p) - G, c(0.95, 0.9995), tol = 1e-12)$root else NA
  lev <- 1 - alpha / 100
  Gc <- if (!is.null(gt) && lev >= 0.95 - 1e-10 && lev <= 0.9995 + 1e-10) gcrit(gt, lev) else NA
  c(G, Gp, Gc)
}
cmp <- function(x, y, type, hyp = 0, alpha = 5, gt = NULL) {
  n1 <- length(x); n2 <- length(y)
  if (type == 2) { tt <- t.test(x, y, paired = TRUE, mu = hyp); df <- n1 - 1; r <- cor(x, y) }
  else if (type == 0) { tt <- t.test(x, y, var.equal = TRUE, mu = hyp); df <- n1 + n2 - 2; r <- NA }
  else { a <- var(x) / n1; b <- var(y) / n2; df <- round((a + b)^2 / (b^2 / (n2 - 1) + a^2 / (n1 - 1)))
         tt <- t.test(x, y, mu = hyp); r <- NA }
  t <- abs(tt$statistic)
  p2 <- if (type == 1) 2 * pt(-t, df) else tt$p.value  # Welch with the rounded degrees of freedom
  pooled <- ((n1 - 1) * var(x) + (n2 - 1) * var(y)) / (n1 + n2 - 2)
  G <- NA; Gp <- NA; Gc <- NA; tW <- NA; C <- NA; pp <- NA; pc <- NA
  if (type != 2) {  # both criteria compare independent samples: a paired report has neither
    if (n1 == n2 && !is.null(gt)) { g <- gcriterion(x, y, hyp, alpha, gt); G <- g[1]; Gp <- g[2]; Gc <- g[3] }
    s <- sqrt(var(x) / n1 + var(y) / n2); tW <- abs(mean(x) - mean(y) - hyp) / s
    C <- var(x) / (var(y) / n2 * n1 + var(x))
    pc <- pcrit(alpha / 100, C, n2 - 1, n1 - 1)
    pp <- plevel(tW, C, n2 - 1, n1 - 1)
  }
  row(df, t, pooled, p2, qt(1 - alpha / 200, df), p2 / 2, qt(1 - alpha / 100, df), r, G, Gp, Gc, tW, C, pp, pc)
}
cmp(g1, g2, 0, gt = gtab10); cmp(g1, g2, 1, gt = gtab10); cmp(g1, g2, 2, gt = gtab10)
cmp(mtcars$mpg[mtcars$am == 1], mtcars$mpg[mtcars$am == 0], 1, hyp = 2, alpha = 1)
# Far apart: Pagurova's p is 3.5e-21 (a bisection stopped at 1e-6 showed 9.54e-7).
cmp((1:30) * 0.5 + 19, (1:25) * 0.6, 1)

cat("// 1003 G-criterion: hyp, alpha, G, p, critical (NA beyond the table)\n")
gc <- function(x, y, hyp, alpha, gt = gtab10) row(hyp, alpha, gcriterion(x, y, hyp, alpha, gt))
gc(g1, g2, 0, 5); gc(g1, g2, -3, 5); gc(g1, g2, -1, 5); gc(g1, g2 + 3, 0, 5); gc(g1, g2, 0, 10); gc(g1, g2, 0, 0.1)
gc(mtcars$mpg, mtcars$wt * 5, 0, 5, NULL)  # 32 values: no row

cat("// 1004: nA, nB, mA, mB, vA, vB, sdA, sdB, seA, seB, F, Fcrit, p1, p2\n")
# The test is two-sided: Fcrit is the upper alpha/2 quantile, so F < Fcrit exactly when var.test's p > alpha.
ft <- function(a, b) {  # a has the smaller variance
  v <- var.test(b, a); n <- c(length(a), length(b))
  row(n, mean(a), mean(b), var(a), var(b), sd(a), sd(b), sd(a) / sqrt(n[1]), sd(b) / sqrt(n[2]),
      v$statistic, qf(0.975, n[2] - 1, n[1] - 1), 1 - pf(v$statistic, n[2] - 1, n[1] - 1), v$p.value)
}
ft(mtcars$mpg[mtcars$am == 0], mtcars$mpg[mtcars$am == 1]); ft(g1, g2)

cat("// z-tests: d, lcl, ucl, se, z, p1, z1, p2, z2\n")
zt <- function(d, se, alpha = 0.05) {
  z <- d / se; p1 <- pnorm(-abs(z))
  row(d, d - qnorm(1 - alpha / 2) * se, d + qnorm(1 - alpha / 2) * se, se, z, p1, qnorm(1 - alpha), 2 * p1,
      qnorm(1 - alpha / 2))
}
zt(mean(g1) - 0.5, sqrt(3 / 10)); zt(mean(g1) - mean(g2) - 0, sqrt(3.2 / 10 + 4 / 10))
zt(mean(mtcars$mpg) - 20, sqrt(36 / 32), 0.01)
# 1012 with a hypothesized difference: the Mean Difference row and its limits are those of mean1 - mean2, and
# the hypothesized difference enters only z and its p.
zt2 <- function(d, hyp, se, alpha = 0.05) {
  z <- (d - hyp) / se; p1 <- pnorm(-abs(z))
  row(d, d - qnorm(1 - alpha / 2) * se, d + qnorm(1 - alpha / 2) * se, se, z, p1, qnorm(1 - alpha), 2 * p1,
      qnorm(1 - alpha / 2))
}
zt2(mean(g1) - mean(g2), -1, sqrt(3.2 / 10 + 4 / 10))
# At the 0.1 % level the limits are the 99.9 % ones (labelled so, not "100%").
zt(mean(g1) - 0.5, sqrt(3 / 10), 0.001); zt2(mean(g1) - mean(g2), 0, sqrt(3.2 / 10 + 4 / 10), 0.001)

cat("// tests/host/e2e_means_test.cpp\n")
t <- t.test(g1, mu = 0.5); row(t$statistic, t$p.value)
t <- t.test(g1, g2, paired = TRUE, mu = -1); row(abs(t$statistic), t$p.value)
v <- var.test(g2, g1); row(v$statistic, v$p.value)

cat("// tests/host/e2e_means_test.cpp: InsectSprays A (as summary 14.5, 4.71939848, 12, or as a sample) vs C\n")
A <- InsectSprays$count[InsectSprays$spray == "A"]; C <- InsectSprays$count[InsectSprays$spray == "C"]
row(t.test(A, C, var.equal = TRUE)$statistic, abs(sum(A) - sum(C)) / (diff(range(A)) + diff(range(C))) * 2 / 12)

cat("// 1002 small p-values (mtcars mpg, hp, wt against 0; mpg against -40)\n")
row(sapply(c("mpg", "hp", "wt"), function(v) t.test(mtcars[[v]], mu = 0)$p.value), t.test(mtcars$mpg, mu = -40)$p.value)

cat("// 1004 two-sided p, 2 min(P(F <= f), P(F >= f)): F, p1 (upper tail), p2 (var.test)\n")
a <- c(1, 2, 3.5); b <- (1:60) * 0.075
ftwo <- function(small, large) {
  v <- var.test(large, small)
  row(v$statistic, pf(v$statistic, length(large) - 1, length(small) - 1, lower.tail = FALSE), v$p.value)
}
ftwo(a, b); ftwo(b, a * 1.2)

cat("// 1003 paired on amounts recorded in cents, each pair changed by 0.80 .. 1.20: the data, then t, p, r\n")
cents_pairs <- function(base, step, n = 12) {
  i <- 1:n
  cx <- base * 100 + i * step + (i * 37) %% 100
  cy <- cx - (100 + ((i * 53) %% 41) - 20)
  cents <- function(c) sprintf("%.0f.%02.0f", floor(c / 100), c %% 100)
  list(x = cents(cx), y = cents(cy))
}
for (a in list(c(1e9, 7654321987), c(1e8, 765432198))) {
  d <- cents_pairs(a[1], a[2]); x <- as.numeric(d$x); y <- as.numeric(d$y)
  cat(paste(d$x, collapse = ", "), "\n"); cat(paste(d$y, collapse = ", "), "\n")
  t <- t.test(x, y, paired = TRUE)
  row(t$statistic, t$p.value, cor(x, y))
}

cat("// 1003 paired with one sample constant: t, df, p; the correlation does not exist (cor gives NA)\n")
k <- c(5, 5, 5, 5, 5); v <- c(2.1, 2.9, 4.2, 5.0, 5.8)
t <- t.test(k, v, paired = TRUE); row(t$statistic, t$parameter, t$p.value)
t <- t.test(v, k, paired = TRUE, mu = 0.5); row(t$statistic, t$parameter, t$p.value)

cat("// 1003 through the window, the hypothesized difference as typed: x = 1..5, y = 2 4 5 4 7; per mu the t of\n")
cat("// equal variances, unequal variances and paired (the report shows |t|)\n")
x <- 1:5; y <- c(2, 4, 5, 4, 7)
for (mu in c(1.834, 0.004, -0.125))
  row(t.test(x, y, var.equal = TRUE, mu = mu)$statistic, t.test(x, y, mu = mu)$statistic,
      t.test(x, y, paired = TRUE, mu = mu)$statistic)
