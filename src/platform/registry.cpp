/*
 * A settings registry stored as text files in the regedit export format, one file per root key.
 * Parser turns a file into a tree of Key nodes, and Serialize writes such a tree back in a form
 * the parser reads again. A Hive caches the parsed tree of one file together with a stamp: reads
 * go through Load, which parses again only when the file changed, and every change goes through
 * Mutate. Mutate takes an flock on a ".lock" file, reloads, applies the change, then syncs a
 * temporary file and renames it over the hive. The process-wide g_mutex guards the hive map and is
 * held by every Registry method that touches a hive, and Registry itself keeps only the open key's
 * path and a read-only flag.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/paths.h"
#include "platform/text.h"

namespace numbra::platform {
namespace {

// The parser requires this text as the first line that is neither blank nor a ';' comment.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Child and value names are matched with SameText, so names that differ only in case address the
// same entry. Children and values keep their insertion order, which is also the order in which
// they are written out.
struct Key {
  std::string name;
  std::vector<std::pair<std::string, RegValue>> values;
  std::vector<std::unique_ptr<Key>> children;

  Key* child(std::string_view n) const {
    for (auto& c : children)
      if (SameText(c->name, n)) return c.get();
    return nullptr;
  }
  // Returns the existing child when one matches, so repeating a path reuses the nodes it already
  // has.
  Key* addChild(std::string_view n) {
    if (Key* c = child(n)) return c;
    children.push_back(std::make_unique<Key>());
    children.back()->name = std::string(n);
    return children.back().get();
  }
  const RegValue* value(std::string_view n) const {
    for (auto& v : values)
      if (SameText(v.first, n)) return &v.second;
    return nullptr;
  }
  // A matching name keeps its place and its original spelling; only its data is replaced.
  void setValue(std::string_view n, const RegValue& v) {
    for (auto& e : values)
      if (SameText(e.first, n)) {
        e.second = v;
        return;
      }
    values.emplace_back(std::string(n), v);
  }
  bool deleteValue(std::string_view n) {
    for (auto it = values.begin(); it != values.end(); ++it)
      if (SameText(it->first, n)) {
        values.erase(it);
        return true;
      }
    return false;
  }
};

// Identifies one version of the file. The device and inode change when the file is replaced by a
// rename, while size and modification time change on writes in place. A missing file has exists
// set to false.
struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const struct stat& st) {
  Stamp s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

// One per file path. The tree is replaced as a whole on every reload. text holds the content last
// parsed or written, and loaded set to false forces the next Load to read the file.
struct Hive {
  std::string path;
  RootKey root = RootKey::CurrentUser;
  std::unique_ptr<Key> tree = std::make_unique<Key>();
  Stamp stamp;
  std::string text;  // the file's content as last parsed
  bool loaded = false;
};

// File times are coarse (a clock tick), and a replaced file may get the inode of an earlier version back, so a
// stamp younger than this may hide a change: such a file is read again and compared with the last content.
constexpr long long kRacyStampNs = 2000000000LL;

// Uses the realtime clock because file modification times are wall-clock times.
long long NowNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// g_mutex serializes the threads of this process, guarding both the map and each Hive in it. Map
// entries are only added, and each holds a unique_ptr, so a Hive& stays valid.
std::mutex g_mutex;
std::map<std::string, std::unique_ptr<Hive>>& Hives() {
  static std::map<std::string, std::unique_ptr<Hive>> hives;
  return hives;
}

// line is 1-based.
[[noreturn]] void Damaged(const std::string& file, int line, const std::string& reason) {
  throw ERegistryException("Registry file '" + file + "' is damaged at line " + std::to_string(line) + ": " +
                           reason);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// ---- parsing ---------------------------------------------------------------------------------------------

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '\r' is trimmed only at the end of a line, so files with CRLF line endings parse like LF files.
std::string_view Trim(std::string_view s) { return TrimChars(s, " \t", " \t\r"); }

class Parser {
 public:
  // Skips a UTF-8 byte-order mark and splits the text at '\n'. Because the loop runs while pos <=
  // size, "a\nb\n" yields "a", "b" and "". The lines are views into text, so text must outlive the
  // parser.
  Parser(const std::string& text, const std::string& file, RootKey root) : file_(file), root_(root) {
    std::string_view all(text);
    if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
    std::size_t pos = 0;
    while (pos <= all.size()) {
      std::size_t nl = all.find('\n', pos);
      if (nl == std::string_view::npos) nl = all.size();
      lines_.push_back(all.substr(pos, nl - pos));
      pos = nl + 1;
    }
  }

  // Blank lines and ';' comments are skipped anywhere, even before the header. A key line makes
  // its node current, and the value lines that follow go into that node.
  std::unique_ptr<Key> Parse() {
    auto tree = std::make_unique<Key>();
    tree->name = std::string(RootKeyName(root_));
    bool sawHeader = false;
    Key* current = nullptr;
    for (line_ = 0; line_ < lines_.size(); ++line_) {
      std::string_view l = Trim(lines_[line_]);
      if (l.empty() || l.front() == ';') continue;
      if (!sawHeader) {
        if (l != kHeader) Fail("the first line must be \"" + std::string(kHeader) + "\"");
        sawHeader = true;
        continue;
      }
      if (l.front() == '[') {
        current = ParseKeyLine(l, *tree);
      } else if (l.front() == '"' || l.front() == '@') {
        if (!current) Fail("a value before the first key");
        ParseValueLine(l, *current);
      } else {
        Fail("a line that is neither a key nor a value");
      }
    }
    return tree;
  }

 private:
  // Continued hex lines advance line_, so a fault in one of them reports the continued line's
  // number.
  [[noreturn]] void Fail(const std::string& reason) const { Damaged(file_, static_cast<int>(line_ + 1), reason); }

  // "[HKEY_CURRENT_USER\A\B]" creates A and then B under the root node, while
  // "[HKEY_CURRENT_USER]" returns the root itself. The root name is compared without regard to
  // case, and an empty segment such as "A\\B" fails.
  Key* ParseKeyLine(std::string_view l, Key& tree) {
    if (l.back() != ']') Fail("a key line must end with ']'");
    std::string_view path = l.substr(1, l.size() - 2);
    if (!path.empty() && path.front() == '-') Fail("deleting a key has no place in a settings file");
    std::size_t cut = path.find('\\');
    std::string_view rootName = path.substr(0, cut);
    if (!SameText(rootName, RootKeyName(root_)))
      Fail("the key must lie under " + std::string(RootKeyName(root_)));
    Key* k = &tree;
    if (cut == std::string_view::npos) return k;
    std::string_view rest = path.substr(cut + 1);
    while (!rest.empty()) {
      std::size_t b = rest.find('\\');
      std::string_view seg = rest.substr(0, b);
      if (seg.empty()) Fail("an empty key name");
      k = k->addChild(seg);
      if (b == std::string_view::npos) break;
      rest.remove_prefix(b + 1);
    }
    return k;
  }

  // A quoted string with the escapes \\ and \"; returns the text after the closing quote.
  std::string_view ParseQuoted(std::string_view s, std::string& out) const {
    // s starts with the opening quote
    std::size_t i = 1;
    // Appends to out without clearing it. A backslash as the last character leaves the loop and
    // fails as an unclosed string.
    for (; i < s.size(); ++i) {
      char c = s[i];
      if (c == '"') return s.substr(i + 1);
      if (c == '\\') {
        if (i + 1 >= s.size()) break;
        char n = s[++i];
        if (n != '\\' && n != '"') Fail(std::string("an unknown escape \\") + n);
        out.push_back(n);
      } else {
        out.push_back(c);
      }
    }
    Fail("a string without its closing quote");
  }

  // '@' stands for the unnamed default value, which is stored under the empty name. The data take
  // one of three forms: a quoted string, dword:, or hex.
  void ParseValueLine(std::string_view l, Key& key) {
    std::string name;
    std::string_view rest;
    if (l.front() == '@') {
      rest = l.substr(1);
    } else {
      rest = ParseQuoted(l, name);
    }
    rest = Trim(rest);
    if (rest.empty() || rest.front() != '=') Fail("'=' expected after the value name");
    rest = Trim(rest.substr(1));
    RegValue v;
    if (rest.empty()) Fail("a value without data");
    if (rest.front() == '"') {
      std::string text;
      std::string_view after = Trim(ParseQuoted(rest, text));
      if (!after.empty()) Fail("text after the closing quote");
      // MakeStringValue adds the terminating zero, which the writer drops again when it writes the
      // quoted form.
      v = MakeStringValue(text, REG_SZ);
    } else if (rest.substr(0, 6) == "dword:") {
      std::string_view digits = rest.substr(6);
      // At most eight hex digits fit 32 bits; "dword:ff" gives 255.
      if (digits.empty() || digits.size() > 8) Fail("a dword needs 1 to 8 hexadecimal digits");
      std::uint32_t x = 0;
      for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) Fail("a dword needs 1 to 8 hexadecimal digits");
        x = x * 16 + static_cast<std::uint32_t>(d);
      }
      v = MakeDwordValue(x);
    } else if (rest.substr(0, 3) == "hex") {
      rest.remove_prefix(3);
      std::uint32_t type = REG_BINARY;
      // The digits lie between index 1 and close-1. A close of 1 means "()", and a close above 9
      // means more than eight digits. "hex(7):" sets the type to 7, and plain "hex:" is
      // REG_BINARY.
      if (!rest.empty() && rest.front() == '(') {
        std::size_t close = rest.find(')');
        if (close == std::string_view::npos || close == 1 || close > 9) Fail("a bad type in hex(...)");
        type = 0;
        for (char c : rest.substr(1, close - 1)) {
          int d = HexDigit(c);
          if (d < 0) Fail("a bad type in hex(...)");
          type = type * 16 + static_cast<std::uint32_t>(d);
        }
        rest.remove_prefix(close + 1);
      }
      if (rest.empty() || rest.front() != ':') Fail("':' expected after hex");
      rest.remove_prefix(1);
      v.type = type;
      ParseHexBytes(rest, v.data);
    } else {
      Fail("unknown data");
    }
    // A name repeated within a key replaces the earlier value.
    key.setValue(name, v);
  }

  // Comma-separated bytes; a line ending in a backslash continues on the next.
  void ParseHexBytes(std::string_view rest, std::string& out) {
    // Each byte is two hex digits, with commas between bytes. A comma at the very end is accepted,
    // which is how a line that goes on ends (",\"). A trailing backslash makes the next raw line
    // part of the data: "hex:01,02,\" followed by "  03" gives 01 02 03.
    for (;;) {
      rest = Trim(rest);
      bool more = !rest.empty() && rest.back() == '\\';
      if (more) rest.remove_suffix(1);
      std::size_t i = 0;
      while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        if (i >= rest.size()) break;
        if (i + 1 >= rest.size() || HexDigit(rest[i]) < 0 || HexDigit(rest[i + 1]) < 0)
          Fail("a byte must be two hexadecimal digits");
        out.push_back(static_cast<char>(HexDigit(rest[i]) * 16 + HexDigit(rest[i + 1])));
        i += 2;
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        if (i < rest.size()) {
          if (rest[i] != ',') Fail("bytes must be separated by commas");
          ++i;
        }
      }
      if (!more) return;
      if (line_ + 1 >= lines_.size()) Fail("a continued line at the end of the file");
      rest = lines_[++line_];
    }
  }

  // Views into the constructor's text. file_ is a reference, so the caller's string must outlive
  // the parser.
  std::vector<std::string_view> lines_;
  std::size_t line_ = 0;
  const std::string& file_;
  RootKey root_;
};

// ---- writing ---------------------------------------------------------------------------------------------

bool PrintableString(const RegValue& v) {
  // Requires a terminating zero, with no control character before it other than a tab (an inner
  // zero is one of these). Any other string is written in the hex(type) form, so its bytes survive
  // exactly.
  if (v.data.empty() || v.data.back() != '\0') return false;
  for (std::size_t i = 0; i + 1 < v.data.size(); ++i) {
    auto c = static_cast<unsigned char>(v.data[i]);
    if (c < 0x20 && c != '\t') return false;
    if (c == 0x7F) return false;
  }
  return true;
}

// lineStart is where the value's line began, so the name counts toward the width. After a comma, a
// line longer than 76 characters is broken with a backslash and a two-space indent. lineStart
// moves back two so the indent counts on the new line. No break ever follows the last byte.
void WriteHex(std::string& out, std::size_t lineStart, std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
    if (i + 1 < bytes.size()) {
      out.push_back(',');
      if (out.size() - lineStart > 76) {
        out += "\\\n  ";
        lineStart = out.size() - 2;
      }
    }
  }
}

// The inverse of ParseQuoted: only the backslash and the double quote are escaped.
void WriteQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// A key without values that has sub-keys needs no line of its own: its sub-keys' lines create it.
void WriteKey(std::string& out, const Key& k, const std::string& path, bool isRoot) {
  // A key with values always gets a line. A non-root key with neither values nor children also
  // needs one, or it would be lost on the next read. A root with no values writes none.
  if (!k.values.empty() || (!isRoot && k.children.empty())) {
    out += "[" + path + "]\n";
    for (const auto& [name, v] : k.values) {
      std::size_t lineStart = out.size();
      if (name.empty())
        out += "@";
      else
        WriteQuoted(out, name);
      out += "=";
      if (v.type == REG_SZ && PrintableString(v)) {
        // Written without its terminating zero, which the parser adds back.
        WriteQuoted(out, std::string_view(v.data).substr(0, v.data.size() - 1));
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        std::uint32_t x = 0;
        // The bytes are little-endian, the same as MakeDwordValue: 01 00 00 00 gives
        // dword:00000001. A DWORD whose data is not four bytes falls through to the hex form.
        for (int i = 3; i >= 0; --i) x = x * 256 + static_cast<unsigned char>(v.data[i]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", x);
        out += buf;
      } else {
        if (v.type == REG_BINARY) {
          out += "hex:";
        } else {
          char buf[24];
          std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
          out += buf;
        }
        WriteHex(out, lineStart, v.data);
      }
      out += "\n";
    }
    out += "\n";
  }
  for (const auto& c : k.children) WriteKey(out, *c, path + "\\" + c->name, false);
}

// Writes the header and a blank line, then the keys depth-first in child order, a form that Parse
// turns back into the same tree.
std::string Serialize(const Key& tree) {
  std::string out(kHeader);
  out += "\n\n";
  WriteKey(out, tree, tree.name, true);
  return out;
}

// ---- file access -----------------------------------------------------------------------------------------

struct Fd {
  // Closes the descriptor when it goes out of scope. Setting fd to -1 hands the close over to the
  // caller, which Mutate does to check close's result.
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Reads the file into the hive when it changed since the last read (always when `force`).
void Load(Hive& h, bool force) {
  Fd f(::open(h.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) {
    // A missing file, or a missing folder in its path, is read as an empty hive rather than an
    // error.
    if (errno != ENOENT && errno != ENOTDIR)
      throw ERegistryException("Cannot read registry file '" + h.path + "': " + ErrnoText(errno));
    h.tree = std::make_unique<Key>();
    h.tree->name = std::string(RootKeyName(h.root));
    h.stamp = Stamp{};
    h.text.clear();
    h.loaded = true;
    return;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0)
    throw ERegistryException("Cannot read registry file '" + h.path + "': " + ErrnoText(errno));
  Stamp s = StampOf(st);
  // The cached tree is trusted only when the stamp matches and the modification time lies more
  // than 2 s in the past. With a time 1 s old the file is read again; at 3 s old it is not.
  if (!force && h.loaded && s == h.stamp && NowNs() - s.mtimeNs > kRacyStampNs) return;
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ERegistryException("Cannot read registry file '" + h.path + "': " + ErrnoText(errno));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  // The same content only refreshes the stamp, and the existing tree is kept without parsing.
  if (h.loaded && text == h.text) {
    h.stamp = s;
    return;
  }
  // Parsing comes before any assignment, so a damaged file throws while the previous tree, text
  // and stamp stay in place.
  auto tree = Parser(text, h.path, h.root).Parse();
  h.tree = std::move(tree);
  h.text = std::move(text);
  h.stamp = s;
  h.loaded = true;
}

// The path is computed anew on each call, so a change to the environment selects, or creates,
// another Hive. The caller holds g_mutex.
Hive& HiveFor(RootKey root) {
  std::string path = HiveFilePath(root);
  auto& hives = Hives();
  auto& slot = hives[path];
  if (!slot) {
    slot = std::make_unique<Hive>();
    slot->path = path;
    slot->root = root;
  }
  return *slot;
}

// Runs `change` on the current content of the file, under the file's lock, and writes the result back atomically
// when `change` returns true.
template <typename F>
auto Mutate(Hive& h, F&& change) {
  // change returns a pair: the result to return, and whether the tree changed and must be written.
  // The flock on the ".lock" file serializes processes. Load(h, true) makes change see the current
  // file even when the stamp looks unchanged.
  auto fail = [&](const std::string& what, int err) -> ERegistryException {
    return ERegistryException("Cannot write registry file '" + h.path + "': " + what + ": " + ErrnoText(err));
  };
  std::string dir = ExtractFileDir(h.path);
  // The folder is created first because the lock file lives beside the hive.
  if (!dir.empty() && !ForceDirectories(dir)) throw fail("cannot create the folder '" + dir + "'", errno);
  std::string lockPath = h.path + ".lock";
  Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (lock.fd < 0) throw fail("cannot open the lock file", errno);
  while (::flock(lock.fd, LOCK_EX) != 0) {
    if (errno != EINTR) throw fail("cannot lock the file", errno);
  }
  // A temporary file of a process that was killed while it wrote the hive is of no use to anyone.
  RemoveStaleTemporaries(dir, ExtractFileName(h.path) + ".tmp.");
  Load(h, true);
  auto result = change(*h.tree);
  // Nothing is written when there is no change; the lock is released when lock closes.
  if (!result.second) return result.first;
  std::string text = Serialize(*h.tree);
  mode_t mode = 0644;
  struct stat old {};
  // The replacement keeps the permission bits of the file it replaces.
  if (::stat(h.path.c_str(), &old) == 0) mode = old.st_mode & 07777;
  // This name, the hive's file name + ".tmp." + pid, is the pattern that RemoveStaleTemporaries
  // above clears.
  std::string tmp = h.path + ".tmp." + std::to_string(::getpid());
  const std::string writeFailed = "cannot write '" + tmp + "'";
  // After a failed write or rename: removes the temporary file, forgets the tree (so it is read again) and
  // returns the error of errno as it was at the failure (read first, before anything can change it).
  auto discard = [&](std::string_view what) -> ERegistryException {
    const int err = errno;
    ::unlink(tmp.c_str());
    // The tree in memory holds a change that the file lacks, so it must be read again.
    h.loaded = false;
    return fail(std::string(what), err);
  };
  {
    Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (out.fd < 0) {
      h.loaded = false;
      throw fail("cannot create '" + tmp + "'", errno);
    }
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(out.fd, text.data() + done, text.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw discard(writeFailed);
      }
      done += static_cast<std::size_t>(n);
    }
    // The data are synced before the rename, so the hive's name never points at unwritten bytes.
    if (::fsync(out.fd) != 0) throw discard(writeFailed);
    const int fd = out.fd;
    // The descriptor is taken from out so that close's failure can be reported, and so that it is
    // not closed twice.
    out.fd = -1;
    if (::close(fd) != 0) throw discard(writeFailed);
  }
  if (::rename(tmp.c_str(), h.path.c_str()) != 0) throw discard("cannot replace the file");
  // The new entry reaches the disk too, so a power loss after this write cannot bring the old hive back.
  if (int err = SyncFolder(dir)) throw fail("cannot flush the folder '" + (dir.empty() ? "." : dir) + "'", err);
  struct stat st {};
  // The stamp and text are taken from the file just written, so the next Load trusts the tree once
  // the stamp is old enough, or matches the text without parsing it. When the stat fails, the file
  // is read again.
  if (::stat(h.path.c_str(), &st) == 0) {
    h.stamp = StampOf(st);
    h.text = std::move(text);
  } else {
    h.loaded = false;
  }
  return result.first;
}

// The hive of `root`, read again when its file changed since the last read. The caller holds g_mutex.
Hive& LoadedHive(RootKey root) {
  Hive& h = HiveFor(root);
  Load(h, false);
  return h;
}

// Creates the key at `path` and any missing keys above it, and writes the file.
bool AddKeyPath(Hive& h, const std::vector<std::string>& path) {
  return Mutate(h, [&](Key& tree) {
    Key* k = &tree;
    for (const auto& seg : path) k = k->addChild(seg);
    // Always writes, even when the whole path already existed.
    return std::pair{true, true};
  });
}

// Empty segments are dropped, so "\\A\\\\B\\" gives A and B.
std::vector<std::string> SplitPath(std::string_view key) {
  std::vector<std::string> out;
  while (!key.empty()) {
    std::size_t b = key.find('\\');
    std::string_view seg = key.substr(0, b);
    if (!seg.empty()) out.emplace_back(seg);
    if (b == std::string_view::npos) break;
    key.remove_prefix(b + 1);
  }
  return out;
}

// An empty path gives the root node.
const Key* Find(const Key& tree, const std::vector<std::string>& path) {
  const Key* k = &tree;
  for (const auto& seg : path) {
    k = k->child(seg);
    if (!k) return nullptr;
  }
  return k;
}

Key* FindMutable(Key& tree, const std::vector<std::string>& path) { return const_cast<Key*>(Find(tree, path)); }

std::string Join(const std::vector<std::string>& path) {
  std::string s;
  for (const auto& seg : path) {
    if (!s.empty()) s += '\\';
    s += seg;
  }
  return s;
}

}  // namespace

std::string_view RootKeyName(RootKey root) {
  // Any value other than CurrentUser is named as the local machine.
  return root == RootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// NUMBRA_REGISTRY_DIR holds both files. Otherwise the machine file lies beside the library, so a
// library in /opt/numbra/lib/ gives /opt/numbra/etc/numbra/machine.reg. The user file is looked
// for under XDG_CONFIG_HOME when it is absolute, then under HOME, then under the passwd entry's
// home folder.
std::string HiveFilePath(RootKey root) {
  const char* dir = std::getenv("NUMBRA_REGISTRY_DIR");
  const char* file = root == RootKey::CurrentUser ? "user.reg" : "machine.reg";
  if (dir && *dir) return IncludeTrailingSlash(dir) + file;
  if (root == RootKey::LocalMachine) {
    std::filesystem::path p(PlatformLibraryFolder() + "../etc/numbra/machine.reg");
    return p.lexically_normal().string();
  }
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return IncludeTrailingSlash(xdg) + "numbra/user.reg";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) throw ERegistryException("Cannot find the user's settings folder: HOME is not set");
  return IncludeTrailingSlash(home) + ".config/numbra/user.reg";
}

RegValue MakeStringValue(std::string_view text, std::uint32_t type) {
  RegValue v;
  v.type = type;
  v.data = std::string(text);
  // PrintableString and ReadString rely on this terminating zero.
  v.data.push_back('\0');
  return v;
}

RegValue MakeDwordValue(std::uint32_t value) {
  RegValue v;
  v.type = REG_DWORD;
  // Least significant byte first, whatever the host's byte order.
  for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return v;
}

// Each item is followed by a zero, and one more zero ends the list: {"a","b"} gives "a\0b\0\0",
// and an empty list gives "\0".
RegValue MakeMultiStringValue(const std::vector<std::string>& items) {
  RegValue v;
  v.type = REG_MULTI_SZ;
  for (const auto& s : items) {
    v.data += s;
    v.data.push_back('\0');
  }
  v.data.push_back('\0');
  return v;
}

// ---- Registry --------------------------------------------------------------------------------------------

namespace {

// A read of a value the open key lacks: the value, the key and the hive's file by name.
ERegistryException MissingValue(RootKey root, const std::vector<std::string>& key, std::string_view name) {
  // An empty key path is named by the root's name.
  return ERegistryException("Failed to get data for '" + std::string(name) + "': the key " +
                            (key.empty() ? std::string(RootKeyName(root)) : Join(key)) + " of '" +
                            HiveFilePath(root) + "' has no such value");
}

}  // namespace

Registry::Registry(RootKey root, std::uint32_t access)
    : root_(root), access_(access), readOnly_((access & KEY_SET_VALUE) == 0) {}

// The open key's path belongs to the previous hive, so it is closed.
void Registry::SetRootKey(RootKey root) {
  root_ = root;
  CloseKey();
}

// A leading backslash makes the path absolute from the root; anything else is relative to the open
// key. With key A open, "B\C" gives A, B, C, and "\B" gives B.
std::vector<std::string> Registry::Resolve(std::string_view key) const {
  std::vector<std::string> out;
  if (key.empty() || key.front() != '\\') out = current_;
  for (auto& seg : SplitPath(key)) out.push_back(std::move(seg));
  return out;
}

void Registry::CheckWritable(std::string_view what) const {
  if (readOnly_) throw ERegistryException("Failed to set data for '" + std::string(what) + "': read-only access");
}

// Creating a key needs both canCreate and KEY_CREATE_SUB_KEY; without them the result is false and
// the open key is unchanged. Opening restores the read-only flag from access_, which ends an
// earlier OpenKeyReadOnly.
bool Registry::OpenKey(std::string_view key, bool canCreate) {
  auto path = Resolve(key);
  std::lock_guard lock(g_mutex);
  Hive& h = LoadedHive(root_);
  bool exists = Find(*h.tree, path) != nullptr;
  if (!exists) {
    if (!canCreate) return false;
    if ((access_ & KEY_CREATE_SUB_KEY) == 0) return false;
    AddKeyPath(h, path);
  }
  current_ = std::move(path);
  readOnly_ = (access_ & KEY_SET_VALUE) == 0;
  return true;
}

// Read-only until CloseKey or the next OpenKey, whatever access_ allows.
bool Registry::OpenKeyReadOnly(std::string_view key) {
  auto path = Resolve(key);
  std::lock_guard lock(g_mutex);
  Hive& h = LoadedHive(root_);
  if (!Find(*h.tree, path)) return false;
  current_ = std::move(path);
  readOnly_ = true;
  return true;
}

void Registry::CloseKey() {
  current_.clear();
  readOnly_ = (access_ & KEY_SET_VALUE) == 0;
}

std::string Registry::CurrentPath() const { return Join(current_); }

bool Registry::KeyExists(std::string_view key) const {
  auto path = Resolve(key);
  std::lock_guard lock(g_mutex);
  Hive& h = LoadedHive(root_);
  return Find(*h.tree, path) != nullptr;
}

// Leaves the open key unchanged. An existing key gives true without any write.
bool Registry::CreateKey(std::string_view key) {
  auto path = Resolve(key);
  if ((access_ & KEY_CREATE_SUB_KEY) == 0)
    throw ERegistryException("Failed to create key " + std::string(key) + ": read-only access");
  std::lock_guard lock(g_mutex);
  Hive& h = LoadedHive(root_);
  if (Find(*h.tree, path)) return true;
  return AddKeyPath(h, path);
}

// The root cannot be deleted. The key is removed with its whole subtree, and a missing key gives
// false without a write. HiveFor is used here, not LoadedHive, because Mutate reloads the file
// anyway.
bool Registry::DeleteKey(std::string_view key) {
  auto path = Resolve(key);
  if (path.empty()) return false;
  CheckWritable(key);
  std::lock_guard lock(g_mutex);
  Hive& h = HiveFor(root_);
  return Mutate(h, [&](Key& tree) {
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    Key* parent = FindMutable(tree, parentPath);
    if (!parent) return std::pair{false, false};
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it)
      if (SameText((*it)->name, path.back())) {
        parent->children.erase(it);
        return std::pair{true, true};
      }
    return std::pair{false, false};
  });
}

// GetKeyNames takes the lock, which is why this method does not.
bool Registry::HasSubKeys() const { return !GetKeyNames().empty(); }

std::vector<std::string> Registry::GetKeyNames() const {
  std::lock_guard lock(g_mutex);
  Hive& h = LoadedHive(root_);
  std::vector<std::string> out;
  // When the open key no longer exists, for example because another process deleted it, the result
  // is empty.
  if (const Key* k = Find(*h.tree, current_))
    for (const auto& c : k->children) out.push_back(c->name);
  return out;
}

std::vector<std::string> Registry::GetValueNames() const {
  std::lock_guard lock(g_mutex);
  Hive& h = LoadedHive(root_);
  std::vector<std::string> out;
  if (const Key* k = Find(*h.tree, current_))
    for (const auto& v : k->values) out.push_back(v.first);
  return out;
}

std::optional<RegValue> Registry::ReadValue(std::string_view name) const {
  std::lock_guard lock(g_mutex);
  Hive& h = LoadedHive(root_);
  const Key* k = Find(*h.tree, current_);
  if (!k) return std::nullopt;
  const RegValue* v = k->value(name);
  if (!v) return std::nullopt;
  // A copy is returned, so it stays valid after the mutex is released and the tree is replaced.
  return *v;
}

bool Registry::ValueExists(std::string_view name) const { return ReadValue(name).has_value(); }

std::uint32_t Registry::GetDataType(std::string_view name) const {
  auto v = ReadValue(name);
  return v ? v->type : REG_NONE;
}

int Registry::GetDataSize(std::string_view name) const {
  auto v = ReadValue(name);
  // -1 for a missing value. Strings count their terminating zero.
  return v ? static_cast<int>(v->data.size()) : -1;
}

bool Registry::DeleteValue(std::string_view name) {
  CheckWritable(name);
  std::lock_guard lock(g_mutex);
  Hive& h = HiveFor(root_);
  return Mutate(h, [&](Key& tree) {
    Key* k = FindMutable(tree, current_);
    // The file is written only when a value was actually removed.
    bool done = k && k->deleteValue(name);
    return std::pair{done, done};
  });
}

std::string Registry::ReadString(std::string_view name) const {
  auto v = ReadValue(name);
  // A missing value gives "", whereas the numeric and binary reads throw. The text ends at the
  // first zero.
  if (!v) return {};
  if (v->type != REG_SZ && v->type != REG_EXPAND_SZ)
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  return v->data.substr(0, v->data.find('\0'));
}

std::int32_t Registry::ReadInteger(std::string_view name) const {
  auto v = ReadValue(name);
  if (!v) throw MissingValue(root_, current_, name);
  if (v->type != REG_DWORD || v->data.size() != 4)
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  std::uint32_t x = 0;
  for (int i = 3; i >= 0; --i) x = x * 256 + static_cast<unsigned char>(v->data[i]);
  // The four bits are reinterpreted as signed, so ffffffff reads as -1.
  return static_cast<std::int32_t>(x);
}

bool Registry::ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

std::string Registry::ReadBinaryData(std::string_view name) const {
  auto v = ReadValue(name);
  if (!v) throw MissingValue(root_, current_, name);
  if (v->type != REG_BINARY && v->type != REG_NONE)
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  return v->data;
}

std::vector<std::string> Registry::ReadMultiString(std::string_view name) const {
  auto v = ReadValue(name);
  if (!v) throw MissingValue(root_, current_, name);
  if (v->type != REG_MULTI_SZ) throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  // Splits at zeros and stops at the empty string: "a\0b\0\0" gives {"a","b"}. A missing final
  // zero is taken as the end of the data.
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < v->data.size()) {
    std::size_t z = v->data.find('\0', pos);
    if (z == std::string::npos) z = v->data.size();
    if (z == pos) break;  // the empty string that ends the list
    out.push_back(v->data.substr(pos, z - pos));
    pos = z + 1;
  }
  return out;
}

void Registry::WriteValue(std::string_view name, const RegValue& value) {
  CheckWritable(name);
  std::lock_guard lock(g_mutex);
  Hive& h = HiveFor(root_);
  Mutate(h, [&](Key& tree) {
    Key* k = FindMutable(tree, current_);
    // The throw propagates out of Mutate before anything is written, so the file stays untouched.
    if (!k)
      throw ERegistryException("Failed to set data for '" + std::string(name) + "': the key " +
                               Join(current_) + " does not exist");
    k->setValue(name, value);
    return std::pair{true, true};
  });
}

// One locked read-modify-write. If the key exists and already has the value unlessPresent, nothing
// is written and the result is false. Otherwise the path is created and every value is set in a
// single write of the file, and an empty unlessPresent always writes. The open key is unchanged.
bool Registry::WriteKeyValues(std::string_view key, const std::vector<std::pair<std::string, RegValue>>& values,
                              std::string_view unlessPresent) {
  auto path = Resolve(key);
  if ((access_ & KEY_CREATE_SUB_KEY) == 0 || (access_ & KEY_SET_VALUE) == 0)
    throw ERegistryException("Failed to set the values of key " + std::string(key) + ": read-only access");
  std::lock_guard lock(g_mutex);
  Hive& h = HiveFor(root_);
  return Mutate(h, [&](Key& tree) {
    const Key* existing = Find(tree, path);
    if (existing && !unlessPresent.empty() && existing->value(unlessPresent)) return std::pair{false, false};
    Key* k = &tree;
    for (const auto& seg : path) k = k->addChild(seg);
    for (const auto& [name, value] : values) k->setValue(name, value);
    return std::pair{true, true};
  });
}

void Registry::WriteString(std::string_view name, std::string_view text) {
  WriteValue(name, MakeStringValue(text, REG_SZ));
}
void Registry::WriteExpandString(std::string_view name, std::string_view text) {
  WriteValue(name, MakeStringValue(text, REG_EXPAND_SZ));
}
void Registry::WriteInteger(std::string_view name, std::int32_t value) {
  WriteValue(name, MakeDwordValue(static_cast<std::uint32_t>(value)));
}
void Registry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
void Registry::WriteBinaryData(std::string_view name, std::string_view bytes) {
  WriteValue(name, RegValue{REG_BINARY, std::string(bytes)});
}
void Registry::WriteMultiString(std::string_view name, const std::vector<std::string>& items) {
  WriteValue(name, MakeMultiStringValue(items));
}

// Locks "<user hive>.runs", shared or exclusive. A negative wait blocks until the lock is held,
// retrying after EINTR. Otherwise it polls without blocking every 20 ms: a wait of 50 tries at
// about 0, 20, 40 and 60 ms, while a wait of 0 tries once. held_ records the outcome.
SettingsLease::SettingsLease(Kind kind, int waitMilliseconds) {
  const std::string path = HiveFilePath(RootKey::CurrentUser) + ".runs";
  const std::string dir = ExtractFileDir(path);
  if (!dir.empty() && !ForceDirectories(dir))
    throw ERegistryException("Cannot create the settings folder '" + dir + "': " + ErrnoText(errno));
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw ERegistryException("Cannot open '" + path + "': " + ErrnoText(errno));
  const int operation = kind == Kind::Shared ? LOCK_SH : LOCK_EX;
  if (waitMilliseconds < 0) {
    while (!(held_ = ::flock(fd_, operation) == 0) && errno == EINTR) {
    }
    return;
  }
  // Polled, so the wait has a bound.
  for (int waited = 0; !(held_ = ::flock(fd_, operation | LOCK_NB) == 0) && waited < waitMilliseconds; waited += 20)
    ::usleep(20000);
}

SettingsLease::~SettingsLease() {
  if (fd_ >= 0) ::close(fd_);  // closing the file ends the lock
}

}  // namespace numbra::platform
