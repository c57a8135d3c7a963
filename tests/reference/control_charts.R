# Expected values of tests/procedures/test_control_charts.cpp: the centre lines and limits of the control charts by
# their textbook formulas. Run: Rscript control_charts.R; it writes tests/procedures/data/piston.csv and
# tests/procedures/data/attributes.csv and prints the tables of the test.
f <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
set.seed(19)
# Piston-ring diameters: 25 subgroups of 5, three decimals, around 74.
piston <- data.frame(sample = rep(1:25, each = 5), diameter = round(rnorm(125, 74, 0.01), 3))
write.csv(piston, "../procedures/data/piston.csv", row.names = FALSE, quote = FALSE)
x <- piston$diameter; g <- piston$sample; n <- length(x); m <- 5
means <- tapply(x, g, mean); sds <- tapply(x, g, sd); ranges <- tapply(x, g, function(v) diff(range(v)))
gm <- mean(x); sigma <- sd(x)
cat("means:", f(means), "\n"); cat("sds:", f(sds), "\n"); cat("ranges:", f(ranges), "\n")
cat("overall:", f(c(gm, sigma, sigma / sqrt(n))), "\n")
# X-bar: limits at 3 sigma_w / sqrt(n_i) about the grand mean, sigma_w the pooled within-subgroup standard
# deviation sqrt(sum (n_i - 1) s_i^2 / sum (n_i - 1)).
pooled <- function(x, g) {
  k <- tapply(x, g, length); s <- tapply(x, g, sd); s[k < 2] <- 0
  sqrt(sum((k - 1) * s^2) / sum(k - 1))
}
sw <- pooled(x, g)
cat("xbar:", f(c(gm - 3 * sw / sqrt(m), gm + 3 * sw / sqrt(m))), "\n")
# Subgroup 10 shifted up by 0.01: its mean and the limits (the shift stays out of sigma_w; with the standard
# deviation of all rings its mean would stay below the UCL).
xs <- x + ifelse(g == 10, 0.01, 0); sws <- pooled(xs, g)
cat("xbar_shifted:", f(c(mean(xs[g == 10]), mean(xs) - 3 * sws / sqrt(m), mean(xs) + 3 * sws / sqrt(m))), "\n")
cat("xbar_shifted_overall_ucl:", f(mean(xs) + 3 * sd(xs) / sqrt(m)), "\n")
# Unequal subgroups: the first two rings of subgroup 1 and the first of subgroup 3 left out.
keep <- -c(1, 2, 11); xu <- x[keep]; gu <- g[keep]; swu <- pooled(xu, gu); ku <- tapply(xu, gu, length)
cat("xbar_unequal:", f(c(swu, mean(xu) - 3 * swu / sqrt(ku[1:3]), mean(xu) + 3 * swu / sqrt(ku[1:3]))), "\n")
# R chart: D3 = max(0, 1 - 3 d3 / d2), D4 = 1 + 3 d3 / d2 from the range of m standard normals.
d2 <- integrate(function(t) 1 - pnorm(t)^m - (1 - pnorm(t))^m, -Inf, Inf)$value
er2 <- integrate(function(y) sapply(y, function(yy) integrate(function(t)
  1 - pnorm(yy)^m - (1 - pnorm(t))^m + (pnorm(yy) - pnorm(t))^m, -Inf, yy)$value), -Inf, Inf)$value
