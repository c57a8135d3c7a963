#pragma once
// Copying a zip package entry by entry with some entries' texts replaced: the loader's copy with mended .rels
// parts and the saver's rewrite with combined charts. Internal to the platform sources.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <unzip.h>

namespace numbra::platform {

// How a copy of a package ended.
enum class ZipCopyResult {
  kOk,
  kCannotOpenSource,  // `from` is no zip archive minizip can open
  kCannotCreateTarget,
  kReadFailed,   // an entry of `from` or its directory cannot be read
  kWriteFailed,  // an entry cannot be written to `to`
  kCannotFinishTarget,  // the directory of `to` cannot be written
};

// The sizes of the current entry of an open package as its directory gives them, and its name. An entry of 4 GiB
// or more, or one written so by a zip64 writer, holds 0xFFFFFFFF in its 32-bit size fields and its true sizes in
// its zip64 extra field; minizip 1.1 does not read those back, so they are read here. False when the directory
// entry cannot be read.
struct ZipEntrySizes {
  std::string name;
  std::uint64_t stored = 0;
  std::uint64_t expanded = 0;
  unz_file_info64 info{};  // as minizip reads it, its sizes set to the two above
};
bool CurrentZipEntry(unzFile z, ZipEntrySizes& entry);

// Reads the expanded text of the current entry into its argument; false when the entry cannot be read.
using ZipEntryReader = std::function<bool(std::string&)>;

// The new text of the entry `name` (read through the reader when it is needed), or nullopt to copy the entry as
// it is.
using ZipEntryReplacement = std::function<std::optional<std::string>(const std::string& name, const ZipEntryReader& read)>;

// Copies the zip package at `from` to a new package at `to`, entry by entry in their order, each with its date and
// attributes. An entry `replace` gives a new text for is compressed anew (deflate at `level`); every other entry is
// copied as it is compressed, with its sizes and checksum, never held whole. The copy stops at the first fault;
// `to` is closed in any case, and left for the caller to remove when the result is not kOk.
ZipCopyResult CopyZipPackage(const std::string& from, const std::string& to, int level,
                             const ZipEntryReplacement& replace);

}  // namespace numbra::platform
