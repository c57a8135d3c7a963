# Expected values of tests/procedures/test_anova_factorial.cpp (R 4.x, datasets warpbreaks and npk).
# Writes the data files and prints the statistics with 17 significant digits; run in tests/procedures/data.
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
# The quasi-F denominator takes Satterthwaite's degrees of freedom: (sum of the MS)^2 / sum of MS^2 / df.
sdf <- den^2 / (m[4]^2 / d[4] + m[5]^2 / d[5] + m[7]^2 / d[7]); print(c(sdf, pf(m[1] / den, d[1], sdf, lower.tail = FALSE)))
# npk omega squared: each effect's (SS - df MSE) / (SST + MSE); the combined value sums them before clamping
w <- (c3$`Sum Sq`[1:7] - c3$Df[1:7] * m[8]) / (sum(c3$`Sum Sq`) + m[8]); print(c(pmax(w, 0), sum(w)))
# A fixed factor crossed with a random one is compared on its F test's error term: A (3 levels, fixed) over
# MS(AB) with dfAB degrees of freedom (Fisher LSD of levels 1 and 2, Tukey HSD of 3 means).
set.seed(31)
r3 <- expand.grid(rep = 1:3, b = 1:3, a = 1:3)
r3$y <- round(20 + 4 * r3$a + rnorm(3, 0, 1)[r3$b] + rnorm(27, 0, 1), 1)
write.csv(r3[, c("y", "a", "b")], "random_3x3.csv", row.names = FALSE, quote = FALSE)
s3 <- summary(aov(y ~ factor(a) * factor(b), r3))[[1]]; msab <- s3$`Mean Sq`[3]; dfab <- s3$Df[3]
ma <- tapply(r3$y, r3$a, mean)
print(c(msab, dfab, ma[1] - ma[2], 2 * pt(abs(ma[1] - ma[2]) / sqrt(2 / 9 * msab), dfab, lower.tail = FALSE)))
# Tukey HSD by the double integral (ptukey is 1.5e-4 relative too high at 4 df)
source("../../reference/studentized_range.R")
print(c(tukey_upper(abs(ma[1] - ma[2]) / sqrt(msab / 9), 3, dfab), ptukey(abs(ma[1] - ma[2]) / sqrt(msab / 9), 3, dfab, lower.tail = FALSE)))
# 2 x 4 x 4 with B and C random: A's quasi-F denominator has 3 + 3 - 9 degrees of freedom by subtraction, and a
# positive number by Satterthwaite.
set.seed(36)
q3 <- expand.grid(rep = 1:2, c = 1:4, b = 1:4, a = 1:2)
q3$y <- round(50 + 3 * q3$a + rnorm(4, 0, 2)[q3$b] + rnorm(4, 0, 2)[q3$c] + rnorm(64, 0, 2), 1)
write.csv(q3[, c("y", "a", "b", "c")], "random_2x4x4.csv", row.names = FALSE, quote = FALSE)
s4 <- summary(aov(y ~ factor(a) * factor(b) * factor(c), q3))[[1]]; m4 <- s4$`Mean Sq`; d4 <- s4$Df
den4 <- m4[4] + m4[5] - m4[7]; sdf4 <- den4^2 / (m4[4]^2 / d4[4] + m4[5]^2 / d4[5] + m4[7]^2 / d4[7])
print(c(den4, sdf4, m4[1] / den4, pf(m4[1] / den4, d4[1], sdf4, lower.tail = FALSE), qf(0.95, d4[1], sdf4)))
# Bonferroni comparisons on the error term of the effect's F test: t = |d| / sqrt((1/ni + 1/nj) MS), p on its df.
bonf <- function(m, n, ms, dfe) { t <- abs(m[1] - m[2]) / sqrt((1 / n[1] + 1 / n[2]) * ms)
  c(t, 2 * pt(t, dfe, lower.tail = FALSE)) }
for (p in list(c(1, 2), c(1, 3), c(2, 3))) print(bonf(mt[p], c(18, 18), ms[4], df[4]))  # tension on MSE
print(bonf(m1[1:2], c(9, 9), ms[4], df[4]))                                          # within wool 1
print(bonf(ma[1:2], c(9, 9), msab, dfab))                                            # random_3x3: a over AB
mb <- tapply(q3$y, q3$b, mean)
print(c(m4[2] / m4[6], pf(m4[2] / m4[6], d4[2], d4[6], lower.tail = FALSE)))        # random b over BC: significant
print(bonf(mb[1:2], c(16, 16), m4[6], d4[6]))                                        # random_2x4x4: b over BC
# Three random factors whose composite error for factor 1 nearly cancels (tests/reference/anova_satterthwaite.py):
# F = 195.77133907595928 over 2 and 0.005923991792589198 degrees of freedom; its upper 5 % point is beyond the
# double range (qf gives Inf).
print(pf(195.77133907595928, 2, 0.005923991792589198, lower.tail = FALSE)); print(qf(0.95, 2, 0.005923991792589198))
