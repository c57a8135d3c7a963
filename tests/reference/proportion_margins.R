# Expected values of tests/procedures/test_proportion_margins.cpp: the three proportion blocks of the chi-square
# report with their margins, on hair and eye colour (labels in the report's order).
# Run: Rscript tests/reference/proportion_margins.R
g <- function(v) sprintf("%.17g", v)
t <- margin.table(HairEyeColor, c(1, 2))[c("Black", "Blond", "Brown", "Red"), c("Blue", "Brown", "Green", "Hazel")]
n <- sum(t)
# Row proportions: each row over its total (Total column 1); the Total row is the column totals over n.
rows <- rbind(cbind(prop.table(t, 1), 1), c(colSums(t) / n, 1))
# Column proportions: each column over its total (Total row 1); the Total column is the row totals over n.
cols <- rbind(cbind(prop.table(t, 2), rowSums(t) / n), 1)
# Proportions of total, with the margins.
total <- addmargins(prop.table(t))
for (b in list(list("row", rows), list("column", cols), list("total", total))) {
  cat(b[[1]], "\n")
  m <- b[[2]]
  for (i in 1:nrow(m)) cat("  {", paste(g(m[i, ]), collapse = ", "), "},\n")
}
