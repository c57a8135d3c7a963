# Expected values of tests/procedures/test_anova_one_way.cpp (R 4.x, datasets PlantGrowth and chickwts).
# Writes the data files and prints the statistics with 17 significant digits.
options(digits = 17)
w <- unstack(PlantGrowth)
write.csv(w, "plantgrowth.csv", row.names = FALSE, quote = FALSE)
ck <- data.frame(weight = chickwts$weight, feed = as.integer(chickwts$feed))
write.csv(ck, "chickwts.csv", row.names = FALSE, quote = FALSE)
one <- function(y, g) {
  g <- factor(g)
  a <- summary(aov(y ~ g))[[1]]
  print(c(a$`Sum Sq`, a$Df, a$`Mean Sq`, a$`F value`[1], a$`Pr(>F)`[1]))
  print(qf(0.95, a$Df[1], a$Df[2]))
  b <- bartlett.test(y, g); print(c(b$statistic, b$p.value))
  print(TukeyHSD(aov(y ~ g))$g)
  print(pairwise.t.test(y, g, p.adjust.method = "none")$p.value)  # Fisher LSD, pooled error df
  lv <- levels(g); for (i in 1:(length(lv) - 1)) for (j in (i + 1):length(lv))
    print(c(i, j, t.test(y[g == lv[i]], y[g == lv[j]], var.equal = TRUE)$p.value))  # Bonferroni pairs
  k <- nlevels(g); print(sqrt((k - 1) * qf(0.95, k - 1, length(y) - k)))  # Scheffe critical value
}
one(PlantGrowth$weight, PlantGrowth$group)
one(ck$weight, ck$feed)
# Newman-Keuls p of PlantGrowth (means ranked trt1 < ctrl < trt2; MSE and df from the table above)
a <- summary(aov(weight ~ group, PlantGrowth))[[1]]; mse <- a$`Mean Sq`[2]
m <- tapply(PlantGrowth$weight, PlantGrowth$group, mean)
q <- abs(c(m[1] - m[2], m[1] - m[3], m[2] - m[3])) / sqrt(mse / 10)
print(ptukey(q, c(2, 2, 3), 27, lower.tail = FALSE))
# Bartlett's test with a group of one value: the test of the other three groups (2 df); R refuses the single value.
b <- bartlett.test(list(c(1, 2, 4), c(7, 9, 8, 12), c(3, 3.5))); print(c(b$statistic, b$parameter, b$p.value))
# InsectSprays (sprays as codes 1-6, 12 each): Tukey HSD of sprays 1 and 4 by the double integral of
# tests/reference/studentized_range.R (ptukey gives 1.44201e-6, 6e-6 relative low; the former AS 190 1.31e-4).
is <- data.frame(count = InsectSprays$count, spray = as.integer(InsectSprays$spray))
write.csv(is, "insectsprays.csv", row.names = FALSE, quote = FALSE)
source("../../reference/studentized_range.R")
a <- summary(aov(count ~ factor(spray), is))[[1]]; mse <- a$`Mean Sq`[2]; dfe <- a$Df[2]
m <- tapply(is$count, is$spray, mean); q <- abs(m[1] - m[4]) / sqrt(mse / 12)
print(c(m[1] - m[4], q, tukey_upper(q, 6, dfe), ptukey(q, 6, dfe, lower.tail = FALSE)))
# PlantGrowth's critical F at a level of 1 % (the compute step alone, given the level).
cat(sprintf("%.17g", qf(0.99, 2, 27)), "\n")
