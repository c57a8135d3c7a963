# Expected values of tests/procedures/test_series_transforms.cpp. Run: Rscript series_transforms.R
# It prints the small tables and writes tests/procedures/data/fft_reference.csv.
f <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
x <- as.numeric(Nile); n <- length(x)
# Three-point moving average (sides = 1: the mean of a value and the two before it) and its standard error.
fc <- as.numeric(stats::filter(x, rep(1 / 3, 3), sides = 1))
e <- c(0, 0, (x[3:n] - fc[3:n])^2)
se <- c(NA, NA, NA, NA, sapply(5:n, function(j) sqrt((e[j - 2] + e[j - 1] + e[j]) / 3)))
cat("ma_forecast:", f(fc[3:n]), "\n"); cat("ma_stderr:", f(se[5:n]), "\n")
# Remove mean and differences of LakeHuron.
y <- as.numeric(LakeHuron)
cat("rm:", f(y - mean(y)), "\n")
cat("diff_2_3:", f(diff(y, lag = 2, differences = 3)), "\n")
# Remove mean with blank cells: each stays blank on its row, the mean that of the values present.
g <- function(v) paste(ifelse(is.na(v), "kNaN", sprintf("%.17g", v)), collapse = ", ")
for (z in list(replace(y[1:8], 3, NA), c(NA, NA, y[9:12], NA, NA, y[13:15], NA)))
  cat("rm_blanks:", g(z), "->", g(z - mean(z, na.rm = TRUE)), "\n")
# Simple exponential smoothing with alpha 0.3 started at the mean: S_j = alpha x_(j-1) + (1 - alpha) S_(j-1).
a <- 0.3; S <- c(mean(x), as.numeric(stats::filter(a * x[-n], 1 - a, method = "recursive", init = mean(x))))
E <- x - S
cat("es_smoothed:", f(S), "\n")
cat("es_fit:", f(c(100 * mean(abs(E / x)), mean(abs(E)), mean(E^2))), "\n")
# FFT of R's data sets: direct (unscaled) and inverse (with 1/n) of the same input.
sets <- list(c(7.5), c(1, 2), as.numeric(AirPassengers)[1:12], y[1:97], x,
             quakes$depth + 1i * quakes$mag, as.numeric(treering)[1:2042] + 1i * rev(as.numeric(treering)[1:2042]))
rows <- do.call(rbind, lapply(sets, function(z) {
  z <- as.complex(z); m <- length(z); d <- fft(z); v <- fft(z, inverse = TRUE) / m
  data.frame(length = m, index = seq_len(m) - 1, re = sprintf("%.17g", Re(z)), im = sprintf("%.17g", Im(z)),
             fre = sprintf("%.17g", Re(d)), fim = sprintf("%.17g", Im(d)),
             ire = sprintf("%.17g", Re(v)), iim = sprintf("%.17g", Im(v)))
}))
write.csv(rows, "../procedures/data/fft_reference.csv", row.names = FALSE, quote = FALSE)
