# Expected values of tests/procedures/test_anova_factorial.cpp (R 4.x, datasets warpbreaks and npk).
# Writes the data files and prints the statistics with 17 significant digits.
options(digits = 17)
wb <- data.frame(breaks = warpbreaks$breaks, wool = as.integer(warpbreaks$wool),
                 tension = as.integer(warpbreaks$tension))
write.csv(wb, "warpbreaks.csv", row.names = FALSE, quote = FALSE)
a <- summary(aov(breaks ~ factor(wool) * factor(tension), wb))[[1]]
print(cbind(a$`Sum Sq`, a$Df, a$`Mean Sq`, a$`F value`, a$`Pr(>F)`))
ms <- a$`Mean Sq`; df <- a$Df
# Expected-mean-square ratios: wool fixed, tension random (A over AB, B over error), and both random.
print(c(ms[1] / ms[3], pf(ms[1] / ms[3], df[1], df[3], lower.tail = FALSE)))
print(c(ms[2] / ms[3], pf(ms[2] / ms[3], df[2], df[3], lower.tail = FALSE)))
print(qf(0.95, df, df[4]))
print((a$`Sum Sq`[1:3] - df[1:3] * ms[4]) / (sum(a$`Sum Sq`) + ms[4]))  # omega squared
b <- summary(aov(breaks ~ factor(wool) + factor(tension), wb))[[1]]  # randomized block design
print(cbind(b$`Sum Sq`, b$Df, b$`Mean Sq`, b$`F value`, b$`Pr(>F)`))
# Comparisons of tension (3 levels, 18 each) on the two-way error term; and of tension within wool 1.
print(TukeyHSD(aov(breaks ~ factor(wool) * factor(tension), wb), "factor(tension)")[[1]])
lsd <- function(m, n, mse, dfe) 2 * pt(abs(m[1] - m[2]) / sqrt((2 / n) * mse), dfe, lower.tail = FALSE)
mt <- tapply(wb$breaks, wb$tension, mean); print(lsd(mt[c(1, 2)], 18, ms[4], df[4]))
m1 <- tapply(wb$breaks[wb$wool == 1], wb$tension[wb$wool == 1], mean); print(m1)
print(ptukey(abs(m1[1] - m1[2]) / sqrt(ms[4] / 9), 3, df[4], lower.tail = FALSE))
# Three-way: npk N, P, K (2 levels each, 3 per cell)
np <- data.frame(yield = npk$yield, N = as.integer(npk$N), P = as.integer(npk$P), K = as.integer(npk$K))
write.csv(np, "npk.csv", row.names = FALSE, quote = FALSE)
c3 <- summary(aov(yield ~ factor(N) * factor(P) * factor(K), np))[[1]]
print(cbind(c3$`Sum Sq`, c3$Df, c3$`Mean Sq`, c3$`F value`, c3$`Pr(>F)`))
m <- c3$`Mean Sq`; d <- c3$Df  # order N P K NP NK PK NPK Residuals
# N fixed, P and K random: N over NP + NK - NPK with dfNP + dfNK - dfNPK; P over PK; NP over NPK; PK over error.
den <- m[4] + m[5] - m[7]; print(c(den, m[1] / den))
print(c(m[2] / m[6], pf(m[2] / m[6], d[2], d[6], lower.tail = FALSE)))
print(c(m[4] / m[7], pf(m[4] / m[7], d[4], d[7], lower.tail = FALSE)))
print(pf(10.868886974830005, 1, 1, lower.tail = FALSE))
# npk omega squared: each effect's (SS - df MSE) / (SST + MSE); the combined value sums them before clamping
w <- (c3$`Sum Sq`[1:7] - c3$Df[1:7] * m[8]) / (sum(c3$`Sum Sq`) + m[8]); print(c(pmax(w, 0), sum(w)))
