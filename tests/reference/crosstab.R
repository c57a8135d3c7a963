# Expected values of tests/procedures/test_crosstab.cpp: mtcars cyl (rows) by gear (columns).
# Run: Rscript tests/reference/crosstab.R
g <- function(v) paste(sprintf("%.17g", v), collapse = ", ")
cat("cyl ", paste(mtcars$cyl, collapse = ", "), "\n")
cat("gear", paste(mtcars$gear, collapse = ", "), "\n")
cat("am  ", paste(mtcars$am, collapse = ", "), "\n")
# Layer am = 0: counts, and the shares of the row 4 in its row (the band row labelled "% / Row Totals"), its column
# ("% / Column totals") and the layer's total.
t0 <- table(mtcars$cyl[mtcars$am == 0], mtcars$gear[mtcars$am == 0]); print(t0)
cat("am 0 row cyl=4:", g(prop.table(t0, 1)[1, ]), "|", g(prop.table(t0, 2)[1, ]), "|", g(t0[1, ] / sum(t0)), "\n")
t1 <- table(mtcars$cyl[mtcars$am == 1], mtcars$gear[mtcars$am == 1]); print(t1)
# Weighted by hp, no layer.
w <- xtabs(hp ~ cyl + gear, mtcars); print(w)
cat("hp weighted row cyl=8:", g(w[3, ]), "shares of total", g(w[3, ] / sum(w)), "\n")
# The end-to-end run: carb by am weighted by hp.
print(tapply(mtcars$hp, list(mtcars$carb, mtcars$am), sum))
