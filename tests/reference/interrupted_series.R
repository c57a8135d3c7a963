# Reference values of tests/procedures/test_interrupted_series.cpp: the Nile's annual flow, 28 years before the
# Aswan dam (1871-1898) and 72 after, one value per time point.
options(digits = 17)
y <- as.numeric(Nile); npre <- 28; n <- length(y)
lagged <- function(s, j) cor(s[1:(length(s) - j)], s[(1 + j):length(s)])
pre <- y[1:npre]; postd <- diff(y[(npre + 1):n])
print(sapply(c(1, 5, 21), function(j) lagged(pre, j)))
print(sapply(c(1, 10, 53), function(j) lagged(postd, j)))

fit_gamma <- function(gamma) {
  phi <- 1 - gamma
  yf <- numeric(n); yf[1] <- y[1]
  for (i in 2:n) yf[i] <- phi * yf[i - 1] + (y[i] - y[i - 1])
  level <- phi^(0:(n - 1)); level[abs(level) < 1e-15] <- 0
  change <- c(rep(0, npre), level[1:(n - npre)])
  X <- cbind(slope = 1, chslope = c(rep(0, npre), rep(1, n - npre)), level = level, chlevel = change)
  m <- lm(yf ~ 0 + X)
  s <- summary(m)$coefficients
  s2 <- summary(m)$sigma^2
  logpost <- 0.4342945 * (-0.5 * log(det(t(X) %*% X)) - 0.5 * (n - 4) * log(s2))
  c(gamma = gamma, s2 = s2, beta = s[, 1], se = s[, 2], t = s[, 3], logpost = logpost)
}
gammas <- 0.01 + 0.04 * (0:48)
fits <- t(sapply(gammas, fit_gamma))
lp <- fits[, "logpost"] - max(fits[, "logpost"])
p <- ifelse(abs(lp) < 35, exp(lp / 0.4342945), 0)
# Normalised to a trapezoid area of 1 with the grid's step 0.04.
post <- p / sum(0.02 * (p[-1] + p[-49]))
for (k in c(1, 13, 25, 49)) print(c(fits[k, ], posterior = post[k]))

# Two replicates per time point (LakeHuron 1875-1923 over 1924-1972, 49 points, 20 before), one of them blank at
# point 3 (tests/procedures/data/lakehuron.csv holds the 98 values): each point is the mean of the values
# present; gamma 0.01, change in level and its t. (Cutting every
# point to one value, the first row alone, gave the second line.)
lh <- as.numeric(LakeHuron)
rows <- rbind(lh[1:49], lh[50:98]); rows[2, 3] <- NA
for (yy in list(colMeans(rows, na.rm = TRUE), rows[1, ])) {
  y <- yy; npre <- 20; n <- 49
  print(fit_gamma(0.01)[c("beta.Xchlevel", "t.Xchlevel")])
}
y <- as.numeric(Nile); npre <- 28; n <- length(y)

# The solver's test matrix.
print(det(matrix(c(4, 1, 0, 2, 1, 3, 1, 0, 0, 1, 5, 1, 2, 0, 1, 6), 4, byrow = TRUE)))

# The end-to-end run (tests/host/e2e_survival_test.cpp): the first 8 + 8 values of the flow, gamma 0.01.
y <- as.numeric(Nile)[1:16]; npre <- 8; n <- 16
print(cor(y[1:7], y[2:8]))
phi <- 0.99
yf <- numeric(n); yf[1] <- y[1]; for (i in 2:n) yf[i] <- phi * yf[i - 1] + (y[i] - y[i - 1])
level <- phi^(0:(n - 1))
X <- cbind(1, c(rep(0, npre), rep(1, n - npre)), level, c(rep(0, npre), level[1:(n - npre)]))
print(coef(lm(yf ~ 0 + X)))

# Lagged correlations where a run has no spread are undefined (NA); elsewhere cor of the lagged values:
# c(1, 2, 4, 3) at lags 1 and 2 (lag 3 is a single pair).
x <- c(1, 2, 4, 3)
print(c(cor(x[1:3], x[2:4]), cor(x[1:2], x[3:4])), digits = 17)
