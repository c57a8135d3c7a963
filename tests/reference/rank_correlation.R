# Expected values of tests/numeric/test_rank_correlation.cpp: Spearman's rs (R's cor on average ranks), the
# Pearson r of the raw values, t = rs sqrt((n - 2)/(1 - rs^2)), the sum of squared rank differences, Kendall's
# tau-b (cor(method = "kendall")) with z = |S| over the tie-corrected sd of S (cor.test(exact = FALSE)), the pair
# counts, and the
# population covariance.
sets <- list(
  tied_x = list(x = c(1, 2, 2, 3), y = c(4, 3, 2, 1)),
  ties  = list(x = c(3.1, 1.2, 5.5, 2.2, 4.8, 1.2, 6.0, 3.1), y = c(2.0, 1.0, 4.0, 3.5, 3.9, 0.5, 5.1, 2.0)),
  far   = list(x = 1e9 + (1:10) / 10, y = 1e9 + c(0.3, 0.1, 0.2, 0.5, 0.4, 0.8, 0.6, 0.7, 1.0, 0.9)),
  neg   = list(x = c(10, 20, 30, 40, 50), y = c(5, 3, 4, 1, 2)),
  both  = list(x = c(1, 1, 2), y = c(1, 1, 2)),
  big   = list(x = sin(1:40) * 10, y = cos(1:40 * 0.7) + (1:40) / 20))
g <- function(v) sprintf("%.17g", v)
for (nm in names(sets)) {
  x <- sets[[nm]]$x; y <- sets[[nm]]$y; n <- length(x)
  rs <- cor(rank(x), rank(y))
  r <- cor(x, y)
  t <- rs * sqrt((n - 2) / (1 - rs^2))
  sumd2 <- sum((rank(x) - rank(y))^2)
  tau <- cor(x, y, method = "kendall")
  z <- abs(unname(suppressWarnings(cor.test(x, y, method = "kendall", exact = FALSE))$statistic))
  cc <- 0; dd <- 0
  for (i in 2:n) for (j in 1:(i - 1)) {
    s <- sign(x[i] - x[j]) * sign(y[i] - y[j])
    if (s > 0) cc <- cc + 1
    if (s < 0) dd <- dd + 1
  }
  cv <- cov(x, y) * (n - 1) / n
  cat(sprintf("{\"%s\", %s, %s, %s, %s, %s, %s, %d, %d, %s},\n", nm, g(rs), g(r), g(t), g(sumd2), g(tau), g(z),
              cc, dd, g(cv)))
}
