#include "host/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/spreadsheet.h"

namespace numbra::host {
namespace {

// What the handler needs, made ready outside it: it may only unlink, write and exit.
constexpr std::size_t kPathMax = 4096;
char g_temporary[kPathMax];  // the temporary file of the report being saved, "" when none
char g_parts[kPathMax + 32];  // the package it is rewritten to while a chart part is replaced
char g_line[kPathMax + 64];  // "; the report NAME was not saved" or "; no report was saved"
volatile sig_atomic_t g_lineLength = 0;
struct sigaction g_previousInt, g_previousTerm;

void WriteAll(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void OnInterrupt(int signal) {
  if (g_temporary[0] != '\0') ::unlink(g_temporary);
  if (g_parts[0] != '\0') ::unlink(g_parts);
  const char* name = signal == SIGINT ? "numbra: interrupted (SIGINT)" : "numbra: interrupted (SIGTERM)";
  WriteAll(name, std::strlen(name));
  WriteAll(g_line, static_cast<std::size_t>(g_lineLength));
  ::_exit(128 + signal);
}

void SetLine(const std::string& line) {
  g_lineLength = 0;
  const std::size_t n = std::min(line.size(), sizeof g_line);
  std::memcpy(g_line, line.data(), n);
  g_lineLength = static_cast<sig_atomic_t>(n);
}

}  // namespace

InterruptGuard::InterruptGuard() {
  SetReportBeingSaved({});
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  ::sigaction(SIGINT, &action, &g_previousInt);
  ::sigaction(SIGTERM, &action, &g_previousTerm);
}

InterruptGuard::~InterruptGuard() {
  ::sigaction(SIGINT, &g_previousInt, nullptr);
  ::sigaction(SIGTERM, &g_previousTerm, nullptr);
}

void SetReportBeingSaved(const std::string& file) {
  // Both signals wait while the handler's texts change, so it never reads half of them.
  sigset_t both, previous;
  sigemptyset(&both);
  sigaddset(&both, SIGINT);
  sigaddset(&both, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &both, &previous);
  const std::string temporary = file.empty() ? std::string() : platform::TemporarySaveFile(file);
  const std::size_t n = temporary.size() < kPathMax ? temporary.size() : 0;
  std::memcpy(g_temporary, temporary.data(), n);
  g_temporary[n] = '\0';
  const std::string parts = n == 0 ? std::string() : temporary + ".parts" + std::to_string(::getpid());
  std::memcpy(g_parts, parts.data(), parts.size());
  g_parts[parts.size()] = '\0';
  SetLine(file.empty() ? std::string(": no report was being saved\n")
                       : ": the report '" + file + "' was not saved; a file of that name is as it was\n");
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace numbra::host
