# Expected values of the unbalanced designs in tests/procedures/test_anova_factorial.cpp: type III sums of squares
# (sum-to-zero contrasts, car::Anova type = 3) of ToothGrowth less 5 rows, of a 2 x 2 design with cells of 8, 4, 4
# and 8, and of npk less 3 rows (three-way), and of the large-offset designs. Writes the data files; run in
# tests/procedures/data.
library(car)
options(digits = 17, contrasts = c("contr.sum", "contr.poly"))
f17 <- function(x) paste(sprintf("%.17g", x), collapse = ", ")
show <- function(fit) {
  a <- Anova(fit, type = 3)
  a <- a[rownames(a) != "(Intercept)", ]
  ms <- a$`Sum Sq` / a$Df; mse <- ms[nrow(a)]
  cat(rownames(a), "\n")
  cat("SS ", f17(a$`Sum Sq`), "\nDF ", f17(a$Df), "\nF  ", f17(a$`F value`), "\nP  ", f17(a$`Pr(>F)`), "\n")
  invisible(list(ms = ms, df = a$Df, mse = mse))
}
tg <- data.frame(len = ToothGrowth$len, supp = as.integer(ToothGrowth$supp), dose = as.integer(factor(ToothGrowth$dose)))
tg <- tg[-c(1, 12, 25, 38, 51), ]
write.csv(tg, "toothgrowth_unbalanced.csv", row.names = FALSE, quote = FALSE)
print(table(tg$supp, tg$dose))
show(lm(len ~ factor(supp) * factor(dose), tg))
show(lm(len ~ factor(supp) + factor(dose), tg))  # no interaction (randomized block design)
# 2 x 2 with cells of 8, 4, 4, 8
set.seed(30)
d <- data.frame(a = rep(c(1, 1, 2, 2), c(8, 4, 4, 8)), b = rep(c(1, 2, 1, 2), c(8, 4, 4, 8)))
d$y <- round(10 + 2 * (d$a == 2) + 1 * (d$b == 2) + rnorm(24, 0, 1.5), 1)
write.csv(d[, c("y", "a", "b")], "design_8448.csv", row.names = FALSE, quote = FALSE)
s <- show(lm(y ~ factor(a) * factor(b), d))
# a fixed, b random: a over the interaction
cat("A over AB ", f17(c(s$ms[1] / s$ms[3], pf(s$ms[1] / s$ms[3], s$df[1], s$df[3], lower.tail = FALSE))), "\n")
# three-way: npk less 3 rows
np <- data.frame(yield = npk$yield, N = as.integer(npk$N), P = as.integer(npk$P), K = as.integer(npk$K))[-c(2, 9, 17), ]
write.csv(np, "npk_unbalanced.csv", row.names = FALSE, quote = FALSE)
show(lm(yield ~ factor(N) * factor(P) * factor(K), np))
# Large offsets: the unbalanced designs above with the response 10 y rounded to whole numbers, so that 1e9 or 1e12
# plus the response is exact and its type III sums of squares are those of the unshifted response below.
tg$y <- round(10 * tg$len)
show(lm(y ~ factor(supp) * factor(dose), tg))
show(lm(y ~ factor(supp) + factor(dose), tg))
np$y <- round(10 * np$yield)
show(lm(y ~ factor(N) * factor(P) * factor(K), np))
