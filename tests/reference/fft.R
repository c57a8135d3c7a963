# Expected values of tests/numeric/test_fft.cpp, lengths with a prime factor above 1021 (1031, 2 * 1031, 99991
# and 1033^2 = 1067089) against R's fft. Input x[j] = ((37 j) mod 101)/101 - 0.5 + i ((53 j) mod 97)/97, as in
# fft.py. Run: Rscript fft.R
signal <- function(n) { j <- 0:(n - 1); ((37 * j) %% 101) / 101 - 0.5 + 1i * (((53 * j) %% 97) / 97) }
for (n in c(1031, 2062, 99991, 1067089)) {
  X <- fft(signal(n))
  for (k in sort(unique(c(0, 1, 5, n %/% 2, n %/% 3, n - 1))))
    cat(sprintf("        {%d, %d, %.17g, %.17g},\n", n, k, Re(X[k + 1]), Im(X[k + 1])))
}
