// The workbook loader's XML readers on arbitrary parts inside a valid package, so the input reaches them past the
// zip reader's checksums: the first byte picks an xlsx (the rest is the worksheet part, a NUL, then the
// shared-string table) or an ods (the rest is content.xml). Loading either raises ESpreadsheetError or gives a
// workbook whose cells can all be read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/load_workbook_bytes.h"

namespace {

// Computes the standard CRC-32 that zip uses, one bit at a time with no table. The zip reader
// checks this value against each entry's data, so a correct CRC lets the fuzzed parts get past the
// archive layer.
std::uint32_t Crc32(const std::string& s) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) {
    crc ^= c;
    // The mask `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise. This XORs
    // in the reflected polynomial without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // The final inversion follows the standard; for an empty string the register stays at
  // 0xFFFFFFFF, so the result is 0.
  return ~crc;
}

// Writes only the low 16 bits, low byte first: 0x0201 becomes the bytes 0x01, 0x02.
void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Writes the low half before the high half, so the whole 32-bit value comes out little-endian, as
// zip headers need.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A zip archive of stored (uncompressed) entries.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // `out` gathers each local header followed by its data. `central` gathers the matching directory
  // records, which are appended only after every entry, because the directory must follow all the
  // data it points to.
  std::string out, central;
  for (const auto& [name, data] : entries) {
    // The offset is taken before the header is written, so it marks where this entry's local
    // header starts. The central record stores it so a reader can find the entry.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size()), crc = Crc32(data);
    const auto size = static_cast<std::uint32_t>(data.size());
    Put32(out, 0x04034b50);
    // Version 20 and zero flags. With no compression, the compressed and uncompressed sizes
    // written below are the same number.
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 0);  // stored
    Put32(out, 0);  // time and date
    Put32(out, crc);
    Put32(out, size);
    Put32(out, size);
    Put16(out, static_cast<std::uint32_t>(name.size()));
    Put16(out, 0);
    out += name;
    out += data;
    // The central record repeats the CRC, sizes and name of its local header, so a reader that
    // compares the two finds them equal.
    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, static_cast<std::uint32_t>(name.size()));
    Put32(central, 0);  // extra and comment lengths
    Put32(central, 0);  // disk, internal attributes
    Put32(central, 0);  // external attributes
    Put32(central, offset);
    central += name;
  }
  // The central directory starts where the last entry's data ends. The end record stores this
  // offset.
  const std::uint32_t start = static_cast<std::uint32_t>(out.size());
  out += central;
  // The end record has zero disk numbers, the entry count twice (this disk and in total), the
  // directory's size and start, and an empty comment.
  Put32(out, 0x06054b50);
  Put32(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, start);
  Put16(out, 0);
  return out;
}

// Builds the smallest package with one sheet named Data. Its relations point rId1 at the worksheet
// and rId2 at the shared strings, and the two fuzzed texts go in unchanged as those parts.
std::string Xlsx(const std::string& sheet, const std::string& strings) {
  const std::string ns = "http://schemas.openxmlformats.org/";
  const std::string rel = ns + "officeDocument/2006/relationships";
  return Zip({
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"" + ns + "package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>"},
      {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + ns +
                          "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns +
                              "spreadsheetml/2006/main\" xmlns:r=\"" + rel +
                              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + ns +
           "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet},
      {"xl/sharedStrings.xml", strings},
  });
}

// The mimetype entry comes first and is stored, as OpenDocument packages expect. The manifest
// lists content.xml, which holds the fuzzed text.
std::string Ods(const std::string& content) {
  return Zip({
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"META-INF/manifest.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
       "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
       "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
       "vnd.oasis.opendocument.spreadsheet\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
       "manifest:media-type=\"text/xml\"/></manifest:manifest>"},
      {"content.xml", content},
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no byte to pick the format.
  if (size == 0) return 0;
  // An odd first byte picks ods and an even one picks xlsx: 0x03 gives ods, 0x04 gives xlsx.
  const bool ods = data[0] % 2 == 1;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string package;
  if (ods) {
    package = Ods(rest);
  } else {
    // If there is no NUL, `find` gives npos and `min` clamps it to the whole text, so the sheet
    // gets everything and the strings part is empty. For "ab\0cd" the sheet is "ab" and the
    // strings are "cd"; any later NUL stays in the strings part.
    const std::size_t nul = std::min(rest.find('\0'), rest.size());
    package = Xlsx(rest.substr(0, nul), nul < rest.size() ? rest.substr(nul + 1) : std::string());
  }
  // The extension matches the package that was built.
  numbra::fuzz::LoadWorkbookBytes(package, ods ? "input.ods" : "input.xlsx");
  return 0;
}
