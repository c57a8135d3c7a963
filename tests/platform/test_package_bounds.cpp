// Reading packages within bounds: rows an ods stores once for several, zip64 sizes, and the refusal of a package
// that would expand far past its size, from its directory and before anything expands.
#include <gtest/gtest.h>
#include <unzip.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/zip_writer.h"
#include "platform/spreadsheet.h"
#include "platform/spreadsheet_fixture.h"
#include "platform/zip_copy.h"

namespace numbra::platform {
namespace {

// Joins the test-data directory given by NUMBRA_TEST_DATA with a fixture's file name, so each test
// names a fixture alone.
std::string Fixture(const std::string& name) { return std::string(NUMBRA_TEST_DATA) + "/" + name; }

using PackageBounds = SpreadsheetTest;

// The fixture stores rows once with a repeat count. Each repeated row must come back as a row of
// its own. The blank row repeated to the sheet's end must leave LastRow at the last row that holds
// values: 6, the label row plus five values.
TEST_F(PackageBounds, EveryRowOfARepeatedOdsRowIsRead) {
  Workbook& wb = SpreadsheetApplication().OpenWorkbook(Fixture("sheet_repeated_rows.ods"));
  ASSERT_EQ(wb.WorksheetsCount(), 2);
  Worksheet& data = wb.Worksheets(1);
  // X = 1, 1, 1, 3, 3 under its label; the blank row repeated to the sheet's end adds nothing.
  const double x[] = {1, 1, 1, 3, 3};
  // The expected texts beside x: a run of three "a" rows, then a run of two "b" rows.
  const char* y[] = {"a", "a", "a", "b", "b"};
  // Row 1 holds the label and the values start below it, so index i maps to row i + 2; i = 4 gives
  // row 6, which LastRow must report.
  EXPECT_EQ(data.Cells(1, 1).Value(), Variant("X"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(data.Cells(i + 2, 1).Value(), Variant(x[i])) << "row " << i + 2;
    EXPECT_EQ(data.Cells(i + 2, 2).Value(), Variant(y[i])) << "row " << i + 2;
  }
  EXPECT_EQ(data.LastRow(), 6);
  EXPECT_EQ(data.LastColumn(), 2);
  // The second table must start fresh after the first one's repeated rows: its two equal 7s fill
  // A1:A2 and nothing more.
  Worksheet& next = wb.Worksheets(2);
  EXPECT_EQ(next.Cells(1, 1).Value(), Variant(7.0));
  EXPECT_EQ(next.Cells(2, 1).Value(), Variant(7.0));
  EXPECT_EQ(next.LastRow(), 2);
}

// One row element of 16,384 equal cells, repeated 1,048,576 times, would expand to 16,384 ×
// 1,048,576, about 17 billion cells. The open must be refused with the memory message instead.
TEST_F(PackageBounds, RowsRepeatedPastTheMemoryOfTheRunAreRefused) {
  // A row of 16,384 equal cells repeated to the sheet's end: 17 billion cells from a few hundred bytes.
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"1048576\">"
      "<table:table-cell table:number-columns-repeated=\"16384\" office:value-type=\"float\" office:value=\"1\"/>"
      "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
  // The mimetype entry comes first, as ODF packages place it, with content.xml after it.
  const std::string file = Temp("repeated.ods");
  test::WriteZip(file, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                        {"content.xml", content, true}});
  // Only an ESpreadsheetError passes. A successful open is reported as a failure, and any other
  // exception escapes the test and fails it too.
  try {
    SpreadsheetApplication().OpenWorkbook(file);
    ADD_FAILURE() << "read";
  } catch (const ESpreadsheetError& e) {
    // Only the start of the message is matched, so the counts that follow it may vary.
    EXPECT_NE(std::string(e.what()).find("not enough memory to read it (its repeated rows hold"), std::string::npos)
        << e.what();
  }
}

// Reads the bomb fixture's directory through minizip directly, without OpenWorkbook, so only
// CurrentZipEntry's size reading is under test.
TEST(ZipEntrySizes, Zip64SizesAreReadFromTheExtraField) {
  unzFile z = unzOpen64(Fixture("bomb_zip64.ods").c_str());
  ASSERT_NE(z, nullptr);
  // unzClose as the deleter closes the archive on every way out, including the ASSERT returns
  // below.
  std::unique_ptr<void, int (*)(unzFile)> guard(z, unzClose);
  ASSERT_EQ(unzGoToFirstFile(z), UNZ_OK);
  ZipEntrySizes entry;
  ASSERT_TRUE(CurrentZipEntry(z, entry));
  EXPECT_EQ(entry.name, "mimetype");
  EXPECT_EQ(entry.expanded, 46u);
  ASSERT_EQ(unzGoToNextFile(z), UNZ_OK);
  ASSERT_TRUE(CurrentZipEntry(z, entry));
  EXPECT_EQ(entry.name, "content.xml");
  // 2500 << 20 bytes expanded from 2500 << 10 bytes stored is a ratio of 1024, far past the 100
  // that the refusal below names.
  EXPECT_EQ(entry.expanded, 2500ull << 20);
  EXPECT_EQ(entry.stored, 2500ull << 10);
}

// One fixture has a single part that expands too far; the other has parts that do so only
// together. Each must be refused with its own message. The whole open must finish within a second,
// which expanding gigabytes would not.
TEST_F(PackageBounds, ABombIsRefusedFromItsDirectoryAtOnce) {
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"bomb_zip64.ods", "content.xml expands past 100 times its stored size (2.4 MB to 2500.0 MB): not read"},
      {"bomb_parts.ods", "its parts expand past 100 times their stored size (3.1 MB to 3200.0 MB): not read"},
  };
  for (const Case& c : cases) {
    // steady_clock is monotonic, so the elapsed time cannot be thrown off by a change of the wall
    // clock during the open.
    const auto start = std::chrono::steady_clock::now();
    try {
      SpreadsheetApplication().OpenWorkbook(Fixture(c.file));
      ADD_FAILURE() << c.file << " was read";
    } catch (const ESpreadsheetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.file;
  }
}

// Together with the bomb test, this pins down that a ratio above 100 alone does not refuse a
// package; this one expands to about 21 MB and must load.
TEST_F(PackageBounds, AWorkbookThatCompressesWellIsRead) {
  // 360,000 equal cells: 21 MB of content stored in some 30 KB, far past 100 times, as real sheets of repeated
  // values compress.
  std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"S\">";
  // Each row writes its 12 cells one by one, with no repeat attributes, so the loader meets all
  // 360,000 cell elements in the content.
  const std::string row = [] {
    std::string r = "<table:table-row>";
    for (int c = 0; c < 12; ++c) r += "<table:table-cell office:value-type=\"float\" office:value=\"1\"/>";
    return r + "</table:table-row>";
  }();
  for (int r = 0; r < 30000; ++r) content += row;
  content += "</table:table></office:spreadsheet></office:body></office:document-content>";
  const std::string file = Temp("equal.ods");
  test::WriteZip(file, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                        {"content.xml", content, true}});
  // Guards the premise: if the package did not compress more than 100 times, the test would not
  // cover the case it names.
  ASSERT_GT(content.size(), std::filesystem::file_size(file) * 100);
  Workbook& wb = SpreadsheetApplication().OpenWorkbook(file);
  // 30,000 rows of 12 cells each: the last cell, L30000, must hold 1.
  EXPECT_EQ(wb.Worksheets(1).LastRow(), 30000);
  EXPECT_EQ(wb.Worksheets(1).LastColumn(), 12);
  EXPECT_EQ(wb.Worksheets(1).Cells(30000, 12).Value(), Variant(1.0));
}

}  // namespace
}  // namespace numbra::platform
