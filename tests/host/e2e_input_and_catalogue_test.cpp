// End-to-end runs of the mends to input reading and to the catalogue: blank text cells of a workbook that openpyxl
// wrote, and a language file in its own code page, through a saved report.
#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace numbra::test
