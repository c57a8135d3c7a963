// The package check and scan of the loader: reading zip packages within bounds on how far their parts expand and
// on the memory a load takes, the checks that keep malformed markup and references from liborcus, the scan of the
// worksheet parts on a thread of their own, and the rewrite of relationship parts liborcus cannot resolve.
//
// liborcus 0.17 resolves the parts of an xlsx package only through relative relationship targets; a package
// that names its parts by absolute path ("/xl/worksheets/sheet1.xml", as openpyxl and pandas write them)
// comes out without cells. Such a package is copied part by part into a temporary file with relative targets
// before liborcus reads it; only the .rels parts are decompressed, the rest is copied as it is compressed. The copy
// is made with minizip, which is already installed as a dependency of libxlsxwriter and both reads and writes zip
// archives (orcus's own zip reader cannot write). liborcus 0.17 also drops inline strings; those are read from the
// worksheet parts on a second thread while it reads them (see WorksheetScan).
//
// liborcus does not report whether a sheet is hidden, so the loader reads that from the package itself
// (workbook.xml of an xlsx, the table styles of an ods's content.xml).
#include "platform/spreadsheet_package.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/number_text.h"
#include "platform/spreadsheet_load_import.h"
#include "platform/text.h"
#include "platform/zip_copy.h"

namespace numbra::platform::load_internal {

void Fail(const std::string& path, const std::string& what) {
  throw ESpreadsheetError("Cannot open \"" + path + "\": " + what);
}

namespace {

// Worksheet parts are the bulk of a package; the reader holds them or leaves them unread.
bool IsWorksheetPart(const std::string& name) {
  return name.rfind("xl/worksheets/", 0) == 0 && name.find("/_rels/") == std::string::npos;
}

constexpr const char* kDamaged = "the file is damaged or truncated";

// liborcus 0.17's parser reads past the end of a part that stops inside a tag or a quoted value (and aborts on its
// own assertion), and past the end of a quoted value holding a '&' that opens no reference closed inside it; a
// character reference that is no number (&#z;, &#x;) or too large for one throws from its parser thread, which
// ends the process. So the parts are checked before it reads them.

// Whether a reference's body (between '&' and ';') is one liborcus decodes: a name of letters and digits, or a
// character number (#digits, #x and hexadecimal digits) of a Unicode code point.
bool ReferenceSound(std::string_view body) {
  const auto all_of = [](std::string_view s, auto is) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return is(static_cast<unsigned char>(c)) != 0; });
  };
  if (body.empty() || body[0] != '#') return all_of(body, [](unsigned char c) { return std::isalnum(c); });
  const bool hex = body.size() > 1 && body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (!all_of(digits, [hex](unsigned char c) { return hex ? std::isxdigit(c) : std::isdigit(c); })) return false;
  unsigned long point = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), point, hex ? 16 : 10);
  return ec == std::errc() && point <= 0x10FFFF;
}

// Whether every '&' in [p, end) opens a sound reference (ReferenceSound) closed by ';' within it.
bool ReferencesSound(const char* p, const char* end) {
  for (const char* amp; (amp = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p))));) {
    const char* const semicolon = static_cast<const char*>(std::memchr(amp, ';', static_cast<size_t>(end - amp)));
    if (!semicolon || !ReferenceSound(std::string_view(amp + 1, static_cast<size_t>(semicolon - amp - 1)))) return false;
    p = semicolon + 1;
  }
  return true;
}

// Whether the quoted attribute value [p, end) is well-formed enough for liborcus: no '<', its references sound.
bool AttributeValueSound(const char* p, const char* end) {
  return !std::memchr(p, '<', static_cast<size_t>(end - p)) && ReferencesSound(p, end);
}

// What the checks of a part found wrong.
struct MarkupFaults {
  bool ended_inside = false;   // the part ends inside a tag
  bool bad_value = false;      // an attribute value (AttributeValueSound)
  bool bad_reference = false;  // a reference in the text between tags (ReferencesSound)
};

// Where the markup opened at xml[pos] ('<') ends, just past it; npos when the part ends first. A quoted value
// that is not sound (AttributeValueSound) sets faults.bad_value.
// Whether every quoted value of a declaration's text <?...?> closes with its own quote mark inside it: liborcus's
// parser looks for the mate of an opening quote past the declaration's end (version='1.0"?> stops it on an
// assertion).
bool DeclarationQuotesSound(std::string_view body) {
  for (size_t q = body.find_first_of("\"'"); q != std::string_view::npos; q = body.find_first_of("\"'", q + 1)) {
    q = body.find(body[q], q + 1);
    if (q == std::string_view::npos) return false;
  }
  return true;
}

