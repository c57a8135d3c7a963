# Expected values of tests/numeric/test_studentized_range.cpp: the upper tail of the studentized range,
# P(Q > q) for r means and df degrees of freedom, by R's integrate on its defining double integral
#   P(Q > q) = int_0^Inf f_df(s) R(q s) ds,  R(w) = r int phi(z) [Phi(z)^(r-1) - (Phi(z) - Phi(z - w))^(r-1)] dz
# (f_df the density of s with df s^2 chi-square on df), the closed form 2 P(T_df > q / sqrt(2)) for 2 means,
# and R's ptukey beside them to show where it is off. Also qtukey at levels where ptukey is accurate.
# Run: Rscript tests/reference/studentized_range.R (about 15 minutes)
f17 <- function(x) sprintf("%.17g", x)
pieces <- function(fun, breaks) {
  s <- 0
  for (i in seq_len(length(breaks) - 1))
    s <- s + integrate(fun, breaks[i], breaks[i + 1], rel.tol = 1e-13, abs.tol = 0,
                       subdivisions = 1000L, stop.on.error = FALSE)$value
  s
}
range_upper <- function(w, r) {  # P(range of r standard normals > w)
  if (w <= 0) return(1)
  fz <- function(z) {
    la <- pnorm(z, log.p = TRUE)
    ratio <- exp(pnorm(z - w, log.p = TRUE) - la)
    b <- ifelse(ratio >= 1, 1, -expm1((r - 1) * log1p(-pmin(ratio, 1))))
    r * dnorm(z) * exp((r - 1) * la) * b
  }
  pieces(fz, seq(-12, w + 12, length.out = ceiling((w + 24) / 3) + 1))
}
tukey_upper <- function(q, r, df) {
  if (is.infinite(df)) return(range_upper(q, r))
  logc <- (df / 2) * log(df) - lgamma(df / 2) - (df / 2 - 1) * log(2)
  g <- function(u) exp(logc + df * u - df * exp(2 * u) / 2)  # density of u = log s
  fu <- function(u) sapply(u, function(v) g(v) * range_upper(q * exp(v), r))
  u0 <- log(df / (df + q^2 / 2)) / 2
  sd <- 1 / sqrt(2 * df)
  pieces(fu, sort(unique(c(-60 / df - 10, u0 + c(-12, -8, -5, -3, -1.5, 0, 1.5, 3, 5, 8, 12) * sd, u0 + 12 * sd + 2))))
}
# The tables below print only when the file is run; other snippets source it for tukey_upper.
if (sys.nframe() == 0L) {
  cases <- list(  # q, df, r
    c(0.5, 1, 2), c(3, 10, 2), c(10, 1, 2), c(40, 5, 2), c(5, 100, 2), c(12, 30, 2), c(3, Inf, 2),
    c(1, 1, 3), c(3.5, 2, 3), c(4, 120, 3), c(6, 1000, 3), c(2, Inf, 3),
    c(3, 10, 5), c(8, 3, 5), c(20, 1, 5), c(30, 30, 4),
    c(3, 1, 10), c(7, 5, 10), c(4.5, 20, 10), c(9, 60, 10), c(5, Inf, 10), c(12, 10, 6),
    c(5, 60, 20), c(12, 2, 20), c(20, 3, 50), c(6, 500, 50),
    c(3, 20, 100), c(8, 1, 100), c(15, 10, 100), c(6.5, Inf, 100))
  cat("// q, df, r, P(Q > q) by integrate (closed form for r = 2); ptukey's relative error\n")
  for (c in cases) {
    q <- c[1]; df <- c[2]; r <- c[3]
    want <- if (r == 2) {
      if (is.infinite(df)) 2 * pnorm(-q / sqrt(2)) else 2 * pt(q / sqrt(2), df, lower.tail = FALSE)
    } else tukey_upper(q, r, df)
    if (r == 2) stopifnot(abs(tukey_upper(q, r, df) / want - 1) < 1e-9)
    pt_ <- ptukey(q, r, df, lower.tail = FALSE)
    cat(sprintf("{%s, %s, %s, %s},  // ptukey %s (rel. %.2g)\n", f17(q), if (is.infinite(df)) "kInf" else f17(df),
                f17(r), f17(want), f17(pt_), pt_ / want - 1))
  }
  # Critical values q with P(Q > q) = alpha: the root of the integral (qtukey beside it is good to about 1e-5).
  crit <- list(c(0.05, 10, 3), c(0.01, 20, 5), c(0.05, 60, 10), c(0.001, 30, 4), c(0.05, 1000, 20), c(0.1, 5, 50),
               c(0.05, 1, 2), c(0.01, Inf, 100))
  cat("// alpha, df, r, q with P(Q > q) = alpha; qtukey\n")
  for (c in crit) {
    alpha <- c[1]; df <- c[2]; r <- c[3]
    guess <- qtukey(alpha, r, max(df, 2), lower.tail = FALSE)  # ptukey and qtukey need 2 df or more
    q <- uniroot(function(x) log(tukey_upper(x, r, df) / alpha), guess * c(0.99, 1.01), extendInt = "downX",
                 tol = 1e-13 * guess)$root
    cat(sprintf("{%s, %s, %s, %s},  // qtukey %s\n", f17(alpha), if (is.infinite(df)) "kInf" else f17(df), f17(r),
                f17(q), f17(guess)))
  }
}
