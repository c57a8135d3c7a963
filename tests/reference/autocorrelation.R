# Expected values of tests/procedures/test_autocorrelation.cpp: acf, pacf and Box.test (Ljung-Box) on LakeHuron
# (lags 1..20), the Fisher limits at the 5 % level, Bartlett and white-noise standard errors, and the
# differenced Nile series (lag 1, the first value kept) with the mean removed. Run: Rscript autocorrelation.R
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
# Nile, the mean removed, then differenced with lag 1 once keeping the first value: plain products.
y <- as.numeric(Nile); y <- y - mean(y); d <- c(y[1], diff(y)); m <- length(d)
rd <- sapply(1:10, function(k) sum(d[1:(m - k)] * d[(k + 1):m]) / m / (sum(d^2) / m))
cat("// Nile differenced: mean", f(mean(d)), "variance", f(sum(d^2) / m), "\n")
cat("rd:", f(rd), "\n")
cat("lakehuron:", f(x), "\n")
cat("nile:", f(as.numeric(Nile)), "\n")
