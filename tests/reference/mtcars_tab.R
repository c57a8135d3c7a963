# tests/host/data/mtcars_head.tsv: the first 10 cars of R's mtcars (mpg, hp, wt) with a text column, the make,
# written as write.table writes a tab file (every header and text cell quoted, the row names first, with no name
# over them). Run from the repository's folder: Rscript tests/reference/mtcars_tab.R
# The means the end-to-end test expects (tests/host/e2e_input_and_catalogue_test.cpp):
d <- head(mtcars[, c("mpg", "hp", "wt")], 10)
d$make <- sub(" .*", "", rownames(d))
write.table(d, "tests/host/data/mtcars_head.tsv", sep = "\t")
print(sprintf("%.4f", colMeans(d[, 1:3])))
# "20.3700" "122.8000" "3.1280"
