# Expected values of tests/procedures/test_several_samples.cpp (4007, 4009, 4010), from data sets R ships.
# The data files tests/procedures/data/airquality.csv and mtcars_binary.csv were written by:
#   write.csv(airquality[, c("Ozone", "Month")], "airquality.csv", row.names = FALSE, na = "", quote = FALSE)
#   write.csv(data.frame(vs = mtcars$vs, am = mtcars$am, gear4 = as.numeric(mtcars$gear == 4)),
#             "mtcars_binary.csv", row.names = FALSE, quote = FALSE)
p17 <- function(label, x) cat(label, paste(sprintf("%.17g", x), collapse = ", "), "\n")

# 4007: Ozone by Month, each month's missing values dropped (ties throughout).
g <- split(airquality$Ozone, airquality$Month); g <- lapply(g, function(v) v[!is.na(v)])
kw <- function(g) {
  x <- unlist(g); n <- sapply(g, length); N <- length(x); k <- length(g)
  r <- rank(x); R <- tapply(r, rep(seq_along(g), n), sum)
  H <- 12 / (N * (N + 1)) * sum(R^2 / n) - 3 * (N + 1)
  t <- table(x); Tt <- sum(t^3 - t)
  K <- kruskal.test(g)
  m <- median(x); cg <- sapply(g, function(v) sum(v <= m))
  mc <- unname(suppressWarnings(chisq.test(rbind(n - cg, cg), correct = FALSE))$statistic)
  p17("n", n); p17("R", R)
  p17("H p Hcorrected | R statistic p", c(H, pchisq(H, k - 1, lower.tail = FALSE), H / (1 - Tt / (N^3 - N)),
                                          K$statistic, K$p.value))
  p17("median c chi2 p", c(m, cg, mc, pchisq(mc, k - 1, lower.tail = FALSE)))
}
kw(g)
# Heavy ties (KruskalWallisTies.PIsOfTheCorrectedH): kruskal.test's corrected H and its p.
K2 <- kruskal.test(list(c(1, 1, 2, 2, 3), c(3, 3, 4, 4, 4, 5), c(5, 5, 6, 6, 6, 7, 7)))
p17("ties H corrected p", c(K2$statistic, K2$p.value))

# 4009: anscombe y1..y4 (no ties within a case) and x1..x4 (three of four tied in every case).
fr <- function(m) {
  n <- nrow(m); k <- ncol(m)
  f <- friedman.test(m)
  W <- unname(f$statistic) / (n * (k - 1))
  R <- colSums(t(apply(m, 1, rank)))
  p17("chi2 p W avgr", c(f$statistic, f$p.value, W, (n * W - 1) / (n - 1)))
  p17("R means", c(R, colMeans(m)))
}
fr(as.matrix(anscombe[, c("y1", "y2", "y3", "y4")]))
fr(as.matrix(anscombe[, c("x1", "x2", "x3", "x4")]))

# 4010: Cochran's Q by its formula; with two series it is McNemar's statistic without correction.
cq <- function(m) {
  k <- ncol(m); G <- colSums(m); L <- rowSums(m)
  Q <- (k - 1) * (k * sum(G^2) - sum(G)^2) / (k * sum(L) - sum(L^2))
  p17("Q p", c(Q, pchisq(Q, k - 1, lower.tail = FALSE)))
}
b <- cbind(vs = mtcars$vs, am = mtcars$am, gear4 = as.numeric(mtcars$gear == 4))
cq(b[, 1:2]); p17("mcnemar", mcnemar.test(table(b[, 1], b[, 2]), correct = FALSE)$statistic)
cq(b)

# 4007's median test on pbc's bilirubin by histologic stage (the 412 cases with a stage; ties at the median
# 1.4): Pearson's chi-square of the 2 x 4 table above / at or below the median. The data file
# tests/procedures/data/pbc_bili_stage.csv was written by:
#   d <- survival::pbc[!is.na(survival::pbc$stage), c("bili", "stage")]
#   write.csv(d, "pbc_bili_stage.csv", row.names = FALSE, quote = FALSE)
d <- survival::pbc[!is.na(survival::pbc$stage), c("bili", "stage")]
g <- split(d$bili, d$stage); n <- sapply(g, length); m <- median(unlist(g)); cg <- sapply(g, function(v) sum(v <= m))
mt <- chisq.test(rbind(n - cg, cg), correct = FALSE)
p17("pbc median chi2 p", c(m, mt$statistic, mt$p.value))

# 4009: "Mean" is each whole column's mean as read, also where the cases used for the ranks are fewer: anscombe
# y1, y2 with its third case blank, y3 with two more values 9 and 11.
y2 <- anscombe$y2; y2[3] <- NA
p17("4009 means", c(mean(anscombe$y1), mean(y2, na.rm = TRUE), mean(c(anscombe$y3, 9, 11))))
m <- cbind(anscombe$y1, y2, anscombe$y3)[-3, ]
f <- friedman.test(m)
p17("4009 chi2 (10 cases)", f$statistic)

# 4007's median table on pbc: the expected counts are those of the chi-square (row total x column total / n),
# at or below the median first, then above.
p17("pbc median expected (<=, >)", c(mt$expected[2, ], mt$expected[1, ]))
p17("pbc median observed (<=, >)", c(cg, n - cg))

# A statistic of exactly 0 has p 1: a median test with every group split evenly, and a Friedman table whose
# columns have equal rank sums.
g0 <- list(c(1, 6), c(2, 5), c(3, 4))
n0 <- sapply(g0, length); m0 <- median(unlist(g0)); c0 <- sapply(g0, function(v) sum(v <= m0))
p17("even median chi2 p", unlist(suppressWarnings(chisq.test(rbind(n0 - c0, c0), correct = FALSE))[c("statistic", "p.value")]))
p17("even friedman chi2 p", unlist(friedman.test(cbind(c(1, 2), c(2, 1)))[c("statistic", "p.value")]))

# 4007 far in the tail: five groups of 15 that do not overlap, group g (0 .. 4) holding 1 + i + 100 g for
# i = 0 .. 14 (no ties: H needs no correction).
gt <- lapply(0:4, function(g) 1 + 0:14 + 100 * g)
kt <- kruskal.test(gt)
nt <- sapply(gt, length); mt0 <- median(unlist(gt)); ct <- sapply(gt, function(v) sum(v <= mt0))
mtt <- chisq.test(rbind(nt - ct, ct), correct = FALSE)
p17("far apart H p", c(kt$statistic, kt$p.value))
p17("far apart median chi2 p", c(mt0, mtt$statistic, mtt$p.value))
