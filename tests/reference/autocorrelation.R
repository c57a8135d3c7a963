# Expected values of tests/procedures/test_autocorrelation.cpp: acf, pacf and Box.test (Ljung-Box) on LakeHuron
# (lags 1..20), the limits r -+ z SE at the 5 % level, Bartlett and white-noise standard errors, and the
# differenced Nile series (its 99 differences at lag 1) with the mean removed. Run: Rscript autocorrelation.R
f <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
# Bartlett's standard error of each lag (R's plot.acf with ci.type = "ma") and the limits r -+ z SE.
bartlett <- function(r, n) sqrt((1 + 2 * c(0, cumsum(r^2)[-length(r)])) / n)
limits <- function(r, n) {
  se <- bartlett(r, n); q <- qnorm(0.975)
  rbind(r - q * se, r + q * se)
}
x <- as.numeric(LakeHuron); n <- length(x); L <- 20
r <- acf(x, lag.max = L, plot = FALSE)$acf[-1]
p <- pacf(x, lag.max = L, plot = FALSE)$acf
lim <- limits(r, n)
se <- bartlett(r, n)
wn <- sqrt((n - 1:L) / (n * (n + 2)))
Q <- sapply(1:L, function(k) Box.test(x, lag = k, type = "Ljung-Box")$statistic)
cat("// LakeHuron: mean", f(mean(x)), "variance", f(sum((x - mean(x))^2) / n), "\n")
cat("r:", f(r), "\n"); cat("lcl:", f(lim[1, ]), "\n"); cat("ucl:", f(lim[2, ]), "\n")
cat("pacf:", f(p), "\n"); cat("se:", f(se), "\n"); cat("wn:", f(wn), "\n"); cat("Q:", f(Q), "\n")
cat("lakehuron:", f(x), "\n")
cat("nile:", f(as.numeric(Nile)), "\n")
# Differencing (option 3): the correlations of R's diff(x, lag, differences), n - lag * differences values, on
# USAccDeaths (lag 12, once) and nottem (lag 1, twice), lags 1..10. The series themselves are written to
# tests/procedures/data/usaccdeaths.csv and nottem.csv.
write.csv(data.frame(deaths = as.numeric(USAccDeaths)), "usaccdeaths.csv", row.names = FALSE, quote = FALSE)
write.csv(data.frame(temp = as.numeric(nottem)), "nottem.csv", row.names = FALSE, quote = FALSE)
for (c in list(list("usaccdeaths", USAccDeaths, 12, 1), list("nottem", nottem, 1, 2))) {
  d <- diff(as.numeric(c[[2]]), lag = c[[3]], differences = c[[4]]); m <- length(d); L <- 10
  r <- acf(d, lag.max = L, plot = FALSE)$acf[-1]
  lim <- limits(r, m)
  cat(sprintf("// %s: n %d mean %s variance %s\n", c[[1]], m, f(mean(d)), f(sum((d - mean(d))^2) / m)))
  cat("{", f(r), "}\n{", f(lim[1, ]), "}\n{", f(lim[2, ]), "}\n")
  cat("{", f(pacf(d, lag.max = L, plot = FALSE)$acf), "}\n")
  cat("{", f(sapply(1:L, function(k) Box.test(d, lag = k, type = "Ljung-Box")$statistic)), "}\n")
}
# Nile with the mean removed and differenced at lag 1 once: the mean removed is that of the n - 1 differences,
# so the correlations are acf(diff(x)).
e <- diff(as.numeric(Nile) - mean(Nile)); m <- length(e)
re <- acf(e, lag.max = 10, plot = FALSE)$acf[-1]
cat("// Nile differences: mean", f(mean(e)), "variance", f(sum((e - mean(e))^2) / m), "\n")
cat("re:", f(re), "\n")
# The same on a series with a drift and a season of 12 (written to tests/procedures/data/drift12.csv), differenced
# at lag 12 with the mean removed: acf(diff(x, 12)). The products about zero (the old computation) are printed
# for comparison.
set.seed(37)
t <- 1:72
drift <- round(100 + 0.8 * t + 6 * sin(2 * pi * t / 12) + as.numeric(arima.sim(list(ar = 0.6), 72, sd = 1.5)), 2)
write.csv(data.frame(drift = drift), "drift12.csv", row.names = FALSE, quote = FALSE)
d <- diff(drift - mean(drift), lag = 12); m <- length(d)
cat(sprintf("// drift12: n %d mean %s variance %s\n", m, f(mean(d)), f(sum((d - mean(d))^2) / m)))
rd <- acf(d, lag.max = 10, plot = FALSE)$acf[-1]
lim <- limits(rd, m)
cat("{", f(rd), "}\n{", f(lim[1, ]), "}\n{", f(lim[2, ]), "}\n")
cat("{", f(pacf(d, lag.max = 10, plot = FALSE)$acf), "}\n")
cat("{", f(sapply(1:10, function(k) Box.test(d, lag = k, type = "Ljung-Box")$statistic)), "}\n")
cat("// about zero: r1", f(sum(d[-m] * d[-1]) / sum(d^2)), "variance", f(sum(d^2) / m), "\n")
# One verdict per sheet. White noise of 200 values (written to whitenoise.csv), 40 lags: the partial correlations
# beyond 1.96 / sqrt(n), against those beyond one standard error. An AR(1) series with phi 0.9 of 100 values
# (ar09.csv), 36 lags: the lags whose limits r -+ z SE exclude 0 (the same lags as the chart's lines at -+ z SE),
# against those Fisher's interval for independent pairs, tanh(atanh(r) -+ z / sqrt(n - 3)), called significant.
set.seed(2037)
w <- round(rnorm(200), 3)
write.csv(data.frame(w = w), "whitenoise.csv", row.names = FALSE, quote = FALSE)
pw <- pacf(w, lag.max = 40, plot = FALSE)$acf
rw <- acf(w, lag.max = 40, plot = FALSE)$acf[-1]
cat("// whitenoise: pacf beyond 1.96/sqrt(n)", sum(abs(pw) > qnorm(0.975) / sqrt(200)), "beyond 1/sqrt(n)",
    sum(abs(pw) > 1 / sqrt(200)), "; lags beyond z SE", sum(abs(rw) > qnorm(0.975) * bartlett(rw, 200)), "\n")
set.seed(909)
a <- round(as.numeric(arima.sim(list(ar = 0.9), 100)), 3)
write.csv(data.frame(a = a), "ar09.csv", row.names = FALSE, quote = FALSE)
ra <- acf(a, lag.max = 36, plot = FALSE)$acf[-1]
lim <- limits(ra, 100); sa <- bartlett(ra, 100)
fz <- atanh(ra); fs <- sqrt(1 / 97); q <- qnorm(0.975)
pa <- pacf(a, lag.max = 36, plot = FALSE)$acf
cat("// ar09: lags significant by r -+ z SE", sum(lim[1, ] > 0 | lim[2, ] < 0), "beyond 2 SE", sum(abs(ra) > 2 * sa),
    "by Fisher", sum(tanh(fz - q * fs) > 0 | tanh(fz + q * fs) < 0), "; pacf beyond 1.96/sqrt(n)",
    sum(abs(pa) > q / sqrt(100)), "\n")
