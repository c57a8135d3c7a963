# examples/cars.csv, the data of the README's 1009 examples: mpg, hp, carb and am of R's mtcars under a header row.
# Run from the repository's folder: Rscript tests/reference/cars_csv.R
write.csv(mtcars[, c("mpg", "hp", "carb", "am")], "examples/cars.csv", row.names = FALSE, quote = FALSE)
