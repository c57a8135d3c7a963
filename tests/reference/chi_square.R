# Expected values of tests/procedures/test_chi_square.cpp.
# Run: Rscript tests/reference/chi_square.R
g <- function(v) sprintf("%.17g", v)
# 4002: the raw pairs of mtcars (cyl as rows, gear as columns).
cat("cyl  ", paste(mtcars$cyl, collapse = ", "), "\n")
cat("gear ", paste(mtcars$gear, collapse = ", "), "\n")
t1 <- table(mtcars$cyl, mtcars$gear)
c1 <- chisq.test(t1, correct = FALSE)
cat("4002 X2", g(c1$statistic), "df", c1$parameter, "p", g(c1$p.value), "\n")
cat("4002 expected row 1", paste(g(c1$expected[1, ]), collapse = ", "), "\n")
cat("4002 contributions row 1", paste(g(((t1 - c1$expected)^2 / c1$expected)[1, ]), collapse = ", "), "\n")
cat("4002 row proportions row 1", paste(g(prop.table(t1, 1)[1, ]), collapse = ", "), "\n")
cat("4002 column proportions row 1", paste(g(prop.table(t1, 2)[1, ]), collapse = ", "), "\n")
# 4003: hair and eye colour counts, one case per line with its frequency.
he <- as.data.frame(margin.table(HairEyeColor, c(1, 2)))
cat("hair ", paste(he$Hair, collapse = ", "), "\n")
cat("eye  ", paste(he$Eye, collapse = ", "), "\n")
cat("freq ", paste(he$Freq, collapse = ", "), "\n")
# Labels in the report's order (texts without regard to case).
t2 <- margin.table(HairEyeColor, c(1, 2))[c("Black", "Blond", "Brown", "Red"), c("Blue", "Brown", "Green", "Hazel")]
c2 <- chisq.test(t2, correct = FALSE)
cat("4003 X2", g(c2$statistic), "df", c2$parameter, "p", g(c2$p.value), "\n")
cat("4003 expected Blond", paste(g(c2$expected["Blond", ]), collapse = ", "), "\n")
# 4004: the same table as proportions of its total, 592 cases.
cat("4004 props ", paste(g(he$Freq / 592), collapse = ", "), "\n")
# Rows and columns whose total is 0 take no part: Titanic's children by class and survival (no child in the
# crew, so the table's Crew row is empty), against the table without that row.
ch <- as.data.frame(margin.table(Titanic[, , "Child", ], c(1, 3)))
cat("class", paste(ch$Class, collapse = ", "), "\n")
cat("survived", paste(ch$Survived, collapse = ", "), "\n")
cat("freq", paste(ch$Freq, collapse = ", "), "\n")
c5 <- suppressWarnings(chisq.test(margin.table(Titanic[1:3, , "Child", ], c(1, 3)), correct = FALSE))
cat("children X2", g(c5$statistic), "df", c5$parameter, "p", g(c5$p.value), "\n")
# 4004 with proportions that do not round to counts summing to the typed total: the table of the rounded
# counts (halves to even) is the one tested. 0.25 x 6 = 1.5 -> 2 in each of four cells; 0.125, 0.375, 0.3, 0.2
# of 5 -> 1, 2, 2, 1.
for (m in list(matrix(c(2, 2, 2, 2), 2, byrow = TRUE), matrix(c(1, 2, 2, 1), 2, byrow = TRUE))) {
  ct <- suppressWarnings(chisq.test(m, correct = FALSE))
  cat("4004 rounded", g(ct$statistic), "p", g(ct$p.value), "expected", paste(g(ct$expected), collapse = ", "), "\n")
}
