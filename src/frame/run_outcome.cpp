#include "frame/run_outcome.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "frame/globals.h"
#include "numeric/float_faults.h"

namespace numbra {
namespace {

std::optional<std::string> RunError;
TLeftOutRows LeftOut;

// The list of the innermost open TAfterReportScope; null outside a run.
std::vector<std::function<void()>>* AfterReport = nullptr;

bool IsOutOfMemory(const std::exception* E) { return dynamic_cast<const std::bad_alloc*>(E) != nullptr; }

// Whether E is a floating fault as the hardware names it (an overflow, an invalid operation, a division by zero).
bool IsRawFloatFault(const std::exception* E) {
  if (dynamic_cast<const EMathError*>(E) == nullptr) return false;
  for (const char* raw : {kOverflowMessage, kInvalidOpMessage, kZeroDivideMessage})
    if (std::strcmp(E->what(), raw) == 0) return true;
  return false;
}

// A magnitude as a user writes it: 1.7e308, 2.5e200.
std::string Magnitude(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", x);
  std::string shown = text;
  const std::size_t e = shown.find('e');
  if (e == std::string::npos) return shown;
  std::size_t digits = e + 1;
  if (digits < shown.size() && shown[digits] == '+') shown.erase(digits, 1);
  if (digits < shown.size() && shown[digits] == '-') ++digits;
  while (digits + 1 < shown.size() && shown[digits] == '0') shown.erase(digits, 1);
  return shown;
}

}  // namespace

std::string TooLargeInputsText(const std::vector<recSelSource>& Rows) {
  // A value past the square root of the largest double has no square: sums of squares, variances, products and
  // the like leave the range of a double, whatever the procedure.
  static const double kSquarable = std::sqrt(std::numeric_limits<double>::max());
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    double largest = 0;
    for (const a1d& column : Rows[i].Numbers)
      for (double x : column)
        if (std::isfinite(x)) largest = std::max(largest, std::fabs(x));
    if (largest > kSquarable)
      return "the values of input row " + std::to_string(i + 1) + " are too large to compute with: up to " +
             Magnitude(largest);
  }
  return {};
}

void BeginRunOutcome() {
  RunError.reset();
  LeftOut = {};
}

std::string RunErrorText(const std::exception* E) {
  if (E == nullptr) return {};
  if (IsOutOfMemory(E)) return "not enough memory for the analysis";
  if (IsRawFloatFault(E))
    if (std::string text = TooLargeInputsText(SelSources); !text.empty()) return text;
  return E->what();
}

void NoteRunError(const std::exception* E) {
  if (!RunError) RunError = RunErrorText(E);
}

const std::optional<std::string>& LastRunError() { return RunError; }

void NoteLeftOutRows(const TLeftOutRows& Rows) {
  if (Rows.LeftOut == 0) return;
  if (Rows.Total > LeftOut.Total || (Rows.Total == LeftOut.Total && Rows.LeftOut > LeftOut.LeftOut)) LeftOut = Rows;
}

const TLeftOutRows& LastLeftOutRows() { return LeftOut; }

void ShowAfterReport(std::function<void()> Show) {
  if (AfterReport)
    AfterReport->push_back(std::move(Show));
  else
    Show();
}

TAfterReportScope::TAfterReportScope() : Outer(AfterReport) { AfterReport = &Kept; }

TAfterReportScope::~TAfterReportScope() {
  if (Open) AfterReport = Outer;
}

void TAfterReportScope::ShowKept() {
  if (Open) AfterReport = Outer;
  Open = false;
  for (const auto& show : Kept) show();
}

}  // namespace numbra
