// End-to-end runs of the mends to input reading and to the catalogue: blank text cells of a workbook that openpyxl
// wrote, a language file in its own code page, through a saved report, workbooks written in different ways, and
// files as R writes them (a tab file with quoted texts, an openxlsx workbook naming a drawing it lacks).
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/numbra_program.h"
#include "platform/spreadsheet.h"
#include "platform/text.h"

namespace numbra::test {
namespace {

const std::string kBlankLabels = std::string(NUMBRA_SOURCE_DIR) + "/tests/platform/data/sheet_blank_labels.xlsx";

// The count in the statistics block titled `title` of a printed report ("" when there is no such block).
std::string BlockCount(const std::string& out, const std::string& title) {
  const std::size_t at = out.find(title);
  if (at == std::string::npos) return {};
  const std::size_t count = out.find("Count\t", at);
  return count == std::string::npos ? std::string() : out.substr(count + 6, out.find('\t', count + 6) - count - 6);
}

// Labels p, q, "", r, "", s, p, q over the values 1..8, under a blank values header: the blank labels are no
// group's (q has 2 values, r 1) and the values column is unnamed, not named after its neighbour "Group".
TEST_F(NumbraProgram, BlankLabelsOfAnOpenpyxlWorkbookBelongToNoGroup) {
  InstallSettings();
  Result r = Run({"run", "1013", "--workbook", kBlankLabels, "--select", "1=Data!B1:B9", "--select", "2=Data!A1:A9",
                  "--labels", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(BlockCount(r.out, "(Var1 - p)"), "2") << r.out;
  EXPECT_EQ(BlockCount(r.out, "(Var1 - q)"), "2") << r.out;
  EXPECT_EQ(BlockCount(r.out, "(Var1 - r)"), "1") << r.out;
  EXPECT_EQ(BlockCount(r.out, "(Var1 - s)"), "1") << r.out;
  EXPECT_FALSE(Contains(r.out, "Variable #5")) << r.out;
  EXPECT_FALSE(Contains(r.out, "Group -")) << r.out;
}

// A French catalogue saved by a Windows editor (code page 1252, as its [language] section says) gives a report
// whose saved texts are UTF-8: the workbook is well-formed and holds "Moyénne" as the letters they are.
TEST_F(NumbraProgram, ACodePageCatalogueGivesAWellFormedReport) {
  InstallSettings();
  const std::string product = dir_ + "/product/";
  std::filesystem::create_directories(product + "Langs");
  std::string machine = Slurp(dir_ + "/machine.reg");
  const std::size_t path = machine.find("\"ApplicationPath\"=\"");
  ASSERT_NE(path, std::string::npos);
  machine.replace(path, machine.find('\n', path) - path, "\"ApplicationPath\"=\"" + product + "\"");
  const std::size_t language = machine.find("\"ApplicationLanguage\"=\"English\"");
  ASSERT_NE(language, std::string::npos);
  machine.replace(language, 31, "\"ApplicationLanguage\"=\"Francais.lng\"");
  WriteFile("machine.reg", machine);

  std::string catalogue = Slurp(std::string(NUMBRA_SOURCE_DIR) + "/resources/english.lng");
  for (auto [from, to] : {std::pair<std::string, std::string>{"DS_AVERAGE=Mean\n", "DS_AVERAGE=Moy\xE9nne\n"},
                          {"qnt.DS=Descriptive Statistics\n", "qnt.DS=Statistiques \xE9l\xE9mentaires\n"}}) {
    const std::size_t at = catalogue.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    catalogue.replace(at, from.size(), to);
  }
  ASSERT_NE(catalogue.find("DefaultCodePage=1252"), std::string::npos);
  WriteFile("product/Langs/Francais.lng", catalogue);

  Result r = Run({"run", "1001", "--workbook", kSample, "--select", "1=Sample!$A$1:$A$31", "--labels", "--out",
                  "fr.xlsx"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = dir_ + "/fr.xlsx";
  for (const std::string& part : platform::PackagePartNames(report))
    EXPECT_TRUE(platform::IsValidUtf8(platform::ReadPackagePart(report, part))) << part;
  EXPECT_TRUE(Contains(platform::ReadPackagePart(report, "xl/sharedStrings.xml"), "Moy\xC3\xA9nne"));
  EXPECT_TRUE(Contains(platform::ReadPackagePart(report, "xl/workbook.xml"), "Statistiques \xC3\xA9l\xC3\xA9mentaires"));
}

// The same data written three ways (short numbers; a number format on every cell; the same in constant-memory
// mode, whose texts are inline strings) gives the same report as the csv file of those numbers. The headers
// carry characters the xml escapes, one column has gaps and one a text among its numbers.
TEST_F(NumbraProgram, EveryWayOfWritingAWorkbookGivesTheSameReport) {
  InstallSettings();
  constexpr int kRows = 60, kCols = 4;
  const char* const headers[kCols] = {"Height <cm>", "Weight & more", "Third", "Fourth"};
  // Thousandths: libxlsxwriter writes each as its shortest decimal, which reads back as the same double.
  std::mt19937 gen(31);
  std::uniform_int_distribution<int> thousandths(-99999, 99999);
  std::vector<std::vector<std::string>> cells(kRows + 1, std::vector<std::string>(kCols));
  for (int c = 0; c < kCols; ++c) cells[0][c] = headers[c];
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", thousandths(gen) / 1000.0);
      cells[r][c] = (c == 1 && r % 7 == 0) ? "" : (c == 2 && r == 9) ? "n/a" : text;
    }
  std::string csv;
  for (const auto& row : cells)
    for (int c = 0; c < kCols; ++c) csv += row[c] + (c + 1 < kCols ? "," : "\n");
  WriteFile("data.csv", csv);

  struct Kind {
    const char* name;
    bool formatted, constant_memory;
  };
  const Kind kinds[] = {{"plain", false, false}, {"formatted", true, false}, {"inline", true, true}};
  for (const Kind& k : kinds) {
    lxw_workbook_options options{};
    options.constant_memory = k.constant_memory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt((dir_ + "/" + k.name + ".xlsx").c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "data");
    lxw_format* format = nullptr;
    if (k.formatted) {
      format = workbook_add_format(wb);
      format_set_num_format(format, "0.000000");
    }
    for (int r = 0; r <= kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const std::string& v = cells[r][c];
        if (v.empty()) continue;
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        if (r == 0 || v == "n/a") worksheet_write_string(ws, row, col, v.c_str(), nullptr);
        else worksheet_write_number(ws, row, col, std::stod(v), format);
      }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR) << k.name;
  }

  auto report = [&](const std::string& file) {
    Result r = Run({"run", "1001", "--workbook", dir_ + "/" + file, "--select", "1=$A$1:$D$61", "--labels", "--print"});
    EXPECT_EQ(r.status, 0) << file << r.err;
    return r.out;
  };
  const std::string expected = report("data.csv");
  EXPECT_TRUE(Contains(expected, "Height <cm>")) << expected;
  EXPECT_TRUE(Contains(expected, "Weight & more")) << expected;
  for (const Kind& k : kinds) EXPECT_EQ(report(std::string(k.name) + ".xlsx"), expected) << k.name;
}

// A worksheet part dense with references ("&amp;" for each '&' of a formula's text), large enough that the
// loader's scan receives it in many pieces, many of them cut inside a reference: the scan waits for the rest of
// it, and nothing is refused.
TEST_F(NumbraProgram, ReferencesCutBetweenThePiecesOfAWorksheetPartRead) {
  InstallSettings();
  constexpr int kRows = 20000;
  lxw_workbook* wb = workbook_new((dir_ + "/refs.xlsx").c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "data");
  worksheet_write_string(ws, 0, 0, "lengths", nullptr);
  worksheet_write_string(ws, 0, 1, "C & D", nullptr);
  const std::string formula = "=LEN(\"" + std::string(20, '&') + "\")";
  for (int r = 1; r <= kRows; ++r) {
    worksheet_write_formula(ws, static_cast<lxw_row_t>(r), 0, formula.c_str(), nullptr);
    worksheet_write_number(ws, static_cast<lxw_row_t>(r), 1, r, nullptr);
  }
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
  Result r = Run({"run", "1001", "--workbook", "refs.xlsx", "--select", "1=B1:B20001", "--labels", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"Variable #1 (C & D)", "Count\t20000\t", "Mean\t10,000.5000\t"})
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out.substr(0, 2000);
}

}  // namespace
}  // namespace numbra::test

namespace numbra::test {
namespace {

// mtcars as a semicolon file with decimal commas and as a tab file reads to the comma file's figures (means
// 20.090625, 146.6875, 3.21725, 17.84875: tests/reference/descriptive_stats.R reads the same columns).
TEST_F(NumbraProgram, SemicolonAndTabCsvReadToTheCommaFilesFigures) {
  InstallSettings();
  const std::string comma = Slurp(std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/mtcars.csv");
  std::string semicolon = comma, tab = comma;
  for (char& c : semicolon) c = c == ',' ? ';' : c == '.' ? ',' : c;
  for (char& c : tab) c = c == ',' ? '\t' : c;
  std::vector<std::string> printed;
  for (const auto& [folder, text] : {std::pair{"comma", comma}, {"semicolon", semicolon}, {"tab", tab}}) {
    std::filesystem::create_directory(dir_ + "/" + folder);
    WriteFile(std::string(folder) + "/cars.csv", text);
    Result r = Run({"run", "1001", "--workbook", std::string(folder) + "/cars.csv", "--select", "1=A1:D33", "--labels",
                    "--decimals", "6", "--print"});
    ASSERT_EQ(r.status, 0) << folder << "\n" << r.err;
    printed.push_back(r.out);
  }
  for (const char* mean : {"Mean\t20.090625\t", "Mean\t146.687500\t", "Mean\t3.217250\t", "Mean\t17.848750\t"})
    EXPECT_TRUE(Contains(printed[0], mean)) << mean << "\n" << printed[0];
  EXPECT_EQ(printed[1], printed[0]);
  EXPECT_EQ(printed[2], printed[0]);
}

// A tab file as R's write.table writes it (texts and header quoted, row names first with no name over them;
// tests/reference/mtcars_tab.R): the names stand over their columns and the figures are R's means.
TEST_F(NumbraProgram, AnRWrittenTabFileReadsWithItsQuotedTexts) {
  InstallSettings();
  const std::string file = std::string(NUMBRA_SOURCE_DIR) + "/tests/host/data/mtcars_head.tsv";
  Result r = Run({"run", "1001", "--workbook", file, "--select", "1=B1:D11", "--labels", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"Variable #1 (mpg)", "Variable #3 (wt)", "Mean\t20.3700\t", "Mean\t122.8000\t",
                           "Mean\t3.1280\t", "Count\t10\t"})
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
  // The quoted makes are the group labels.
  Result groups = Run({"run", "1013", "--workbook", file, "--select", "1=B1:B11", "--select", "2=E1:E11", "--labels",
                       "--print"});
  ASSERT_EQ(groups.status, 0) << groups.err;
  EXPECT_TRUE(Contains(groups.out, "(mpg - Mazda)")) << groups.out;
}

// A workbook as R's openxlsx writes it (tests/reference/openxlsx_drawing.R): its first sheet names a drawing part
// the package lacks, the second holds a picture. It loads with nothing on standard error but the saved report.
TEST_F(NumbraProgram, AnOpenxlsxWorkbookWithADrawingLoadsSilently) {
  InstallSettings();
  const std::string file = std::string(NUMBRA_SOURCE_DIR) + "/tests/host/data/openxlsx_drawing.xlsx";
  Result r = Run({"run", "1001", "--workbook", file, "--select", "1=Cars!A1:C11", "--labels", "--print", "--out",
                  "r.xlsx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "numbra: report saved to r.xlsx\n");
  for (const char* line : {"Variable #1 (mpg)", "Mean\t20.3700\t", "Mean\t122.8000\t", "Mean\t3.1280\t"})
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
}

}  // namespace
}  // namespace numbra::test
