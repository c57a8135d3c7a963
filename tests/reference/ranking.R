# Expected ranks, orders and tie terms of tests/numeric/test_ranking.cpp. The order is that of the exchange sort
# (for i < j, swap when x[i] > x[j]), written out as defined; the ranks are R's.
exchange_order <- function(x) {
  o <- seq_along(x); n <- length(x)
  if (n > 1) for (i in 1:(n - 1)) for (j in (i + 1):n) if (x[i] > x[j]) {
    t <- x[i]; x[i] <- x[j]; x[j] <- t
    t <- o[i]; o[i] <- o[j]; o[j] <- t
  }
  o
}
cases <- list(c(3, 1, 2), c(2, 2, 1, 2, 5), c(7.5, -1, 7.5, -1, 0, 7.5), c(4, 4, 4, 4), 1, c(3, 1, 3, 2),
              c(5, 5, 4, 5, 3, 5, 2, 5, 1))
for (x in cases) {
  o <- exchange_order(x)
  cat("ranks", rank(x, ties.method = "average")[o], "| index", o - 1,
      "| tie term", sum(table(x)^3 - table(x)), "\n")
}
