// The .reg hive parser on arbitrary bytes. A file that parses must survive a rewrite: after one more value is
// written, a fresh read of the rewritten file holds every key and value it held before.
#include <stdlib.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/registry.h"

namespace pf = numbra::platform;

namespace {

std::string MakeFolder() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/numbra-fuzz-reg-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
}

// Every value below the open key, by full path; keys are listed with an empty value. Depth is capped.
void Dump(pf::Registry& reg, const std::string& path, int depth, std::map<std::string, pf::RegValue>& out) {
  if (depth > 32 || !reg.OpenKey("\\" + path, false)) return;
  out[path + "\\"] = {};
  for (const std::string& name : reg.GetValueNames())
    if (auto v = reg.ReadValue(name)) out[path + "\\" + name] = *v;
  for (const std::string& key : reg.GetKeyNames()) {
    Dump(reg, path.empty() ? key : path + "\\" + key, depth + 1, out);
  }
}

std::map<std::string, pf::RegValue> DumpHive() {
  pf::Registry reg;
  std::map<std::string, pf::RegValue> out;
  Dump(reg, "", 0, out);
  return out;
}

bool IsProbe(const std::pair<const std::string, pf::RegValue>& entry) {
  static const std::string probe = "fuzzprobe\\";
  if (entry.first.size() < probe.size()) return false;
  for (std::size_t i = 0; i < probe.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(entry.first[i])) != probe[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string first = MakeFolder(), second = MakeFolder();
  setenv("NUMBRA_REGISTRY_DIR", first.c_str(), 1);
  {
    std::ofstream out(first + "/user.reg", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::map<std::string, pf::RegValue> before;
  try {
    before = DumpHive();
  } catch (const pf::ERegistryException&) {
    return 0;  // a damaged file: reported, and nothing more to check
  }
  pf::Registry reg;
  if (!reg.OpenKey("\\FuzzProbe", true)) abort();
  reg.WriteInteger("Probe", 1);
  std::filesystem::copy_file(first + "/user.reg", second + "/user.reg",
                             std::filesystem::copy_options::overwrite_existing);
  setenv("NUMBRA_REGISTRY_DIR", second.c_str(), 1);
  std::map<std::string, pf::RegValue> after = DumpHive();
  // The probe's key (merged with a key of that name in the input, whose case it keeps) is left out.
  std::erase_if(before, IsProbe);
  std::erase_if(after, IsProbe);
  if (before != after) {
    std::fprintf(stderr, "the rewritten hive differs: %zu entries before, %zu after\n", before.size(),
                 after.size());
    abort();
  }
  return 0;
}
