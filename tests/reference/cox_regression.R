# Reference values of tests/procedures/test_cox_regression.cpp: coxph with Breslow ties, and the baseline
# survivor function at the mean of the covariates (a single event per time: the product-limit factor
# (1 - r/S0)^(1/r) that survfit(stype = 1) uses; a tie of d events: exp(-d/S0)).
library(survival)
options(digits = 17)

baseline <- function(fit, X, time, status) {
  risk <- exp(drop(sweep(as.matrix(X), 2, fit$means) %*% coef(fit)))
  s <- 1
  out <- NULL
  for (t in sort(unique(time[status == 1]))) {
    ev <- time == t & status == 1
    d <- sum(ev)
    S0 <- sum(risk[time >= t])
    f <- if (d == 1) (1 - risk[ev] / S0)^(1 / risk[ev]) else exp(-d / S0)
    s <- s * f
    out <- rbind(out, c(t, s))
  }
  out
}
show <- function(fit, X, time, status) {
  print(coef(fit)); print(sqrt(diag(vcov(fit)))); print(-2 * fit$loglik)
  chi <- -2 * fit$loglik[1] + 2 * fit$loglik[2]
  print(c(chi, pchisq(chi, length(coef(fit)), lower.tail = FALSE)))
  print(baseline(fit, X, time, status))
}

# lung, status recoded to 0/1, cases with a missing cell dropped (tests/procedures/data/lung.csv).
d <- survival::lung[, c("time", "status", "age", "sex", "ph.ecog")]
d$status <- d$status - 1
dc <- d[complete.cases(d), ]
fit <- coxph(Surv(time, status) ~ age + sex + ph.ecog, data = dc, ties = "breslow")
show(fit, dc[, 3:5], dc$time, dc$status)

# ovarian: no tied times, so the survivor function is survfit's product-limit curve.
ov <- survival::ovarian
fo <- coxph(Surv(futime, fustat) ~ age + ecog.ps, data = ov, ties = "breslow")
show(fo, ov[, c("age", "ecog.ps")], ov$futime, ov$fustat)
sf <- survfit(fo, stype = 1)
print(cbind(sf$time[sf$n.event > 0], sf$surv[sf$n.event > 0]))

# A small set: a tie of two events at time 2 with a case censored there, a tie at 4 with a censored case.
time <- c(1, 2, 2, 2, 3, 4, 4, 5, 6, 7)
status <- c(1, 1, 1, 0, 1, 0, 1, 1, 0, 1)
x1 <- c(0.5, 1.2, -0.3, 2.0, 0.7, -1.1, 0.4, 1.5, -0.8, 0.1)
x2 <- c(3, 1, 4, 1, 5, 9, 2, 6, 5, 3)
fs <- coxph(Surv(time, status) ~ x1 + x2, ties = "breslow")
show(fs, cbind(x1, x2), time, status)

# pbc's 312 trial cases, death (status 2) as the event (tests/procedures/data/pbc.csv: time, status, bili,
# protime, copper). Raw bilirubin alone, then with protime and copper on the 310 complete cases.
p <- survival::pbc[1:312, c("time", "status", "bili", "protime", "copper")]
p$status <- as.integer(p$status == 2)
for (f in list(Surv(time, status) ~ bili, Surv(time, status) ~ bili + protime + copper)) {
  fp <- coxph(f, data = p, ties = "breslow")
  print(coef(fp)); print(sqrt(diag(vcov(fp)))); print(-2 * fp$loglik); print(fp$n)
}

# Collinear covariates on lung (tests/procedures/data/lung.csv, status already 0/1): coxph leaves out (NA) the
# covariate that is 2 age + 1 and the one that is age plus noise of size 1e-6; with noise of 1e-3 it fits both.
dl <- read.csv("tests/procedures/data/lung.csv")
noise <- sin(seq_len(nrow(dl)) * 1.7)
dl$age2 <- 2 * dl$age + 1
dl$agen <- dl$age + 1e-6 * noise
dl$agem <- dl$age + 1e-3 * noise
print(coef(coxph(Surv(time, status) ~ age + age2, data = dl, ties = "breslow")))
print(coef(coxph(Surv(time, status) ~ age + sex + agen, data = dl, ties = "breslow")))
print(coef(coxph(Surv(time, status) ~ age + sex + agem, data = dl, ties = "breslow")))

# A hazard that rises steeply with x: x = 1..40, time (41 - x) 3 + (7 x mod 11) (no ties), every ninth case
# censored; the likelihood-ratio p far in the tail (2.8e-31).
k <- 1:40
tt <- (41 - k) * 3 + (7 * k) %% 11
st <- as.integer(k %% 9 != 0)
ft <- coxph(Surv(tt, st) ~ k, ties = "breslow",
            control = coxph.control(eps = 1e-12, toler.chol = 1e-13, iter.max = 100))
show(ft, cbind(k), tt, st)