d3 <- sqrt(2 * er2 - d2^2)
rbar <- mean(ranges)
cat("r:", f(c(rbar, max(0, 1 - 3 * d3 / d2) * rbar, (1 + 3 * d3 / d2) * rbar)), "\n")
# S chart: c4 and the B3/B4 limits.
c4 <- sqrt(2 / (m - 1)) * gamma(m / 2) / gamma((m - 1) / 2); sbar <- mean(sds)
cat("s:", f(c(sbar, max(0, sbar - 3 * sqrt(1 - c4^2) * sbar / c4), sbar + 3 * sqrt(1 - c4^2) * sbar / c4)), "\n")
# CUSUM against the grand mean, V-mask centred on the last subgroup with H 4 and K 0.5: half-width H sigma / sqrt(m)
# at the vertex, K sigma / sqrt(m) more per subgroup back.
T <- gm; cs <- cumsum(means - T); w <- 4 * sigma / sqrt(m); step <- 0.5 * sigma / sqrt(m)
cat("cusum:", f(cs), "\n")
cat("cusum_fit:", f(c(mean(means - T), max(0, gm - 3 * sigma), gm + 3 * sigma, T)), "\n")
cat("vmask_lower:", f(cs[25] - w + (0:24 - 24) * step), "\n")
# Attribute charts: nonconforming counts of subgroups of varying size, and R's discoveries as counts.
sizes <- sample(80:120, 20, replace = TRUE); defects <- rbinom(20, sizes, 0.08)
write.csv(data.frame(defects = defects, sizes = sizes), "../procedures/data/attributes.csv", row.names = FALSE,
          quote = FALSE)
p <- defects / sizes; pbar <- sum(defects) / sum(sizes)
cat("p:", f(p), "\n")
cat("p_limits:", f(c(pbar, pmax(0, pbar - 3 * sqrt(pbar * (1 - pbar) / sizes)))), "\n")
cat("p_ucl:", f(pmin(1, pbar + 3 * sqrt(pbar * (1 - pbar) / sizes))), "\n")
u <- defects / sizes; ubar <- sum(defects) / sum(sizes)
cat("u_ucl:", f(ubar + 3 * sqrt(ubar / sizes)), "\n")
cc <- as.numeric(discoveries); cbar <- mean(cc)
cat("c:", f(c(sum(cc), cbar, max(0, cbar - 3 * sqrt(cbar)), cbar + 3 * sqrt(cbar))), "\n")
cat("discoveries:", f(cc), "\n")
# tests/host/e2e_series_test.cpp: the X-bar limits at two standard deviations.
cat("xbar_2sigma:", f(c(gm - 2 * sw / sqrt(m), gm + 2 * sw / sqrt(m))), "\n")
# A target of 74.004 (typed as a real number) and the mask centred on subgroup 10.
T2 <- 74.004; cs2 <- cumsum(means - T2)
cat("cusum_target:", f(c(cs2[1], cs2[25], cs2[10] - w + (0:24 - 9) * step)), "\n")
# P chart with a target proportion of 0.1: the centre line and the limits about it.
cat("p_target:", f(c(0.1, pmax(0, 0.1 - 3 * sqrt(0.1 * 0.9 / sizes)), pmin(1, 0.1 + 3 * sqrt(0.1 * 0.9 / sizes)))), "\n")
# The value axis of every chart runs from the lowest to the highest point or limit, 5 % of that span beyond
# either end: the X-bar chart of the rings (its points lie within the limits).
span <- function(v) c(min(v) - 0.05 * diff(range(v)), max(v) + 0.05 * diff(range(v)))
cat("xbar_axis:", f(span(c(means, gm - 3 * sw / sqrt(m), gm + 3 * sw / sqrt(m)))), "\n")
# CUSUM of the rings 100 below zero: the table's limits about the grand mean, below zero as well.
cat("cusum_below_zero:", f(c(mean(x - 100) - 3 * sd(x), mean(x - 100) + 3 * sd(x))), "\n")
# CUSUM with the subgroups numbered 2, 4, .., 50 and the mask centred on the group numbered 10 (the fifth): the
# arms end there.
cat("cusum_gaps_arms:", f(c(cs[5] - w + (0:4 - 4) * step, cs[5] + w - (0:4 - 4) * step)), "\n")
# U chart with inspection units that are not whole.
d <- c(3, 5, 2, 7, 4); units <- c(2.5, 1.5, 2, 3.5, 0.75); ub <- sum(d) / sum(units)
cat("u_real_units:", f(c(ub, d / units, pmax(0, ub - 3 * sqrt(ub / units)), ub + 3 * sqrt(ub / units))), "\n")
# The same defects with 2.5 units typed once for every sample.
d3 <- c(3, 5, 2); ub3 <- sum(d3) / (2.5 * 3)
cat("u_typed_units:", f(c(ub3, ub3 + 3 * sqrt(ub3 / 2.5))), "\n")
