# Expected values of tests/procedures/test_frequencies.cpp (mtcars as in tests/procedures/data, plus am and carb).
# Run: Rscript tests/reference/frequencies.R
g <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
cat("carb", paste(mtcars$carb, collapse = ", "), "\n")
cat("am  ", paste(mtcars$am, collapse = ", "), "\n")
# Discrete: distinct values counted, by layer of am.
print(table(mtcars$carb)); print(table(mtcars$carb, mtcars$am))
# Weighted by hp: the weight of each distinct carb value.
cat("carb weighted by hp:", g(tapply(mtcars$hp, mtcars$carb, sum)), "\n")
# Continuous, defaults with 5 intervals: D = (max - min) / 4, A = min - D / 2; interval j holds (b[j-1], b[j]].
x <- mtcars$mpg; D <- (max(x) - min(x)) / 4; A <- min(x) - D / 2
b <- A + (0:5) * D
cat("mpg bounds", g(b), "\n")
cat("mpg counts", table(cut(x, c(-Inf, b), right = TRUE)), "\n")
# Width 5 and minimum 0 (far below the data): the intervals reach past the largest value.
cat("mpg width 5 minimum 0:", table(cut(x, c(-Inf, seq(0, 35, by = 5)), right = TRUE)), "\n")
# Histogram without bins: R = trunc(log2(m - 1)) bins from interpolated positions (m = 32 for hp), the bounds
# the smallest value and the interpolated values themselves (not truncated), equal ones kept once.
hbounds <- function(h) {
  h <- sort(h); m <- length(h); R <- trunc(log2(m - 1))
  q <- function(x) { t <- min(max(1, ceiling(x * m)), m - 2); h[t + 1] + (h[t + 2] - h[t + 1]) * (x * m - (t - 1)) }
  c(unique(c(h[1], sapply(seq_len(R - 1), function(j) q(j / R)))), max(h) + 1000)
}
h <- sort(mtcars$hp); hb <- hbounds(h)
cat("hp bounds", g(hb), "\n")
cat("hp counts", table(cut(h, c(-Inf, hb), right = TRUE)), "\n")
# faithful eruptions (1.6 to 5.1, m = 272, 8 bins): every bin has a width and More holds only values above the
# last bound.
e <- faithful$eruptions; eb <- hbounds(e)
cat("eruptions bounds", g(eb), "\n")
cat("eruptions counts", table(cut(e, c(-Inf, eb), right = TRUE)), "\n")
# Histogram with the bins 100, 150, 200: the last bin (More) takes the values above 200.
cat("hp bins 100 150 200:", table(cut(h, c(-Inf, 100, 150, 200, Inf), right = TRUE)), "\n")
# Histogram with the bins 4 and 2.34641183713009 (labelled in the report's number format: 2.3464) on 1..5 with the
# weights 1, 2, 1, 3, 1.
cat("1..5 bins 2.34641183713009 4:", tapply(c(1, 2, 1, 3, 1), cut(1:5, c(-Inf, 2.34641183713009, 4, Inf), right = TRUE), sum), "\n")
