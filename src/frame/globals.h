#pragma once
// The exchange globals (one per process): the rows and options through which run handlers, the dialogs and the
// readers pass a run's inputs and choices, the chosen level, the output settings and the program's folder and
// version texts. The records themselves are frame/shared_types.h. Only the frame, the dialogs and the host include
// this header: a procedure takes everything from its run context.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/shared_types.h"

// The procedures and the numerics are built with NUMBRA_NO_EXCHANGE_GLOBALS: they take a run's inputs from its
// run context, so reaching this header from one of them is a build error.
#ifdef NUMBRA_NO_EXCHANGE_GLOBALS
#error "the exchange globals are the frame's and the dialogs': take the run's inputs from its run context"
#endif

namespace numbra {

// Exchange globals (one per process; see the dialog, the readers and the run handlers).
extern std::vector<recSelSource> SelSources;
extern std::vector<TAdvOptValue> AdvOptValues;
extern std::int32_t AdvOptValueWidth;              // 80
extern std::function<void()> SelSourceCallback;    // run by the data-source dialog when it closes
extern std::function<void(int)> RangeModeNotify;   // 1 when the range-selection form opens, 0 when it closes
extern std::int32_t SelSourceResult;               // 0 closed/running, 1 OK, 2 Cancel
extern bool LabelsInFirstRow;
extern bool ReadLabels;
extern bool IgnoreNonNumeric;
extern bool IgnoreNonNumericOpt;

// The chosen significance level: an index into ReliabilityLevels (numeric/reliability.h; 1 = 5 %). Start-up and
// the options dialog set it; RunContextFromDialog hands it to a run. Start-up clamps it to 0..4.
extern std::int32_t ReliabilityLevel;
// The chosen level as a fraction (0.05 by default); an index outside 0..4 is taken as the nearest bound.
double GlobalSignificanceLevel();

// Output settings (the values before start-up reads the registry).
extern std::int32_t Precision;  // 4; decimal places of report numbers, 2..15
extern bool HideTrailingZeros;
extern bool ShowProbsAsPercent;
extern bool OutputOpts_ScientificNotation;

extern std::string ProgramFolder;       // product folder, with a trailing "/"
extern std::string BuildText;           // build number of the version block
extern std::string ProgramSiteAddress;  // catalogue text of "url_site_program"
extern std::uintptr_t ModuleHandle;     // the library's module handle (a fixed number on this platform)

}  // namespace numbra
