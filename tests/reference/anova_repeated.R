# Expected values of tests/procedures/test_anova_repeated.cpp (R 4.x, dataset CO2: 12 plants, 7 concentrations).
# Writes the wide data file and prints the statistics with 17 significant digits.
options(digits = 17)
d <- CO2; d$Plant <- factor(as.character(d$Plant)); d$conc <- factor(d$conc)
w <- reshape(data.frame(Plant = d$Plant, Type = as.integer(d$Type), Treatment = as.integer(d$Treatment),
                        conc = d$conc, uptake = d$uptake),
             idvar = c("Plant", "Type", "Treatment"), timevar = "conc", direction = "wide")
names(w) <- sub("uptake.", "c", names(w))
write.csv(w[, -1], "co2.csv", row.names = FALSE, quote = FALSE)
strata <- function(f) { s <- summary(aov(f, d)); for (x in s) { t <- x[[1]]
  print(cbind(t$Df, t$`Sum Sq`, t$`Mean Sq`, t$`F value`, t$`Pr(>F)`)) } }
strata(uptake ~ Type * conc + Error(Plant / conc))                     # 2006: A = Type, B = conc
strata(uptake ~ conc + Error(Plant / conc))                            # 2008
strata(uptake ~ Type * Treatment * conc + Error(Plant / conc))         # 2007
# 2008 reliability: Cronbach's alpha from the item variances, and the compound-symmetry test (Box 1950):
Y <- as.matrix(w[, 4:10]); n <- nrow(Y); k <- ncol(Y); S <- cov(Y)
print(k / (k - 1) * (1 - sum(diag(S)) / var(rowSums(Y))))
P <- matrix(mean(S[upper.tri(S)]), k, k); diag(P) <- mean(diag(S))
M <- -(n - 1) * log(det(S) / det(P)); C <- k * (k + 1)^2 * (2 * k - 3) / (6 * (n - 1) * (k - 1) * (k^2 + k - 4))
x2 <- (1 - C) * M; df <- (k^2 + k - 4) / 2; print(c(det(S), det(P), x2, df, pchisq(x2, df, lower.tail = FALSE)))
# 2007 with the first two concentrations: Box's M for equal group covariance matrices ((n - 1) weights) and the
# compound-symmetry test of the pooled matrix.
Y <- as.matrix(w[, 4:5]); k <- 2; g <- interaction(w$Type, w$Treatment); G <- nlevels(g); N <- nrow(Y)
Sg <- lapply(levels(g), function(l) cov(Y[g == l, ])); ng <- as.vector(table(g))
Sp <- Reduce(`+`, Map(function(s, m) (m - 1) * s, Sg, ng)) / (N - G)
M <- (N - G) * log(det(Sp)) - sum((ng - 1) * sapply(Sg, det) |> log())
c1 <- (2 * k^2 + 3 * k - 1) / (6 * (k + 1) * (G - 1)) * (sum(1 / (ng - 1)) - 1 / (N - G))
dfm <- (G - 1) * k * (k + 1) / 2; x2 <- M * (1 - c1)
print(c(sapply(Sg, det), det(Sp), x2, dfm, pchisq(x2, dfm, lower.tail = FALSE)))
P <- matrix(mean(Sp[upper.tri(Sp)]), k, k); diag(P) <- mean(diag(Sp))
M2 <- -(N - G) * log(det(Sp) / det(P)); c2 <- k * (k + 1)^2 * (2 * k - 3) / (6 * (k - 1) * (k^2 + k - 4) * (N - G))
dfe <- (k^2 + k - 4) / 2; x2 <- M2 * (1 - c2); print(c(det(P), x2, dfe, pchisq(x2, dfe, lower.tail = FALSE)))
# 2008 on the first n plants only: with n <= k = 7 the sample covariance matrix has rank n - 1 (no test); with 8
# plants the compound-symmetry test as above.
for (n in c(5, 7)) cat(n, "plants: rank", qr(cov(as.matrix(w[1:n, 4:10])))$rank, "\n")
Y <- as.matrix(w[1:8, 4:10]); n <- nrow(Y); k <- ncol(Y); S <- cov(Y)
P <- matrix(mean(S[upper.tri(S)]), k, k); diag(P) <- mean(diag(S))
M <- -(n - 1) * log(det(S) / det(P)); C <- k * (k + 1)^2 * (2 * k - 3) / (6 * (n - 1) * (k - 1) * (k^2 + k - 4))
x2 <- (1 - C) * M; df <- (k^2 + k - 4) / 2; print(c(det(S), det(P), x2, df, pchisq(x2, df, lower.tail = FALSE)))
# 2007 with six groups of two plants (A = Type, B = 1 2 3 1 2 3 ... in data order): the pooled matrix has
# 6 error degrees of freedom. Over the first 6 concentrations it has full rank and the compound-symmetry test
# is as above; over all 7 its rank is 6 (no test).
b6 <- rep(1:3, 4); g6 <- interaction(w$Type, b6)
pooled <- function(Y, g) { G <- nlevels(g); N <- nrow(Y)
  Reduce(`+`, lapply(levels(g), function(l) cov(Y[g == l, ]))) / G }
for (k in 6:7) {
  Sp <- pooled(as.matrix(w[, 3 + 1:k]), g6); cat(k, "measures: rank", qr(Sp)$rank, "\n")
  if (k == 6) {
    P <- matrix(mean(Sp[upper.tri(Sp)]), k, k); diag(P) <- mean(diag(Sp)); dfe <- 6
    M2 <- -dfe * log(det(Sp) / det(P)); c2 <- k * (k + 1)^2 * (2 * k - 3) / (6 * (k - 1) * (k^2 + k - 4) * dfe)
    x2 <- M2 * (1 - c2); d <- (k^2 + k - 4) / 2; print(c(det(Sp), det(P), x2, d, pchisq(x2, d, lower.tail = FALSE)))
  }
}
