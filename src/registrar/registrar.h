#pragma once
// numbra_reg: prepares the current user for the add-in (copies the product's machine-wide settings and puts the
// add-in file on the start-up list of every spreadsheet version 9.0 to 12.0 the user has), or undoes that.
#include <string>
#include <vector>

namespace numbra::registrar {

constexpr const char* kProductKey = "\\Software\\Quillmarsh\\Numbra\\2007";
constexpr const char* kAddInFileName = "numbra.xla";
// Value of the machine-wide product key that holds the support address shown in the error messages.
constexpr const char* kSupportAddressValue = "SupportAddress";
constexpr const char* kDefaultSupportAddress = "support@quillmarsh.example";

// The start-up value names of the spreadsheet: "OPEN" for 0, then "OPEN1", "OPEN2", ...
std::string OpenValueName(int index);

// The add-in file in the folder `applicationPath`; a separator is added when the folder does not end in one.
std::string AddInPathFor(const std::string& applicationPath);

// Runs the program on its arguments (without the program name) and returns its exit status: 0 when the work is
// done, 1 after an error message (which has been shown in a message box), 2 when a hive file is damaged (nothing
// is written then).
int RunRegistrar(const std::vector<std::string>& args);

}  // namespace numbra::registrar
