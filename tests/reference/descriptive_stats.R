# Expected values of tests/procedures/test_descriptive_stats.cpp and its data files.
# Run from the repository root: Rscript tests/reference/descriptive_stats.R
# Writes the data sets to tests/procedures/data/ and prints the C++ tables of expected report values.
# Quartiles are quantile(type = 7) (linear interpolation at the 0-based position (n - 1) f); moments use the
# divisor n; the skewness and kurtosis errors are the exact standard deviations under normality of the moment ratios
# g1 = m3 / m2^1.5 and b2 = m4 / m2^2; the median error is sqrt(pi/2) times the standard error.
out <- "tests/procedures/data"
write.csv(mtcars[, c("mpg", "hp", "wt", "qsec")], file.path(out, "mtcars.csv"), row.names = FALSE, quote = FALSE)
write.csv(longley[, c("GNP", "Unemployed", "Employed")], file.path(out, "longley.csv"), row.names = FALSE,
          quote = FALSE)
write.csv(iris[, c("Sepal.Length", "Species")], file.path(out, "iris.csv"), row.names = FALSE, quote = FALSE)
write.csv(ToothGrowth[, c("len", "supp")], file.path(out, "toothgrowth.csv"), row.names = FALSE, quote = FALSE)

g <- function(v) if (is.na(v) || is.nan(v)) "kNaN" else sprintf("%.17g", v)
mode1 <- function(x) {
  u <- sort(unique(x)); cnt <- tabulate(match(x, u)); top <- max(cnt)
  if (top < 2 || sum(cnt == top) > 1) NaN else u[which.max(cnt)]
}
q <- function(x, f) unname(quantile(x, f, type = 7))
block <- function(name, x) {
  n <- length(x); m <- mean(x); d <- x - m; s <- sd(x); se <- s / sqrt(n)
  m2 <- mean(d^2); m3 <- mean(d^3); m4 <- mean(d^4); skew <- m3 / m2^1.5; kurt <- m4 / m2^2
  ci <- t.test(x, conf.level = 0.95)$conf.int
  # Geometric and harmonic means are undefined (NaN) when a value is not positive, or is zero.
  geo <- if (all(x > 0)) exp(mean(log(x))) else NaN
  harm <- if (all(x != 0)) 1 / mean(1 / x) else NaN
  col1 <- c(m, ci[1], ci[2], var(x), s, se, min(x), max(x), max(x) - min(x), sum(x), n * se, sum(x^2), sum(d^2),
            geo, harm, mode1(x))
  col3 <- c(skew, sqrt(6 * (n - 2) / ((n + 1) * (n + 3))), kurt,
            sqrt(24 * n * (n - 2) * (n - 3) / ((n + 1)^2 * (n + 3) * (n + 5))),
            sqrt(n * (n - 1)) / (n - 2) * skew, (kurt - 3 * (n - 1) / (n + 1)) * (n^2 - 1) / ((n - 2) * (n - 3)),
            s / m, mean(abs(d)), m2, m3, m4, median(x), sqrt(pi / 2) * se, q(x, 0.25), q(x, 0.75),
            q(x, 0.75) - q(x, 0.25), median(abs(x - median(x))))
  cat(sprintf("    {\"%s\", %d,\n     {%s},\n     {%s}},\n", name, n, paste(sapply(col1, g), collapse = ", "),
              paste(sapply(col3, g), collapse = ", ")))
}
cat("1001 mtcars\n")
for (v in c("mpg", "hp", "wt", "qsec")) block(v, mtcars[[v]])
cat("1001 longley\n")
for (v in c("GNP", "Unemployed", "Employed")) block(v, longley[[v]])
cat("1013 iris\n")
for (s in levels(iris$Species)) block(paste("Sepal.Length -", s), iris$Sepal.Length[iris$Species == s])
cat("1013 ToothGrowth\n")
for (s in sort(levels(ToothGrowth$supp))) block(paste("len -", s), ToothGrowth$len[ToothGrowth$supp == s])

