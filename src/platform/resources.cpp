/*
 * Keeps one process-wide table from resource name to a view of the embedded bytes.
 * RegisterResource fills it and FindResource searches it, both under the table's mutex. The map's
 * case-insensitive ordering is what makes lookups ignore case.
 */
#include "platform/resources.h"

#include <map>
#include <mutex>

#include "platform/text.h"

namespace numbra::platform {
namespace {

struct Table {
  std::mutex mutex;
  std::map<std::string, std::string_view, CaseInsensitiveLess> entries;
};

// Built on first use, so registrations made while binaries load find it ready.
Table& table() {
  static Table t;
  return t;
}

}  // namespace

void RegisterResource(const char* name, const unsigned char* data, std::size_t size) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.entries[name] = std::string_view(reinterpret_cast<const char*>(data), size);
}

std::optional<std::string_view> FindResource(std::string_view name) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // The map is keyed by std::string, so the view is copied into one to search.
  auto it = t.entries.find(std::string(name));
  if (it == t.entries.end()) return std::nullopt;
  return it->second;
}

}  // namespace numbra::platform
