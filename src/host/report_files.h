#pragma once
// Keeps the report workbooks off the run's inputs: a report saved over a workbook the run opened would destroy it.
#include <optional>
#include <string>
#include <vector>

namespace numbra::host {

// The first input (in the order given) that `out` or a later report file of it (ReportFileName(out, n), n >= 2)
// names, as the same file: compared by device and inode after links are followed, so another path or a link to
// an input is caught too. Files that do not exist yet cannot be inputs. nullopt when the reports are clear.
struct ReportClash {
  std::string report;
  std::string input;
};
std::optional<ReportClash> FindReportClash(const std::string& out, const std::vector<std::string>& inputs);

// What keeps the reports of `out` from being saved in their folder, found before the analysis runs: a folder that
// does not exist, is no folder, cannot be written or is full; each names the folder. "" when it can take them.
std::string ReportFolderProblem(const std::string& out);

}  // namespace numbra::host
