# tests/host/data/openxlsx_drawing.xlsx: a workbook as R's openxlsx writes it, the first 10 cars of mtcars (mpg,
# hp, wt) on sheet Cars and a picture on sheet Plot. openxlsx relates every sheet to a drawing part, and writes
# the part only for the sheet with the picture, so Cars names a drawing1.xml the package does not hold.
# Run from the repository's folder: Rscript tests/reference/openxlsx_drawing.R
# The means the end-to-end test expects (tests/host/e2e_input_and_catalogue_test.cpp): 20.3700 122.8000 3.1280
library(openxlsx)
picture <- tempfile(fileext = ".png")
png(picture, width = 240, height = 160)
plot(mtcars$hp, mtcars$mpg)
invisible(dev.off())
wb <- createWorkbook()
addWorksheet(wb, "Cars")
addWorksheet(wb, "Plot")
writeData(wb, "Cars", head(mtcars[, c("mpg", "hp", "wt")], 10))
insertImage(wb, "Plot", picture, startRow = 2, startCol = 2, width = 3, height = 2)
saveWorkbook(wb, "tests/host/data/openxlsx_drawing.xlsx", overwrite = TRUE)
print(sprintf("%.4f", colMeans(head(mtcars[, c("mpg", "hp", "wt")], 10))))
