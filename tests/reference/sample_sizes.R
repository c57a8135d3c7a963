# Expected values of tests/procedures/test_sample_sizes.cpp: the sample sizes by their closed formulas and the
# exact binomial limits by binom.test (Clopper-Pearson).
options(digits = 17)
z <- function(a) qnorm(1 - a)
prev <- function(C, pop, P, D) {
  if (P == 0 || P == 1) return(ceiling(log((1 - C) / 2) / log(1 - D)))  # 100 % mirrors 0 %: a one-sided bound
  b <- qnorm(1 - (1 - C) / 2)^2 * P * (1 - P) / D^2
  ceiling(if (pop > 0) pop * b / (b + pop - 1) else b)
}
cat("prevalence", prev(.95, 0, .5, .05), prev(.95, 1000, .5, .05), prev(.99, 0, .1, .02), prev(.95, 0, 0, .05),
    prev(.9, 250, .3, .1), "\n")
ci <- function(k, n, C) binom.test(k, n, conf.level = C)$conf.int
for (a in list(c(193, 385, .95), c(3, 10, .95), c(0, 10, .95), c(10, 10, .95), c(1, 1000, .99), c(999, 1000, .9),
               c(3, 10, .999), c(0, 10, .999999)))
  cat("binom", a, ci(a[1], a[2], a[3]), "\n")
# Levels shown with the decimals they need (99.9, 99.95, 99.99995), never rounded to 100: surveys at 0.999 with a
# prevalence of 50 % and 0 %, and at a prevalence of 100 % (n * prevalence = n, the exact interval reaches 100 %).
cat("prevalence at 0.999 / 100 %", prev(.999, 0, .5, .05), prev(.999, 0, 0, .05), prev(.95, 0, 1, .05),
    prev(.95, 500, 1, .05), "\n")
cat("exact", ci(542, 1083, .999), ci(0, 149, .999), ci(72, 72, .95), "\n")
# One-sided bounds of the P = 0 survey: the upper limit of 0 in n at C is 1 - ((1 - C)/2)^(1/n).
cat("zero", 1 - 0.025^(1 / 72), "\n")
trials <- function(K, p, L) { n <- K; while (pbinom(K - 1, n, p, lower.tail = FALSE) < L) n <- n + 1; n }
cat("trials", trials(1, .5, .95), trials(5, .1, .9), trials(3, .01, .99), trials(1, 1, .5), trials(20, .3, .95), "\n")
cc <- function(or, p0, power, c, alpha, one = FALSE) {
  za <- if (one) z(alpha) else z(alpha / 2); zb <- qnorm(power)
  p1 <- p0 * or / (p0 * (or - 1) + 1); pb <- (p1 + c * p0) / (c + 1)
  s <- za * sqrt((1 - pb) * pb * (1 / c + 1)) + zb * sqrt(p1 * (1 - p1) + p0 * (1 - p0) / c)
  P <- or / (or + 1); m <- ceiling((zb * sqrt(P * (1 - P)) + za / 2)^2 / (P - .5)^2)
  dp <- p0 * (1 - p1) + p1 * (1 - p0)
  c(cases = ceiling(s^2 / (p1 - p0)^2), pbar = pb, disc = m, dprob = dp, pairs = ceiling(m / dp))
}
print(rbind(cc(2, .3, .9, 1, .05), cc(2, .3, .9, 2, .05), cc(3, .1, .8, 1, .01, TRUE), cc(.5, .4, .9, 4, .05)))
# The least n far out: bisection on whole n with the chance of fewer than K events (pbinom's lower tail), which
# keeps its digits where the chance of K or more is within 1e-10 of the level.
least <- function(K, p, L) {
  lo <- K - 1; hi <- K
  while (pbinom(K - 1, hi, p) > 1 - L) { lo <- hi; hi <- 2 * hi }
  while (hi - lo > 1) { m <- floor((lo + hi) / 2); if (pbinom(K - 1, m, p) <= 1 - L) hi <- m else lo <- m }
  hi
}
cat("least", sprintf("%.0f", c(least(1000, 1e-6, .999), least(50, 1e-4, .95), least(1, 1e-7, .5))), "\n")
# Sizes that are whole numbers in exact arithmetic. Matched design, odds ratio 2, 20 % exposed, power 95 %,
# alpha 1 %: 154 discordant pairs; the discordance is exactly 0.2 * 2/3 + 1/3 * 0.8 = 0.4, so 385 pairs (fractions:
# Fraction(154) / (Fraction(1, 5) * Fraction(2, 3) + Fraction(1, 3) * Fraction(4, 5)) == 385).
print(cc(2, .2, .95, 1, .01))
# The least n whose chance of at least K events reaches a level met with equality (the exact binomial sums, in
# fractions, give the same): 0.19, 0.51, 0.04, 0.271, 0.028 and 0.5.
exact_least <- function(K, p, L) { n <- K; while (pbinom(K - 1, n, p, lower.tail = FALSE) < L - 1e-15) n <- n + 1; n }
cat("equal levels", exact_least(1, .1, .19), exact_least(1, .3, .51), exact_least(2, .2, .04),
    exact_least(1, .1, .271), exact_least(2, .1, .028), exact_least(3, .5, .5), "\n")
# No prevalence, precision 75 %, confidence 0.96875: log(1/64) / log(1/4) = 3.
cat("boundary", log((1 - .96875) / 2) / log(1 - .75), "\n")
