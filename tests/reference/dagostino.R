# D'Agostino's skewness and kurtosis statistics of a sample v, from its central moments: Z1 (skewness), Z2
# (kurtosis) and the omnibus K2 = Z1^2 + Z2^2. Each caller takes the p-values its test needs.
dagostino <- function(v) {
  n <- length(v); d <- v - mean(v); m2 <- mean(d^2); m3 <- mean(d^3); m4 <- mean(d^4)
  b1 <- m3^2 / m2^3; Y <- sqrt(b1 * (n + 1) * (n + 3) / (6 * (n - 2)))
  B <- 3 * (n^2 + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2) * (n + 5) * (n + 7) * (n + 9))
  W2 <- sqrt(2 * B - 2) - 1; delta <- 1 / sqrt(log(sqrt(W2))); a <- sqrt(2 / (W2 - 1))
  Z1 <- delta * log(Y / a + sqrt((Y / a)^2 + 1))
  b2 <- m4 / m2^2
  xx <- (b2 - 3 * (n - 1) / (n + 1)) * (n + 1) * sqrt((n + 3) * (n + 5)) / sqrt(24 * n * (n - 2) * (n - 3))
  sb <- 6 * (n^2 - 5 * n + 2) / ((n + 7) * (n + 9)) * sqrt(6 * (n + 3) * (n + 5) / (n * (n - 2) * (n - 3)))
  A <- 6 + (8 / sb) * (2 / sb + sqrt(1 + 4 / sb^2))
  Z2 <- ((1 - 2 / (9 * A)) - ((1 - 2 / A) / (1 + xx * sqrt(2 / (A - 4))))^(1 / 3)) / sqrt(2 / (9 * A))
  c(Z1 = Z1, Z2 = Z2, K2 = Z1^2 + Z2^2)
}
