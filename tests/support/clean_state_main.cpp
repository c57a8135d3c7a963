// The main of every test program: GoogleTest with the listener of clean_state.h.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <clocale>
#include <fstream>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

#include "support/clean_state.h"

extern char** environ;

namespace numbra::test {
namespace {

struct Probe {
  std::string name;
  std::function<std::string()> snapshot;
};

std::vector<Probe>& Probes() {
  static std::vector<Probe> probes;
  return probes;
}

// The flags a later computation would take for its own fault: underflow and inexact results raise nothing here.
constexpr int kWatchedFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

std::string FlagNames(int raised) {
  std::string names;
  if (raised & FE_INVALID) names += " invalid";
  if (raised & FE_DIVBYZERO) names += " division-by-zero";
  if (raised & FE_OVERFLOW) names += " overflow";
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a snapshot that went and came, or both snapshots when they are one line each.
std::string Difference(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  if (a.size() <= 1 && b.size() <= 1) return "before: " + before.substr(0, 400) + "\nafter:  " + after.substr(0, 400);
  std::string text;
  for (const std::string& line : a)
    if (std::find(b.begin(), b.end(), line) == b.end()) text += "  gone: " + line.substr(0, 200) + "\n";
  for (const std::string& line : b)
    if (std::find(a.begin(), a.end(), line) == a.end()) text += "  came: " + line.substr(0, 200) + "\n";
  return text.empty() ? "the same lines in another order" : text;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(no file)";
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The settings hives as the environment finds them: a test must leave the user's own hive as it was.
std::string HiveTexts() {
  const char* dir = std::getenv("NUMBRA_REGISTRY_DIR");
  if (dir && *dir)
    return FileText(std::string(dir) + "/user.reg") + "\n--\n" + FileText(std::string(dir) + "/machine.reg");
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
    return FileText(std::string(xdg) + "/numbra/user.reg");
  if (const char* home = std::getenv("HOME"); home && *home)
    return FileText(std::string(home) + "/.config/numbra/user.reg");
  return {};
}

std::string Environment() {
  std::string text;
  for (char** e = environ; e && *e; ++e) text += std::string(*e) + "\n";
  return text;
}

std::string WorkingFolder() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "(unknown)";
}

void RegisterProcessProbes() {
  RegisterStateProbe("the C locale", [] { return std::string(std::setlocale(LC_ALL, nullptr)); });
  RegisterStateProbe("the C++ global locale", [] { return std::locale().name(); });
  RegisterStateProbe("the floating-point rounding mode", [] { return std::to_string(std::fegetround()); });
  RegisterStateProbe("the environment", Environment);
  RegisterStateProbe("the working folder", WorkingFolder);
  RegisterStateProbe("the settings hives", HiveTexts);
}

class CleanStateListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    std::feclearexcept(FE_ALL_EXCEPT);
    before_.clear();
    for (const Probe& p : Probes()) before_.push_back(p.snapshot());
  }
  // Runs before the result is printed (the end events reach the listeners in reverse order), so a failure added
  // here belongs to the test that just ran and is shown with its name.
  void OnTestEnd(const testing::TestInfo& info) override {
    const int raised = std::fetestexcept(kWatchedFlags);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised != 0)
      ADD_FAILURE() << info.test_suite_name() << "." << info.name()
                    << " leaves floating-point flags raised:" << FlagNames(raised);
    for (std::size_t i = 0; i < Probes().size() && i < before_.size(); ++i) {
      const std::string after = Probes()[i].snapshot();
      if (after != before_[i])
        ADD_FAILURE() << info.test_suite_name() << "." << info.name() << " changes " << Probes()[i].name << "\n"
                      << Difference(before_[i], after);
    }
  }

  std::vector<std::string> before_;
};

}  // namespace

void RegisterStateProbe(std::string name, std::function<std::string()> snapshot) {
  Probes().push_back({std::move(name), std::move(snapshot)});
}

}  // namespace numbra::test

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  numbra::test::RegisterProcessProbes();
  testing::UnitTest::GetInstance()->listeners().Append(new numbra::test::CleanStateListener);
  return RUN_ALL_TESTS();
}