# Histogram bins: the breaks built as the procedure builds them, the counts from cut(..., right = FALSE). The
# procedure works in extended precision, so its breaks are the decimal values (9.2, 11.6, 14, ...); here they are
# taken to 12 significant digits to undo the double rounding of start + j * width, and the number of bins is the
# ceiling of a quotient that lies within rounding noise of a whole number taken as that number.
ceil_d <- function(d, x) { k <- x / 10^d; r <- round(k); if (abs(k - r) <= 2.220446e-16 * abs(k)) r * 10^d else ceiling(k) * 10^d }
floor_d <- function(d, x) { k <- x / 10^d; r <- round(k); if (abs(k - r) <= 2.220446e-16 * abs(k)) r * 10^d else floor(k) * 10^d }
bins <- function(label, x, intervals) {
  n <- length(x); k <- min(n, intervals); h <- (max(x) - min(x)) / k / 2; d <- trunc(log10(h)) - 1
  w <- 2 * ceil_d(d, h); start <- floor_d(d, min(x) - w / 2); end <- ceil_d(d, max(x) + w / 2)
  nb <- ceiling(round((end - start) / w, 9)); br <- signif(start + (0:nb) * w, 12)
  counts <- as.vector(table(cut(x, br, right = FALSE)))
  cat(sprintf("  %s: start %.17g width %.17g counts {%s}\n", label, start, w, paste(counts, collapse = ", ")))
}
bins("1..10 by 10", 1:10, 10)
bins("mpg by 10", mtcars$mpg, 10)
bins("hp by 7", mtcars$hp, 7)
bins("wt by 5", mtcars$wt, 5)
bins("Employed by 32000", longley$Employed, 32000)
bins("Sepal.Length by 12", iris$Sepal.Length, 12)
# The histogram chart with the normal curve: the bins' centres (the chart's categories) and the curve at each
# centre as the expected count n * width * dnorm(centre, mean, sd), on 1..10 in 5 intervals, mtcars$mpg in 10, an
# exponential sample (the quantiles of 40 evenly spaced probabilities) in 10 and 1..20 in 3; the value axis reaches
# Ceil(1.2 * the higher of the tallest column and the curve's top). The breaks of 1..10 are given: in
# doubles 1 - 0.9 falls a rounding below 0.1, which the procedure's extended precision does not.
expected <- function(label, x, intervals, br = NULL) {
  n <- length(x); k <- min(n, intervals); h <- (max(x) - min(x)) / k / 2; d <- trunc(log10(h)) - 1
  w <- 2 * ceil_d(d, h); start <- floor_d(d, min(x) - w / 2); end <- ceil_d(d, max(x) + w / 2)
  nb <- ceiling(round((end - start) / w, 9))
  if (is.null(br)) br <- signif(start + (0:nb) * w, 12) else { start <- br[1]; nb <- length(br) - 1 }
  centres <- start + w / 2 + (0:(nb - 1)) * w; counts <- as.vector(table(cut(x, br, right = FALSE)))
  e <- n * w * dnorm(centres, mean(x), sd(x))
  cat(sprintf("  %s: counts {%s}\n    centres {%s}\n    expected {%s}\n    axis max %g (former curve top / expected top %.4f)\n",
              label, paste(counts, collapse = ", "), paste(sprintf("%.17g", centres), collapse = ", "),
              paste(sprintf("%.17g", e), collapse = ", "), ceiling(1.2 * max(counts, e)), 1.1 * max(counts) / max(e)))
}
expected("1..10 by 5", 1:10, 5, seq(0.1, 10.9, 1.8))
expected("mpg by 10", mtcars$mpg, 10)
expected("exponential by 10", qexp((1:40 - 0.5) / 40), 10)
expected("1..20 by 3", 1:20, 3)  # the curve's top above the columns: the axis reaches 10, not 8

# The limits of the mean of 1..5 at the 1 % level.
cat(sprintf("1..5 at 1 %%: LCL %.17g UCL %.17g\n", t.test(1:5, conf.level = 0.99)$conf.int[1],
            t.test(1:5, conf.level = 0.99)$conf.int[2]))
