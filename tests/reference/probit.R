# Reference values of tests/procedures/test_probit.cpp: Bliss's beetle mortality data (carbon disulphide), the
# doses given to four decimals.
options(digits = 17)
logdose <- c(1.6907, 1.7242, 1.7552, 1.7842, 1.8113, 1.8369, 1.8610, 1.8839)
dose <- round(10^logdose, 4)
n <- c(59, 60, 62, 56, 63, 59, 62, 60)
r <- c(6, 13, 18, 28, 52, 53, 61, 60)
x <- log10(dose)
print(dose)

# Maximum likelihood on log10 dose: probit = (intercept + 5) + slope x.
fit <- glm(cbind(r, n - r) ~ x, family = binomial(link = "probit"))
b <- coef(fit)[2]; a <- coef(fit)[1] + 5
print(c(a, b, sqrt(vcov(fit)[2, 2])))
x50 <- (5 - a) / b
print(c(x50, 10^x50))
# Pearson's chi-square over responders and non-responders, 6 degrees of freedom.
chi <- sum(residuals(fit, type = "pearson")^2)
print(c(chi, pchisq(chi, 6, lower.tail = FALSE)))
# Fieller's limits of LD50 (a homogeneous fit: t = 1.96) from the information of the fit.
w <- fit$weights
sw <- sum(w); xbar <- sum(w * x) / sw; sxx <- sum(w * (x - xbar)^2)
g <- 1.96^2 / (b^2 * sxx)
se <- sqrt((x50 - xbar)^2 / sxx + (1 - g) / sw) / ((1 - g) * b)
f <- g / (1 - g) * (x50 - xbar) + x50
print(c(g, se, 10^(f - 1.96 * se), 10^(f + 1.96 * se)))

# Weighted least squares on the dose: the empirical probits of the rational approximation, proportions at 0 %
# and 100 % corrected by 25 %/N, and the tabled weights.
probit_of <- function(p) {
  q <- pmin(p, 1 - p); t <- sqrt(2 * log(1 / q))
  z <- t - (2.515517 + 0.802853 * t + 0.010328 * t^2) / (1 + 1.432788 * t + 0.189269 * t^2 + 0.001308 * t^3)
  ifelse(p == 0.5, 5, ifelse(p < 0.5, -z, z) + 5)
}
tab <- c(10, 12, 14, 16, 18, 20, 23, 26, 29, 32, 35, 37, 39, 41, 43, 45, 46, 47, 48, 49, 50, 49, 48, 47, 46, 45,
         43, 41, 39, 37, 35, 32, 29, 26, 23, 20, 18, 16, 14, 12)
weight <- function(y) ifelse(y >= 3 & y < 6.9, {
  i <- floor(10 * y); tab[i - 29] / 10 + (10 * y - i) * (tab[i - 28] - tab[i - 29]) / 10 }, 1)
p <- r / n; p[r == 0] <- 0.25 / n[r == 0]; p[r == n] <- 1 - 0.25 / n[r == n]
y <- probit_of(p)
ls <- lm(y ~ dose, weights = weight(y))
print(coef(ls))
print(c((5 - coef(ls)[1]) / coef(ls)[2]))

# A response that falls with the dose: the survivors of MASS's budworm males (dose 2^ldose, 20 a group).
# LD50 with Fieller's limits and the delta method's standard error, both with |b| (t = 1.96: homogeneous).
fall <- function(dose, n, r) {
  x <- log10(dose)
  fit <- glm(cbind(r, n - r) ~ x, family = binomial(link = "probit"))
  b <- coef(fit)[2]; a <- coef(fit)[1] + 5
  x50 <- (5 - a) / b
  w <- fit$weights; sw <- sum(w); xbar <- sum(w * x) / sw; sxx <- sum(w * (x - xbar)^2)
  g <- 1.96^2 / (b^2 * sxx)
  se <- sqrt((x50 - xbar)^2 / sxx + (1 - g) / sw) / ((1 - g) * abs(b))
  f <- g / (1 - g) * (x50 - xbar) + x50
  delta <- function(p) { xp <- (qnorm(p) + 5 - a) / b; sqrt(((xp - xbar)^2 / sxx + 1 / sw)) / abs(b) }
  print(c(b, 10^x50, g, sum(residuals(fit, type = "pearson")^2)))
  print(c(se, 10^(f - 1.96 * se), 10^(f + 1.96 * se)))
  print(delta(c(0.1, 0.5, 0.9)))
}
fall(2^(0:5), rep(20, 6), 20 - c(1, 4, 9, 13, 18, 20))
# A slope that is not significant (g >= 1): Fieller's limits do not exist; the delta method's errors at the
# 10, 50 and 90 % levels.
fall(c(1, 2, 4, 8), rep(10, 4), c(5, 6, 4, 6))

# Fieller's limits follow the chosen level: at 1 % a homogeneous fit takes qnorm(0.995), a heterogeneous one
# (chi at or above the tabled 0.95 quantile, 12.59 for 6 df) qt(0.995, k - 2) with the variance scaled by chi/(k - 2).
fieller <- function(dose, n, r, level) {
  x <- log10(dose)
  fit <- glm(cbind(r, n - r) ~ x, family = binomial(link = "probit"))
  b <- coef(fit)[2]; a <- coef(fit)[1] + 5; x50 <- (5 - a) / b
  w <- fit$weights; sw <- sum(w); xbar <- sum(w * x) / sw; sxx <- sum(w * (x - xbar)^2)
  chi <- sum(residuals(fit, type = "pearson")^2); k <- length(x)
  het <- chi >= qchisq(0.95, k - 2)
  h <- if (het) chi / (k - 2) else 1
  t <- if (het) qt(1 - level / 2, k - 2) else qnorm(1 - level / 2)
  g <- h * t^2 / (b^2 * sxx)
  se <- sqrt(((x50 - xbar)^2 / sxx + (1 - g) / sw) * h) / ((1 - g) * abs(b))
  f <- g / (1 - g) * (x50 - xbar) + x50
  print(c(het, chi, t, g, 10^x50, 10^(f - t * se), 10^(f + t * se)))
}
fieller(dose, n, r, 0.01)
fieller(2^(0:7), rep(40, 8), c(2, 9, 5, 20, 14, 31, 24, 39), 0.01)

# A heterogeneous set far from the probit line (HeterogeneousSetKeepsTheTailOfP): Pearson's chi-square on
# 6 degrees of freedom and its upper tail.
dose <- c(2, 4, 8, 16, 32, 64, 128, 256); n <- rep(100, 8); r <- c(5, 40, 10, 60, 30, 85, 55, 97)
x <- log10(dose)
fit <- glm(cbind(r, n - r) ~ x, family = binomial(link = "probit"),
           control = glm.control(epsilon = 1e-14, maxit = 100))
chi <- sum(residuals(fit, type = "pearson")^2)
print(c(chi, pchisq(chi, 6, lower.tail = FALSE)))
