#pragma once
// Start-up and shut-down of the library and the process-wide objects they create: the settings registry, the
// message catalogue, the output settings, the output buffer, the spreadsheet connection and the events object.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "frame/out_buf_sheet.h"
#include "platform/registry.h"

namespace numbra {

class TExcelApplication;

// The product's settings key, relative to the root of either hive.
inline constexpr const char* ProductKey = "Software\\Quillmarsh\\Numbra\\2007\\";

// Open on ProductKey of the current user from start-up to shut-down.
extern std::unique_ptr<platform::Registry> SettingsRegistry;
extern std::uint32_t SpreadsheetLCID;  // the system default locale identifier, passed to every automation call
extern TExcelApplication* SpreadsheetApp;
// The one output buffer; a run takes it through OutBufIntf as its context's sink.
extern TOutBufSheet* OutBufSheet;
extern IOutBufSheetRef OutBufIntf;
// The process's random generator, seeded from the clock at start-up.
extern std::mt19937 RandomGenerator;

// The built-in text of the start-up failure box, used when the catalogue has no "ERROR_LOADING".
extern const char* const kErrorLoadingPattern;

enum class TLibraryState { Loaded, Ready, Inert, Freed };
TLibraryState LibraryState();
// True between a successful start-up and shut-down: the exports that run work check it.
bool LibraryReady();

// Start-up. A failure shows the "ERROR_LOADING" box and leaves the library inert; nothing is raised.
void LibraryInit();
// Shut-down: releases what start-up created; the run log is written even when a release step fails.
void LibraryFree();

// Tests only: after LibraryFree, returns the library to the loaded state with the settings' initial values, so
// another start-up can run in the same process.
void ResetLibraryForTesting();

// Called before each release step of shut-down with its number (1..5); tests make it raise to see that the run
// log is still written.
extern std::function<void(int step)> ReleaseStepProbe;

}  // namespace numbra
