# Expected values of tests/procedures/test_autocorrelation.cpp: acf, pacf and Box.test (Ljung-Box) on LakeHuron
# (lags 1..20), the Fisher limits at the 5 % level, Bartlett and white-noise standard errors, and the
# differenced Nile series (its 99 differences at lag 1) with the mean removed. Run: Rscript autocorrelation.R
f <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
fisher <- function(r, n) {
  z <- atanh(r); s <- sqrt(1 / (n - 3)); q <- qnorm(0.975)
  rbind(tanh(z - q * s), tanh(z + q * s))
}
x <- as.numeric(LakeHuron); n <- length(x); L <- 20
r <- acf(x, lag.max = L, plot = FALSE)$acf[-1]
p <- pacf(x, lag.max = L, plot = FALSE)$acf
lim <- fisher(r, n)
se <- sqrt((1 + 2 * c(0, cumsum(r^2)[-L])) / n)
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
  lim <- fisher(r, m)
  cat(sprintf("// %s: n %d mean %s variance %s\n", c[[1]], m, f(mean(d)), f(sum((d - mean(d))^2) / m)))
  cat("{", f(r), "}\n{", f(lim[1, ]), "}\n{", f(lim[2, ]), "}\n")
  cat("{", f(pacf(d, lag.max = L, plot = FALSE)$acf), "}\n")
  cat("{", f(sapply(1:L, function(k) Box.test(d, lag = k, type = "Ljung-Box")$statistic)), "}\n")
}
# Nile with the mean removed and differenced at lag 1 once: the n - 1 differences, plain products.
e <- diff(as.numeric(Nile) - mean(Nile)); m <- length(e)
re <- sapply(1:10, function(k) sum(e[1:(m - k)] * e[(k + 1):m]) / m / (sum(e^2) / m))
cat("// Nile differences: mean", f(mean(e)), "variance", f(sum(e^2) / m), "\n")
cat("re:", f(re), "\n")