size_t MarkupEnd(std::string_view xml, size_t pos, MarkupFaults& faults) {
  if (pos + 1 < xml.size() && (xml[pos + 1] == '!' || xml[pos + 1] == '?'))
    for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                      {"<![CDATA[", "]]>"}, {"<?", "?>"}})
      if (xml.substr(pos, open.size()) == open) {
        const size_t end = xml.find(close, pos + open.size());
        if (end == std::string_view::npos) return end;
        if (open == "<?" && !DeclarationQuotesSound(xml.substr(pos + 2, end - pos - 2))) faults.bad_value = true;
        return end + close.size();
      }
  // A '>' inside a quoted attribute value ends nothing: a quote skips to its mate.
  const char* const end = xml.data() + xml.size();
  for (const char* p = xml.data() + pos + 1; p < end; ++p) {
    if (*p > '>') continue;  // letters, the most of a tag
    if (*p == '>') return static_cast<size_t>(p - xml.data()) + 1;
    if (*p == '"' || *p == '\'') {
      const char* const value = p + 1;
      p = static_cast<const char*>(std::memchr(value, *p, static_cast<size_t>(end - value)));
      if (!p) break;
      if (!AttributeValueSound(value, p)) faults.bad_value = true;
    }
  }
  return std::string_view::npos;
}

// Checks the text xml[from, to) between two tags: its references (ReferencesSound).
void CheckText(std::string_view xml, size_t from, size_t to, MarkupFaults& faults) {
  if (!ReferencesSound(xml.data() + from, xml.data() + to)) faults.bad_reference = true;
}

// Checks every tag of `xml` and the text between them: attribute values, comments, CDATA sections and processing
// instructions included.
void CheckMarkup(std::string_view xml, MarkupFaults& faults) {
  size_t text = 0;
  for (size_t pos = 0; (pos = xml.find('<', pos)) != std::string_view::npos; text = pos) {
    CheckText(xml, text, pos, faults);
    if ((pos = MarkupEnd(xml, pos, faults)) == std::string_view::npos) {
      faults.ended_inside = true;
      return;
    }
  }
  CheckText(xml, text, xml.size(), faults);
}

// What makes an XML part unsafe for liborcus, in words to follow its name; empty when nothing does.
const char* MarkupFault(const MarkupFaults& faults) {
  if (faults.ended_inside) return "ends inside a tag";
  if (faults.bad_value) return "holds a malformed attribute value";
  return faults.bad_reference ? "holds a malformed character reference" : "";
}

}  // namespace

const char* PartFault(std::string_view xml) {
  MarkupFaults faults;
  CheckMarkup(xml, faults);
  return MarkupFault(faults);
}

namespace {

// Bounds on how far a package expands, checked from its directory before anything expands (minizip and liborcus
// read no more than the sizes it gives). Parts that expand past kMaxExpansionRatio times their stored size are
// refused only when they would also be large (past kLargeExpansionBytes): deflate itself cannot pass about 1,030,
// and real workbooks of repetitive cells pass 100 (an ods of a million equal cells stores 59 MB in 0.2 MB), but
// none stores hundreds of megabytes in so little. The same holds for each part and for the parts together, so a
// package of many parts cannot pass the bound part by part. No part may pass kMaxPartBytes.
constexpr std::uint64_t kMaxExpansionRatio = 100;

constexpr std::uint64_t kLargeExpansionBytes = std::uint64_t{256} << 20;

constexpr std::uint64_t kMaxPartBytes = std::uint64_t{4} << 30;

// Reading a package takes several times the expanded size of its parts (liborcus reads them again and builds its
// cells beside them; an ods of 250 MB of cells peaked at 6.7 times that). A package that cannot fit in the memory
// the run may take is refused before it is read: liborcus would run out of memory on its parser thread, where
// nothing can catch the error and the process would abort.
constexpr std::uint64_t kLoadBytesPerExpandedByte = 8;

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// Why `what` (a part's name, or "its parts") of these sizes is not read, or "".
std::string ExpansionFault(const std::string& what, std::uint64_t stored, std::uint64_t expanded, bool whole) {
  if (!whole && expanded > kMaxPartBytes)
    return what + " expands past " + Megabytes(kMaxPartBytes) + " (" + Megabytes(expanded) + "): not read";
  if (expanded > kLargeExpansionBytes && expanded / kMaxExpansionRatio > std::max<std::uint64_t>(stored, 1))
    return what + (whole ? " expand past " : " expands past ") + std::to_string(kMaxExpansionRatio) + " times " +
           (whole ? "their" : "its") + " stored size (" + Megabytes(stored) + " to " + Megabytes(expanded) +
           "): not read";
  return {};
}

std::uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The memory the run may still take: what its address-space limit leaves, or else the machine's memory.
}  // namespace

std::uint64_t MemoryTheRunMayTake() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const std::uint64_t in_use = AddressSpaceInUse();
    return limit.rlim_cur > in_use ? limit.rlim_cur - in_use : 0;
  }
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page)
                               : std::numeric_limits<std::uint64_t>::max();
}

