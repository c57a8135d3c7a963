# Expected ranks, orders and tie terms of tests/numeric/test_ranking.cpp.
cases <- list(c(3, 1, 2), c(2, 2, 1, 2, 5), c(7.5, -1, 7.5, -1, 0, 7.5), c(4, 4, 4, 4), 1)
for (x in cases) {
  o <- order(x)
  cat("ranks", rank(x, ties.method = "average")[o], "| index", o - 1,
      "| tie term", sum(table(x)^3 - table(x)), "\n")
}
