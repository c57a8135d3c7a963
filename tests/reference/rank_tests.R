# Expected values of tests/procedures/test_rank_tests.cpp (4011, 4005, 4006, 4008), from data sets R ships.
# Statistics are taken from R's own tests where the report uses the same approximation; the rest (z without a
# tie correction, the Stephens form of the Kolmogorov p, the runs z) by their textbook formulas.
options(digits = 17)
p17 <- function(label, x) cat(label, sprintf("%.17g", x), "\n")

# 4011: ranks of mtcars$hp (ties averaged), listed in the order of the exchange sort (for i < j, swap when
# x[i] > x[j]), written out as defined.
exchange_order <- function(x) {
  o <- seq_along(x); n <- length(x)
  for (i in 1:(n - 1)) for (j in (i + 1):n) if (x[i] > x[j]) {
    t <- x[i]; x[i] <- x[j]; x[j] <- t
    t <- o[i]; o[i] <- o[j]; o[j] <- t
  }
  o
}
x <- mtcars$hp; o <- exchange_order(x)
p17("hp ranks", rank(x)[o]); p17("hp positions", o)
p17("3, 1, 3, 2 positions", exchange_order(c(3, 1, 3, 2)))

# 4005: Spearman and Kendall of mtcars mpg and wt (ties in both); longley GNP and Employed (no ties); two binary
# variables (all ties). z is R's, with the tie-corrected variance of S.
rc <- function(x, y) {
  s <- suppressWarnings(cor.test(x, y, method = "spearman", exact = FALSE))
  k <- cor.test(x, y, method = "kendall", exact = FALSE)
  n <- length(x)
  z <- abs(k$statistic)
  p17("rs t p", c(s$estimate, s$estimate * sqrt((n - 2) / (1 - s$estimate^2)), s$p.value))
  p17("tau z p", c(k$estimate, z, k$p.value))
  p17("sumD2", sum((rank(x) - rank(y))^2))
  p17("pearson", cor(x, y))
  ox <- outer(x, x, "-"); oy <- outer(y, y, "-"); s2 <- sign(ox) * sign(oy)
  con <- sum(s2 > 0) / 2; dis <- sum(s2 < 0) / 2
  p17("concordant discordant gamma", c(con, dis, (con - dis) / (con + dis)))
}
rc(mtcars$mpg, mtcars$wt)
rc(longley$GNP, longley$Employed)
rc(rep(c(0, 1), each = 20), c(rep(0, 14), rep(1, 6), rep(0, 5), rep(1, 15)))

# 4006: ToothGrowth len, OJ against VC (ties), and longley Employed in odd against even years (no ties).
two <- function(x, y) {
  n1 <- length(x); n2 <- length(y); N <- n1 + n2
  w <- wilcox.test(x, y, exact = FALSE, correct = FALSE)
  r <- rank(c(x, y)); W1 <- sum(r[1:n1]); W2 <- sum(r[-(1:n1)])
  U1 <- W1 - n1 * (n1 + 1) / 2; U2 <- n1 * n2 - U1
  tt <- table(c(x, y)); Tt <- sum(tt^3 - tt)
  z <- (max(U1, U2) - n1 * n2 / 2) / sqrt(n1 * n2 * (N + 1) / 12)
  sdw <- sqrt(n1 * n2 / 12 * ((N + 1) - Tt / (N * (N - 1))))
  p17("R W, W1 W2 ULarger U", c(w$statistic, W1, W2, max(U1, U2), min(U1, U2)))
  p17("T sdW z p", c(Tt, sdw, z, 2 * pnorm(-abs(z))))
  p17("R wilcox p (tie-corrected sd)", w$p.value)
  D <- suppressWarnings(ks.test(x, y))$statistic
  ne <- sqrt(n1 * n2 / N); lam <- D * (0.11 / ne + ne + 0.12)
  i <- 1:200; q <- 2 * sum((-1)^(i - 1) * exp(-2 * i^2 * lam^2))
  p17("D pKS", c(D, q))
  g <- c(rep(1, n1), rep(2, n2))[order(c(x, y), c(rep(1, n1), rep(2, n2)))]
  R <- 1 + sum(diff(g) != 0); m <- 2 * n1 * n2
  # One-sided (too few runs). R counts the runs with the first sample first among ties: right without ties across
  # the samples (longley); ToothGrowth's count over the best order of its ties is in rank_tests_runs.py.
  E <- m / N + 1; sd <- sqrt(m * (m - N) / (N^2 * (N - 1))); zr <- (R - E + 0.5) / sd
  p17("runs z p", c(R, zr, pnorm(zr)))
}
tg <- ToothGrowth
two(tg$len[tg$supp == "OJ"], tg$len[tg$supp == "VC"])
e <- longley$Employed
two(e[c(TRUE, FALSE)], e[c(FALSE, TRUE)])

# 4008: sleep (a zero difference and tied differences) and anscombe y1 against y2 (one tie, 1.16 twice).
# Differences are ranked to 12 digits (wilcox.test's digits.rank): 7.58 - 8.74 and 4.26 - 3.10 are the same
# difference, which binary rounding of the decimals tells apart in the last digits.
paired <- function(x, y) {
  d <- signif(x - y, 12); d <- d[d != 0]; n <- length(d)
  r <- rank(abs(d)); tp <- sum(r[d > 0]); tm <- sum(r[d < 0]); T <- min(tp, tm)
  z <- abs((T - n * (n + 1) / 4) / sqrt(n * (n + 1) * (2 * n + 1) / 24))
  w <- suppressWarnings(wilcox.test(x, y, paired = TRUE, exact = FALSE, correct = FALSE, digits.rank = 12))
  s <- min(sum(d < 0), sum(d > 0)); s <- s + ifelse(s < n / 2, 0.5, ifelse(s > n / 2, -0.5, 0))
  zs <- abs((s - n / 2) / sqrt(n) * 2)
  p17("n T z p | R V p", c(n, T, z, 2 * pnorm(-z), w$statistic, w$p.value))
  p17("sign z p | binom.test p", c(zs, 2 * pnorm(-zs), binom.test(sum(d > 0), n)$p.value))
}
paired(sleep$extra[1:10], sleep$extra[11:20])
paired(anscombe$y1, anscombe$y2)

# The mended Kolmogorov-Smirnov distance on small cases: 1, 0.5, 0.5.
for (p in list(list(c(1, 2, 3), c(4, 5, 6)), list(c(1, 2, 2), c(2, 3)), list(c(1, 4, 2, 5), c(3, 6))))
  p17("D", suppressWarnings(ks.test(p[[1]], p[[2]]))$statistic)

# Kendall's tau-b with ties: 1 and 0.8.
p17("tau-b", c(cor(c(1, 1, 2, 3), c(1, 1, 2, 3), method = "kendall"), cor(c(1, 1, 2, 3), c(1, 2, 2, 3), method = "kendall")))