namespace {

// Why the package whose directory `z` holds is not read, or "": the bounds above, from the directory alone.
std::string DirectoryFault(unzFile z) {
  std::uint64_t stored = 0, expanded = 0;
  ZipEntrySizes entry;
  int rc = unzGoToFirstFile(z);
  for (; rc == UNZ_OK; rc = unzGoToNextFile(z)) {
    if (!CurrentZipEntry(z, entry)) return kDamaged;
    if (std::string fault = ExpansionFault(entry.name, entry.stored, entry.expanded, false); !fault.empty())
      return fault;
    stored += entry.stored;
    expanded += entry.expanded;
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) return kDamaged;
  if (std::string fault = ExpansionFault("its parts", stored, expanded, true); !fault.empty()) return fault;
  if (expanded > MemoryTheRunMayTake() / kLoadBytesPerExpandedByte)
    return "not enough memory to read it (its parts expand to " + Megabytes(expanded) + ")";
  return {};
}

}  // namespace

bool ReadZip(const std::string& path, std::vector<ZipEntry>& entries, std::string& error,
             Worksheets sheets) {
  unzFile z = unzOpen64(path.c_str());
  if (!z) {
    error = kDamaged;
    return false;
  }
  std::unique_ptr<void, int (*)(unzFile)> guard(z, unzClose);
  if (error = DirectoryFault(z); !error.empty()) return false;
  std::vector<char> buf(1 << 18);
  int rc = unzGoToFirstFile(z);
  while (rc == UNZ_OK) {
    ZipEntrySizes sizes;
    if (!CurrentZipEntry(z, sizes)) {
      error = kDamaged;
      return false;
    }
    ZipEntry e;
    e.name = sizes.name;
    e.expanded = sizes.expanded;
    e.held = sheets == Worksheets::Hold || !IsWorksheetPart(e.name);
    if (e.held) {
      if (unzOpenCurrentFile(z) != UNZ_OK) {
        error = kDamaged;
        return false;
      }
      e.data.reserve(sizes.expanded);
      int n;
      while ((n = unzReadCurrentFile(z, buf.data(), static_cast<unsigned>(buf.size()))) > 0)
        e.data.append(buf.data(), static_cast<size_t>(n));
      int close_rc = unzCloseCurrentFile(z);
      if (n < 0 || close_rc != UNZ_OK) {
        error = kDamaged;
        return false;
      }
    }
    entries.push_back(std::move(e));
    rc = unzGoToNextFile(z);
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) {
    error = kDamaged;
    return false;
  }
  return true;
}

const ZipEntry* FindEntry(const std::vector<ZipEntry>& entries, std::string_view name) {
  for (const ZipEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

ZipEntry* FindEntry(std::vector<ZipEntry>& entries, std::string_view name) {
  return const_cast<ZipEntry*>(FindEntry(std::as_const(entries), name));
}

namespace {

// The value of attribute `attr` inside the tag text `tag` (empty when absent), still XML-escaped.
std::string_view AttributeView(std::string_view tag, std::string_view attr) {
  size_t pos = 0;
  while ((pos = tag.find(attr, pos)) != std::string_view::npos) {
    bool starts = pos == 0 || tag[pos - 1] == ' ' || tag[pos - 1] == '\t' || tag[pos - 1] == '\n' || tag[pos - 1] == '\r';
    size_t eq = pos + attr.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (starts && eq < tag.size() && tag[eq] == '=') {
      size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        size_t end = tag.find(tag[q], q + 1);
        if (end != std::string_view::npos) return tag.substr(q + 1, end - q - 1);
      }
    }
    pos += attr.size();
  }
  return {};
}

std::string Attribute(std::string_view tag, std::string_view attr) { return std::string(AttributeView(tag, attr)); }

// The name of the element that the text of a tag (between '<' and '>') opens, without its namespace prefix; empty
// for a closing tag.
std::string_view LocalName(std::string_view tag) {
  size_t end = 0, colon = std::string_view::npos;
  for (; end < tag.size(); ++end) {
    const char ch = tag[end];
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '/') break;
    if (ch == ':' && colon == std::string_view::npos) colon = end;
  }
  return colon == std::string_view::npos ? tag.substr(0, end) : tag.substr(colon + 1, end - colon - 1);
}

// Each start tag of element `element` (with any namespace prefix) in the XML text.
template <class F>
void ForEachTag(std::string_view xml, std::string_view element, F f) {
  size_t pos = 0;
  while ((pos = xml.find('<', pos)) != std::string_view::npos) {
    size_t end = xml.find('>', pos);
    if (end == std::string_view::npos) return;
    std::string_view tag = xml.substr(pos + 1, end - pos - 1);
    if (!tag.empty() && LocalName(tag) == element) f(tag);
    pos = end + 1;
  }
}

std::string DecodeXml(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (auto [from, to] : kEntities)
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += std::strlen(to)) s.replace(p, std::strlen(from), to);
  return s;
}

