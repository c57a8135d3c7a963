#pragma once
// A small zip writer for the packages a test makes on the spot (an ods too large to commit, a part that expands
// far past its stored size): entries stored or deflated, with their sizes and checksums, no zip64.
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace numbra::test {

struct ZipPart {
  std::string name;
  std::string data;
  bool deflate = false;
};

namespace zip_detail {

inline void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Raw deflate (no zlib header), as zip entries hold it.
inline std::string Deflate(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace zip_detail

inline void WriteZip(const std::string& path, const std::vector<ZipPart>& parts) {
  using namespace zip_detail;
  std::string file, directory;
  for (const ZipPart& p : parts) {
    const std::string stored = p.deflate ? Deflate(p.data) : p.data;
    const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(p.data.data()),
                                                      static_cast<uInt>(p.data.size())));
    const auto offset = static_cast<std::uint32_t>(file.size());
    auto header = [&](std::string& out, bool central) {
      Put32(out, central ? 0x02014b50 : 0x04034b50);
      if (central) Put16(out, 20);  // made by
      Put16(out, 20);               // needed to extract
      Put16(out, 0);                // flags
      Put16(out, p.deflate ? 8 : 0);
      Put16(out, 0);  // time
      Put16(out, 0x21);  // date: 1980-01-01
      Put32(out, crc);
      Put32(out, static_cast<std::uint32_t>(stored.size()));
      Put32(out, static_cast<std::uint32_t>(p.data.size()));
      Put16(out, static_cast<std::uint32_t>(p.name.size()));
      Put16(out, 0);  // extra
      if (central) {
        Put16(out, 0);  // comment
        Put16(out, 0);  // disk
        Put16(out, 0);  // internal attributes
        Put32(out, 0);  // external attributes
        Put32(out, offset);
      }
      out += p.name;
    };
    header(file, false);
    file += stored;
    header(directory, true);
  }
  const auto directoryOffset = static_cast<std::uint32_t>(file.size());
  file += directory;
  Put32(file, 0x06054b50);
  Put16(file, 0);
  Put16(file, 0);
  Put16(file, static_cast<std::uint32_t>(parts.size()));
  Put16(file, static_cast<std::uint32_t>(parts.size()));
  Put32(file, static_cast<std::uint32_t>(directory.size()));
  Put32(file, directoryOffset);
  Put16(file, 0);
  std::ofstream(path, std::ios::binary) << file;
}

// An ods of one sheet "S" whose content.xml holds `rows` rows of `columns` numbers, stored or deflated.
inline void WriteNumbersOds(const std::string& path, int rows, int columns, bool deflate) {
  std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"S\">";
  for (int r = 0; r < rows; ++r) {
    content += "<table:table-row>";
    for (int c = 0; c < columns; ++c)
      content += "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string((r * 31 + c * 7) % 1000) +
                 "\"/>";
    content += "</table:table-row>";
  }
  content += "</table:table></office:spreadsheet></office:body></office:document-content>";
  WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                  {"content.xml", content, deflate}});
}

}  // namespace numbra::test
