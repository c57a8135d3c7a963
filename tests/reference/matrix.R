# Expected values of tests/numeric/test_matrix.cpp. Run: Rscript tests/reference/matrix.R
pr <- function(label, v) cat(label, ":", paste(sprintf("%.17g", v), collapse = ", "), "\n")
# A zero leading element and a full pivot away from the diagonal
A <- matrix(c(0, 2, -1, 3,
              4, 1, 0.5, -2,
              1, -3, 2, 1,
              2, 0, 1, 5), 4, byrow = TRUE)
b <- c(1, -2, 3, 0.5)
pr("A inverse (row-major)", t(solve(A)))
pr("A solution", solve(A, b))
pr("A det", det(A))
# Symmetric positive definite, as the regressions pass (a cross-product matrix)
X <- cbind(1, c(1.5, 2.1, 3.3, 4.8, 5.2, 6.9), c(10, 8.5, 9.1, 4.4, 3.3, 1.2))
S <- crossprod(X)
pr("S", t(S))
pr("S inverse (row-major)", t(solve(S)))
pr("S det", det(S))
# Two right-hand sides
B2 <- cbind(c(1, 0, 2, -1), c(0.5, 0.25, -3, 4))
pr("A solve two columns (row-major)", t(solve(A, B2)))