// The path of `target` relative to the folder `base` (both without a leading "/").
std::string RelativePath(const std::string& base, const std::string& target) {
  std::vector<std::string> b, t;
  auto split = [](const std::string& s, std::vector<std::string>& out) {
    size_t start = 0;
    while (start <= s.size()) {
      size_t slash = s.find('/', start);
      if (slash == std::string::npos) slash = s.size();
      if (slash > start) out.push_back(s.substr(start, slash - start));
      start = slash + 1;
    }
  };
  split(base, b);
  split(target, t);
  size_t common = 0;
  while (common < b.size() && common + 1 < t.size() && b[common] == t[common]) ++common;
  std::string out;
  for (size_t i = common; i < b.size(); ++i) out += "../";
  for (size_t i = common; i < t.size(); ++i) out += (i > common ? "/" : "") + t[i];
  return out;
}

// Rewrites absolute relationship targets of one .rels part to relative ones. Returns true when it changed.
bool RelativiseRels(const std::string& rels_name, std::string& xml) {
  // "xl/_rels/workbook.xml.rels" describes "xl/workbook.xml", whose folder is "xl".
  std::string folder;
  size_t rels_dir = rels_name.rfind("_rels/");
  if (rels_dir != std::string::npos && rels_dir > 0) folder = rels_name.substr(0, rels_dir - 1);
  bool changed = false;
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t tag_start = xml.find('<', pos);
    if (tag_start == std::string::npos) break;
    size_t tag_end = xml.find('>', tag_start);
    if (tag_end == std::string::npos) break;
    std::string tag = xml.substr(tag_start, tag_end - tag_start + 1);
    std::string target = Attribute(std::string_view(tag).substr(1), "Target");
    if (!target.empty() && target[0] == '/' && Attribute(std::string_view(tag).substr(1), "TargetMode") != "External") {
      std::string rel = RelativePath(folder, target.substr(1));
      size_t at = tag.find("\"" + target + "\"");
      if (at == std::string::npos) at = tag.find("'" + target + "'");
      if (at != std::string::npos) {
        tag.replace(at + 1, target.size(), rel);
        changed = true;
      }
    }
    out += xml.substr(pos, tag_start - pos) + tag;
    pos = tag_end + 1;
  }
  out += xml.substr(pos);
  if (changed) xml = std::move(out);
  return changed;
}

// Relationship types of a worksheet whose parts hold nothing the loader keeps (drawings, pictures, printer
// settings). liborcus opens such a part all the same and, when the package lacks it (openxlsx names a drawing for
// every sheet, with or without a picture), prints "failed to open zip stream" on standard error.
bool UnneededRelationship(std::string_view type) {
  for (std::string_view kind : {"/drawing", "/vmlDrawing", "/printerSettings", "/image"})
    if (type.size() > kind.size() && type.compare(type.size() - kind.size(), kind.size(), kind) == 0) return true;
  return false;
}

// Takes the unneeded relationships (UnneededRelationship) out of a worksheet's .rels part, so that liborcus never
// opens their parts. Returns true when it changed.
bool DropUnneededRels(const std::string& rels_name, std::string& xml) {
  if (rels_name.rfind("xl/worksheets/_rels/", 0) != 0) return false;
  bool changed = false;
  for (size_t pos = 0; (pos = xml.find("<Relationship", pos)) != std::string::npos;) {
    const size_t end = xml.find('>', pos);
    if (end == std::string::npos) break;
    const std::string_view tag = std::string_view(xml).substr(pos + 1, end - pos - 1);
    const bool element = tag.size() > 12 && (tag[12] == ' ' || tag[12] == '\t' || tag[12] == '\n' || tag[12] == '\r');
    if (element && tag.back() == '/' && UnneededRelationship(AttributeView(tag, "Type"))) {
      xml.erase(pos, end + 1 - pos);
      changed = true;
    } else {
      pos = end + 1;
    }
  }
  return changed;
}

}  // namespace

bool MendRels(const std::string& rels_name, std::string& xml) {
  const bool relative = RelativiseRels(rels_name, xml);
  return DropUnneededRels(rels_name, xml) || relative;
}

