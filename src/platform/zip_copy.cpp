// Copying a zip package entry by entry with minizip, which writes as well as reads zip archives.
#include "platform/zip_copy.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace numbra::platform {

namespace {

// Assembles an unsigned integer from bytes stored least significant first, working from the last
// byte down, so the bytes {0x34, 0x12} give 0x1234.
std::uint64_t Little(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

// The extra-field buffer has room for 1024 bytes, and extra_size is clamped to that, so the record
// walk below never reads past what was filled in.
bool CurrentZipEntry(unzFile z, ZipEntrySizes& entry) {
  char name[1024];
  unsigned char extra[1024];
  if (unzGetCurrentFileInfo64(z, &entry.info, name, sizeof name, extra, sizeof extra, nullptr, 0) != UNZ_OK)
    return false;
  entry.name = name;
  constexpr std::uint64_t kInZip64 = 0xFFFFFFFFu;
  const std::size_t extra_size = std::min<std::size_t>(entry.info.size_file_extra, sizeof extra);
  // The zip64 record (id 1) holds, in this order, the expanded and the stored size, each only when its 32-bit
  // field is 0xFFFFFFFF.
  for (std::size_t at = 0; at + 4 <= extra_size;) {
    // Each extra record is a 2-byte id and a 2-byte data length followed by its data; end is
    // clamped so that a record claiming more than the buffer holds stops at the buffer's end.
    const auto id = Little(extra + at, 2), size = Little(extra + at + 2, 2);
    const std::size_t end = std::min(extra_size, at + 4 + static_cast<std::size_t>(size));
    std::size_t field = at + 4;
    if (id == 1) {
      // The uncompressed size comes before the compressed size because that is the zip64 record's
      // order. field advances only when a value is taken, so a size whose 32-bit field was real
      // takes no slot.
      for (ZPOS64_T* size_field : {&entry.info.uncompressed_size, &entry.info.compressed_size})
        if (*size_field == kInZip64 && field + 8 <= end) {
          *size_field = Little(extra + field, 8);
          field += 8;
        }
    }
    // Steps over the whole record, even a truncated one; the loop ends once fewer than four bytes
    // are left for a header.
    at = at + 4 + static_cast<std::size_t>(size);
  }
  entry.stored = entry.info.compressed_size;
  entry.expanded = entry.info.uncompressed_size;
  return true;
}

ZipCopyResult CopyZipPackage(const std::string& from, const std::string& to, int level,
                             const ZipEntryReplacement& replace) {
  // in_guard closes the source on every return path, including a throw from replace.
  unzFile in = unzOpen64(from.c_str());
  if (!in) return ZipCopyResult::kCannotOpenSource;
  std::unique_ptr<void, int (*)(unzFile)> in_guard(in, unzClose);
  zipFile out = zipOpen64(to.c_str(), APPEND_STATUS_CREATE);
  if (!out) return ZipCopyResult::kCannotCreateTarget;
  // Closes `out` even when `replace` throws; the caller removes the file.
  std::unique_ptr<void, void (*)(zipFile)> out_guard(out, [](zipFile z) { zipClose(z, nullptr); });
  bool read_ok = true, write_ok = true;
  std::vector<char> buf(1 << 18);
  int rc = unzGoToFirstFile(in);
  // The loop stops at the end of the directory, at a failed step to the next entry, or after the
  // first read or write fault.
  for (; rc == UNZ_OK && read_ok && write_ok; rc = unzGoToNextFile(in)) {
    ZipEntrySizes entry;
    if (!CurrentZipEntry(in, entry)) {
      read_ok = false;
      break;
    }
    const unz_file_info64& info = entry.info;
    const char* const name = entry.name.c_str();
    zip_fileinfo zi{};
    zi.dosDate = info.dosDate;
    zi.internal_fa = info.internal_fa;
    zi.external_fa = info.external_fa;
    // Success needs a clean close and a last read of 0, since a negative count is minizip's read
    // error.
    const ZipEntryReader read = [&](std::string& data) {
      if (unzOpenCurrentFile(in) != UNZ_OK) return false;
      int n;
      while ((n = unzReadCurrentFile(in, buf.data(), static_cast<unsigned>(buf.size()))) > 0)
        data.append(buf.data(), static_cast<size_t>(n));
      return unzCloseCurrentFile(in) == UNZ_OK && n == 0;
    };
    bool entry_read_ok = true;
    // Records the read's result, so a failed read inside replace is caught whether replace
    // returned text or nullopt.
    const ZipEntryReader checked_read = [&](std::string& data) { return entry_read_ok = read(data); };
    if (const std::optional<std::string> text = replace(name, checked_read)) {
      if (!entry_read_ok) {
        read_ok = false;
        break;
      }
      write_ok = zipOpenNewFileInZip64(out, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 0) == ZIP_OK &&
                 zipWriteInFileInZip(out, text->data(), static_cast<unsigned>(text->size())) == ZIP_OK &&
                 zipCloseFileInZip(out) == ZIP_OK;
      continue;
    }
    if (!entry_read_ok) {
      read_ok = false;
      break;
    }
    // Any other entry is copied still compressed, with its sizes and checksum.
    int method = 0, entry_level = 0;
    // The final 1 opens the entry raw, yielding its compressed bytes together with its method and
    // level.
    if (unzOpenCurrentFile2(in, &method, &entry_level, 1) != UNZ_OK) {
      read_ok = false;
      break;
    }
    // A zip64 header is requested when either size reaches 0xFFFFFFFF.
    const int zip64 = info.uncompressed_size >= 0xFFFFFFFFu || info.compressed_size >= 0xFFFFFFFFu ? 1 : 0;
    write_ok = zipOpenNewFileInZip2_64(out, name, &zi, nullptr, 0, nullptr, 0, nullptr, method, entry_level, 1, zip64) == ZIP_OK;
    int n = 0;
    while (write_ok && (n = unzReadCurrentFile(in, buf.data(), static_cast<unsigned>(buf.size()))) > 0)
      write_ok = zipWriteInFileInZip(out, buf.data(), static_cast<unsigned>(n)) == ZIP_OK;
    // n == 0 is required only when writing kept going, so a write fault that stopped the copy
    // midway is reported as a write failure, not a read failure.
    read_ok = unzCloseCurrentFile(in) == UNZ_OK && (!write_ok || n == 0);
    // With raw writing minizip cannot compute the size and checksum itself, so the source's
    // uncompressed size and CRC are passed in.
    write_ok = write_ok && zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc) == ZIP_OK;
  }
  // Releasing the guard before closing lets the result be checked and keeps the archive from being
  // closed twice.
  const bool closed = zipClose(out_guard.release(), nullptr) == ZIP_OK;
  // If writing succeeded but the loop ended on something other than end-of-list, the directory
  // walk failed, which counts as a read fault.
  if (!read_ok || (write_ok && rc != UNZ_END_OF_LIST_OF_FILE)) return ZipCopyResult::kReadFailed;
  if (!write_ok) return ZipCopyResult::kWriteFailed;
  return closed ? ZipCopyResult::kOk : ZipCopyResult::kCannotFinishTarget;
}

}  // namespace numbra::platform