namespace {

// The part name of an xlsx package's shared-string table: the target of the workbook's sharedStrings
// relationship ("" when there is none).
std::string SharedStringsPartName(const std::vector<ZipEntry>& entries) {
  std::string name;
  if (const ZipEntry* rels = FindEntry(entries, "xl/_rels/workbook.xml.rels"))
    ForEachTag(rels->data, "Relationship", [&](std::string_view tag) {
      std::string type = Attribute(tag, "Type");
      if (type.size() > 14 && type.compare(type.size() - 14, 14, "/sharedStrings") == 0) {
        std::string t = Attribute(tag, "Target");
        name = !t.empty() && t[0] == '/' ? t.substr(1) : "xl/" + t;
      }
    });
  return name;
}

// XML text content as UTF-8: the predefined entities and character references decoded, and the package escape
// _xHHHH_ (a character XML cannot hold, such as _x000D_ for a carriage return) turned into its character.
std::string DecodeXmlText(std::string_view s) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  auto hex = [](std::string_view digits, int base, char32_t& cp) {
    unsigned long v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    cp = static_cast<char32_t>(v);
    return !digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size() && v <= 0x10FFFF;
  };
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '&') {
      bool done = false;
      for (auto [entity, ch] : kEntities)
        if (s.substr(i, entity.size()) == entity) {
          out += ch;
          i += entity.size();
          done = true;
          break;
        }
      if (done) continue;
      size_t semi = s.find(';', i);
      char32_t cp;
      if (semi != std::string_view::npos && s.substr(i, 2) == "&#") {
        const bool is_hex = s.substr(i, 3) == "&#x" || s.substr(i, 3) == "&#X";
        if (hex(s.substr(i + (is_hex ? 3 : 2), semi - i - (is_hex ? 3 : 2)), is_hex ? 16 : 10, cp)) {
          AppendUtf8(out, cp);
          i = semi + 1;
          continue;
        }
      }
    } else if (s[i] == '_' && i + 7 <= s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      char32_t cp;
      if (hex(s.substr(i + 2, 4), 16, cp)) {
        AppendUtf8(out, cp);
        i += 7;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace

std::vector<std::string> XlsxSharedStrings(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> strings;
  const std::string part = SharedStringsPartName(entries);
  const ZipEntry* sst = part.empty() ? nullptr : FindEntry(entries, part);
  if (!sst) return strings;
  std::string_view xml = sst->data;
  std::string current;
  bool in_item = false, in_phonetic = false;
  size_t pos = 0;
  while ((pos = xml.find('<', pos)) != std::string_view::npos) {
    size_t end = xml.find('>', pos);
    if (end == std::string_view::npos) break;
    std::string_view tag = xml.substr(pos + 1, end - pos - 1);
    const bool closing = !tag.empty() && tag[0] == '/';
    const bool empty = !tag.empty() && tag.back() == '/';
    std::string_view qname = tag.substr(closing ? 1 : 0);
    qname = qname.substr(0, qname.find_first_of(" \t\r\n/"));
    std::string_view name = qname.substr(qname.find(':') == std::string_view::npos ? 0 : qname.find(':') + 1);
    pos = end + 1;
    if (name == "si") {
      if (closing || empty) strings.push_back(std::move(current));
      current.clear();
      in_item = !closing && !empty;
    } else if (name == "rPh") {
      in_phonetic = !closing && !empty;
    } else if (name == "t" && !closing && !empty) {
      const std::string close = "</" + std::string(qname) + ">";
      size_t text_end = xml.find(close, pos);
      if (text_end == std::string_view::npos) break;
      if (in_item && !in_phonetic) current += DecodeXmlText(xml.substr(pos, text_end - pos));
      pos = text_end + close.size();
    }
  }
  return strings;
}

namespace {

// The text of an inline string (the content of its <c> element): every <t> of it, rich runs included.
std::string InlineText(std::string_view inner) {
  std::string text;
  for (size_t t = 0; (t = inner.find("<t", t)) != std::string_view::npos;) {
    size_t gt = inner.find('>', t);
    if (gt == std::string_view::npos) break;
    if (inner[t + 2] != '>' && inner[t + 2] != ' ') {  // another element starting with "t"
      t = gt;
      continue;
    }
    if (inner[gt - 1] == '/') {  // <t/>
      t = gt;
      continue;
    }
    size_t end = inner.find("</t>", gt);
    if (end == std::string_view::npos) break;
    text += DecodeXmlText(inner.substr(gt + 1, end - gt - 1));
    t = end + 4;
  }
  return text;
}

// The cached value of a Boolean or error cell (the content of its <c> element): the text of its <v>; empty when
// it has none.
std::string CachedValue(std::string_view inner) {
  size_t v = inner.find("<v>");
  if (v == std::string_view::npos) return {};
  v += 3;
  const size_t end = inner.find("</v>", v);
  return end == std::string_view::npos ? std::string() : DecodeXmlText(inner.substr(v, end - v));
}

// A Boolean or error cell's value from its cached text; empty when there is none or a Boolean is not one.
Variant BooleanOrError(bool boolean, const std::string& cached) {
  if (cached.empty()) return Variant();
  if (!boolean) return Variant::Error(cached);
  if (cached == "1" || cached == "true") return Variant(true);
  if (cached == "0" || cached == "false") return Variant(false);
  return Variant();
}

// Finds the inline-string, Boolean and error cells of one worksheet part fed to it piece by piece as it is
// decompressed; it keeps only the unfinished tag (or such a cell) at the end of a piece. Rows and cells without
// an r attribute follow the one before them.
class InlineStringScanner {
 public:
  void Feed(std::string_view piece) {
    pending_.append(piece);
    std::string_view xml = pending_;
    size_t pos = 0;
    while (true) {
      const size_t lt = xml.find('<', pos);
      if (lt == std::string_view::npos) {
        pos = TextEnd(xml, pos);
        break;
      }
      CheckText(xml, pos, lt, faults_);
      const size_t end = MarkupEnd(xml, lt, faults_);  // a '>' inside a quoted value ends nothing
      if (end == std::string_view::npos) {
        pos = lt;
        break;
      }
      if (xml[lt + 1] == '/') {  // a closing tag, as half the tags are: no row or cell begins
        pos = end;
        continue;
      }
      const size_t next = Tag(xml, lt, end - 1);
      if (next == std::string_view::npos) {  // a cell it reads not complete yet
        pos = lt;
        break;
      }
      pos = next;
    }
    pending_.erase(0, pos);
  }
  // After the last piece: what makes the part unsafe for liborcus (MarkupFault); empty when nothing does.
  const char* Fault() const {
    MarkupFaults faults = faults_;
    faults.ended_inside |= !pending_.empty();
    return MarkupFault(faults);
  }
  std::vector<InlineCell> cells;

 private:
  // Checks the text from xml[from] to the end of the piece as far as it is complete: up to a reference the next
  // piece may close (a '&' with no ';' after it), which is left for then. Where the text left begins.
  size_t TextEnd(std::string_view xml, size_t from) {
    size_t to = xml.rfind('&');
    if (to == std::string_view::npos || to < from || xml.find(';', to) != std::string_view::npos) to = xml.size();
    CheckText(xml, from, to, faults_);
    return to;
  }
  // Handles the tag xml[lt..gt]; where scanning goes on, or npos when the cell it opens is not all there yet.
  size_t Tag(std::string_view xml, size_t lt, size_t gt) {
    std::string_view tag = xml.substr(lt + 1, gt - lt - 1);
    const std::string_view name = LocalName(tag);
    if (name == "row") {
      int r = 0;
      std::string_view value = AttributeView(tag, "r");
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), r);
      row_ = ec == std::errc() && ptr == value.data() + value.size() && r >= 1 ? r - 1 : row_ + 1;
      col_ = -1;
    } else if (name == "c") {
      const bool empty = tag.back() == '/';
      size_t close = gt + 1;
      const std::string_view type = empty ? std::string_view() : AttributeView(tag, "t");
      const bool inline_text = type == "inlineStr", boolean = type == "b", error = type == "e";
      const bool number = !empty && (type.empty() || type == "n");
      if ((inline_text || boolean || error || number) && (close = xml.find("</c>", gt)) == std::string_view::npos)
        return std::string_view::npos;
      int r = 0, c = 0;
      if (ReferenceResolver::PlainAddress(AttributeView(tag, "r"), r, c)) {
        row_ = r - 1;
        col_ = c - 1;
      } else {
        ++col_;
      }
      if (number) {
        // liborcus's own conversion of a number's text can miss the nearest double by a unit in the last place:
        // the value is converted here, correctly rounded, and replaces it.
        const std::string_view inner = xml.substr(gt + 1, close - gt - 1);
        CheckMarkup(inner, faults_);
        if (double v = 0; ParseDecimalNumber(CachedValue(inner), v)) cells.push_back({row_, col_, Variant(v)});
        return close + 4;
      }
      if (inline_text || boolean || error) {
        const std::string_view inner = xml.substr(gt + 1, close - gt - 1);
        CheckMarkup(inner, faults_);  // the loop that checks the rest passes over the cell
        if (inline_text) {
          std::string text = InlineText(inner);
          cells.push_back({row_, col_, text.empty() ? Variant() : Variant(std::move(text))});
        } else if (Variant value = BooleanOrError(boolean, CachedValue(inner)); !value.IsEmpty()) {
          cells.push_back({row_, col_, std::move(value)});
        }
        return close + 4;
      }
    }
    return gt + 1;
  }

  std::string pending_;
  MarkupFaults faults_;
  int row_ = -1, col_ = -1;
};

}  // namespace

void WorksheetScan::Run(const std::string& path) {
  try {
    Scan(path);
  } catch (...) {  // kept for AwaitEnd and Finish, which rethrow it
    error_ = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  end_reached_.notify_all();
}

void WorksheetScan::Scan(const std::string& path) {
  unzFile z = unzOpen(path.c_str());
  if (!z) return;
  std::unique_ptr<void, int (*)(unzFile)> guard(z, unzClose);
  std::vector<char> buf(1 << 18);
  for (int rc = unzGoToFirstFile(z); rc == UNZ_OK && !stop_; rc = unzGoToNextFile(z)) {
    char name[1024];
    unz_file_info info;
    if (unzGetCurrentFileInfo(z, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    if (!IsWorksheetPart(name) || unzOpenCurrentFile(z) != UNZ_OK) continue;
    InlineStringScanner scanner;
    int n;
    while (!stop_ && (n = unzReadCurrentFile(z, buf.data(), static_cast<unsigned>(buf.size()))) > 0)
      scanner.Feed(std::string_view(buf.data(), static_cast<size_t>(n)));
    unzCloseCurrentFile(z);
    if (const std::string fault = scanner.Fault(); !fault.empty() && findings_.damaged.empty())
      findings_.damaged = std::string(name) + " " + fault;
    if (!scanner.cells.empty()) findings_.cells[name] = std::move(scanner.cells);
  }
}

TempFile::TempFile() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "numbra-XXXXXX.xlsx").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = mkstemps(buf.data(), 5);
  if (fd < 0) throw ESpreadsheetError("Cannot create a temporary file in " + std::filesystem::temp_directory_path().string());
  close(fd);
  path = buf.data();
}
TempFile::~TempFile() {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

void CopyWithRelativeTargets(const std::string& from, const std::string& to) {
  const ZipCopyResult copied = CopyZipPackage(from, to, 1, [](const std::string& part, const ZipEntryReader& read) {
    std::optional<std::string> data;
    if (!(part.size() > 5 && part.compare(part.size() - 5, 5, ".rels") == 0)) return data;
    data.emplace();
    if (read(*data)) MendRels(part, *data);
    return data;
  });
  if (copied == ZipCopyResult::kCannotOpenSource || copied == ZipCopyResult::kReadFailed) Fail(from, kDamaged);
  if (copied != ZipCopyResult::kOk) {
    // Most often the temporary folder is full: a probe of the package's size there tells.
    const std::string folder = std::filesystem::path(to).parent_path().string();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(from, ec);
    const std::string fault = FolderWriteFault(folder, ec ? 0 : size, "");
    if (fault == std::strerror(ENOSPC)) Fail(from, "no space left in the temporary folder " + folder);
    Fail(from, "the temporary file " + to + " cannot be written" + (fault.empty() ? "" : " (" + fault + ")"));
  }
}

// The workbook part: the target of the package's officeDocument relationship, usually xl/workbook.xml.
std::string WorkbookPartName(const std::vector<ZipEntry>& entries) {
  std::string wb_name = "xl/workbook.xml";
  if (const ZipEntry* root = FindEntry(entries, "_rels/.rels"))
    ForEachTag(root->data, "Relationship", [&](std::string_view tag) {
      std::string type = Attribute(tag, "Type");
      if (type.size() > 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0) {
        std::string t = Attribute(tag, "Target");
        wb_name = !t.empty() && t[0] == '/' ? t.substr(1) : t;
      }
    });
  return wb_name;
}

std::map<std::string, bool> XlsxHiddenSheets(const std::vector<ZipEntry>& entries) {
  std::map<std::string, bool> hidden;
  const std::string wb_name = WorkbookPartName(entries);
  if (const ZipEntry* wb = FindEntry(entries, wb_name))
    ForEachTag(wb->data, "sheet", [&](std::string_view tag) {
      std::string state = Attribute(tag, "state");
      hidden[DecodeXml(Attribute(tag, "name"))] = state == "hidden" || state == "veryHidden";
    });
  return hidden;
}

std::vector<std::pair<std::string, std::string>> XlsxSheetParts(const std::vector<ZipEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> sheets;
  const std::string wb_name = WorkbookPartName(entries);
  const ZipEntry* wb = FindEntry(entries, wb_name);
  const std::filesystem::path folder = std::filesystem::path(wb_name).parent_path();
  const ZipEntry* rels = FindEntry(entries, (folder / "_rels" / (std::filesystem::path(wb_name).filename().string() + ".rels")).string());
  if (!wb || !rels) return sheets;
  std::map<std::string, std::string> targets;  // relationship id -> part name
  ForEachTag(rels->data, "Relationship", [&](std::string_view tag) {
    std::string t = DecodeXml(Attribute(tag, "Target"));
    if (t.empty() || Attribute(tag, "TargetMode") == "External") return;
    targets[Attribute(tag, "Id")] = t[0] == '/' ? t.substr(1) : (folder / t).lexically_normal().string();
  });
  ForEachTag(wb->data, "sheet", [&](std::string_view tag) {
    auto it = targets.find(Attribute(tag, "r:id"));
    sheets.emplace_back(DecodeXml(Attribute(tag, "name")), it == targets.end() ? std::string() : it->second);
  });
  return sheets;
}

std::string XlsxSheetWithoutPart(const std::vector<std::pair<std::string, std::string>>& sheets,
                                 const std::vector<ZipEntry>& entries) {
  for (const auto& [name, part] : sheets)
    if (!part.empty() && !FindEntry(entries, part)) return name;
  return {};
}

std::vector<OdsNumberCell> OdsNumberCells(const std::vector<ZipEntry>& entries) {
  std::vector<OdsNumberCell> cells;
  const ZipEntry* content = FindEntry(entries, "content.xml");
  if (!content) return cells;
  const std::string& xml = content->data;
  const auto count = [](std::string_view tag, std::string_view attr) {
    const std::string_view text = AttributeView(tag, attr);
    int n = 1;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && ptr == text.data() + text.size() && n >= 1 ? n : 1;
  };
  std::size_t sheet = 0;
  bool inTable = false;
  int row = 0, rows = 1, col = 0;
  for (std::size_t pos = 0; (pos = xml.find('<', pos)) != std::string::npos;) {
    const std::size_t end = xml.find('>', pos);
    if (end == std::string::npos) break;
    const std::string_view tag(xml.data() + pos + 1, end - pos - 1);
    pos = end + 1;
    if (tag.rfind("/table:table", 0) == 0 && (tag.size() == 12 || tag[12] == ' ')) {
      if (inTable) ++sheet;
      inTable = false;
      continue;
    }
    if (tag.empty() || tag[0] == '/') continue;
    const std::string_view name = LocalName(tag);
    if (name == "table" && tag.rfind("table:", 0) == 0) {
      inTable = true;
      row = 0;
      rows = 0;
    } else if (name == "table-row") {
      row += rows;  // past the rows before
      rows = count(tag, "table:number-rows-repeated");
      col = 0;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      const int columns = count(tag, "table:number-columns-repeated");
      const std::string_view type = AttributeView(tag, "office:value-type");
      double v = 0;
      if ((type == "float" || type == "percentage" || type == "currency") &&
          ParseDecimalNumber(AttributeView(tag, "office:value"), v))
        cells.push_back({sheet, row, col, rows, columns, v});
      col += columns;
    }
  }
  return cells;
}

std::map<std::string, bool> OdsHiddenSheets(const std::vector<ZipEntry>& entries) {
  std::map<std::string, bool> hidden;
  const ZipEntry* content = FindEntry(entries, "content.xml");
  if (!content) return hidden;
  std::set<std::string> hidden_styles;
  std::string current_style;
  const std::string& xml = content->data;
  // A table style: <style:style style:name="ta2" style:family="table"> ... <style:table-properties
  // table:display="false"/>
  size_t pos = 0;
  while ((pos = xml.find("<style:style ", pos)) != std::string::npos) {
    size_t end = xml.find("</style:style>", pos);
    size_t tag_end = xml.find('>', pos);
    if (tag_end == std::string::npos) break;
    std::string_view tag(xml.data() + pos + 1, tag_end - pos - 1);
    std::string name = Attribute(tag, "style:name");
    if (Attribute(tag, "style:family") == "table" && end != std::string::npos && tag.back() != '/') {
      std::string_view body(xml.data() + tag_end, end - tag_end);
      ForEachTag(body, "table-properties", [&](std::string_view props) {
        if (Attribute(props, "table:display") == "false") hidden_styles.insert(name);
      });
    }
    pos = tag_end + 1;
  }
  ForEachTag(xml, "table", [&](std::string_view tag) {
    std::string name = Attribute(tag, "table:name");
    if (!name.empty()) hidden[DecodeXml(name)] = hidden_styles.count(Attribute(tag, "table:style-name")) > 0;
  });
  return hidden;
}

std::vector<std::vector<RowRepeat>> OdsRepeatedRows(const std::vector<ZipEntry>& entries) {
  std::vector<std::vector<RowRepeat>> tables;
  const ZipEntry* content = FindEntry(entries, "content.xml");
  if (!content) return tables;
  int row = 0;
  const auto count = [](std::string_view text) {
    int n = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && ptr == text.data() + text.size() && n > 1 ? std::min(n, kMaxRows) : 1;
  };
  size_t pos = 0;
  const std::string& xml = content->data;
  while ((pos = xml.find('<', pos)) != std::string::npos) {
    const size_t end = xml.find('>', pos);
    if (end == std::string::npos) break;
    const std::string_view tag(xml.data() + pos + 1, end - pos - 1);
    const std::string_view name = LocalName(tag);
    if (name == "table") {
      tables.emplace_back();
      row = 0;
    } else if (name == "table-row" && !tables.empty()) {
      // liborcus moves past a repeated row's rows, leaving them empty
      const int repeats = count(AttributeView(tag, "table:number-rows-repeated"));
      if (repeats > 1 && row < kMaxRows) tables.back().push_back({row, repeats});
      row = std::min(row + repeats, kMaxRows);
    }
    pos = end + 1;
  }
  return tables;
}

void FailDamagedPart(const std::string& path, const std::string& damaged) {
  Fail(path, std::string(kDamaged) + " (" + damaged + ")");
}

}  // namespace numbra::platform::load_internal

namespace numbra::platform {

using load_internal::Fail;
using load_internal::FindEntry;
using load_internal::ReadZip;
using load_internal::ZipEntry;

std::vector<std::string> PackagePartNames(const std::string& path) {
  std::vector<ZipEntry> entries;
  std::string error;
  if (!ReadZip(path, entries, error)) Fail(path, error);
  std::vector<std::string> names;
  for (const ZipEntry& e : entries) names.push_back(e.name);
  return names;
}

std::string ReadPackagePart(const std::string& path, const std::string& part) {
  std::vector<ZipEntry> entries;
  std::string error;
  if (!ReadZip(path, entries, error)) Fail(path, error);
  const ZipEntry* e = FindEntry(entries, part);
  if (!e) Fail(path, "the package has no part " + part);
  return e->data;
}

}  // namespace numbra::platform
