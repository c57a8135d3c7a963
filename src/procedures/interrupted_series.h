#pragma once
// Interrupted series analysis, procedure 5003: one series observed before and after an intervention (each input
// column is one time point). The correlograms of both phases, then for each of 49 values of the autoregressive
// parameter gamma a least-squares fit of level, slope and their changes to the series filtered with that gamma,
// with the posterior weight of each gamma.
#include <array>
#include <cstdint>
#include <exception>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The rows, texts and procedure of the run handler of 5003 (no options, no help).
const TProcedureSetup& InterruptedSeriesSetup();

inline constexpr std::size_t kGammaCount = 49;
// The columns of the design, in this order.
enum TInterruptedTerm : std::size_t { itSlope = 0, itChangeInSlope = 1, itLevel = 2, itChangeInLevel = 3 };

using TMatrix4 = std::array<std::array<Extended, 4>, 4>;
using TVector4 = std::array<Extended, 4>;

// The normal equations A beta = B by InvertWithSolution: A becomes its inverse, B the solution, Det the determinant
// of A. A singular A returns False with Det = 0 (A and B unchanged); it shows nothing.
bool SolveInterruptedSeries(TMatrix4& A, TVector4& B, Extended& Det);

// r_j, j = 1 .. (3 Len) div 4, of the series S: the correlation of its first Len - j values with its last
// Len - j values; NaN where either spread is 0 (a constant run, or a single pair).
std::vector<Extended> LaggedCorrelations(const a1d& S);

// The fit of one gamma.
struct TGammaFit {
  Extended Gamma = 0;
  Extended S2 = 0;  // residual variance
  Extended Det = 0;
  TVector4 Beta{}, SE{}, T{};
  Extended LogPost = 0;    // unnormalised, base 10
  Extended Posterior = 0;  // normalised over the grid
};

// How the fits of the gamma grid ended: all made, or stopped by a singular system or by a series the model fits
// exactly (a residual variance of 0 leaves no t and no posterior).
enum class TSeriesFitEnd { Fitted, Singular, ExactFit };

// The 49 fits of the series Y whose first NPre positions are the pre-treatment phase, with their posterior. The
// sums are taken of the series centred on its mean, so a common offset changes the level alone. An empty list
// when End is not Fitted; shows nothing. Raises EMathError on a floating fault (no degrees of freedom left for S2).
std::vector<TGammaFit> FitInterruptedSeries(const a1d& Y, std::size_t NPre, TSeriesFitEnd& End);

// Everything the report of 5003 shows. Y: the mean of each time point's values, its first NPre the pre-treatment
// phase; the correlograms of the pre- and post-treatment values and of their differences; the fits (empty when
// FitEnd says why they stopped), or the fault that ended them (FitFault, raised again once the correlograms are
// written). The writer shows the message of a stopped fit.
struct TInterruptedSeries {
  a1d Y;
  std::size_t NPre = 0;
  std::array<std::vector<Extended>, 4> Correlograms;
  std::vector<TGammaFit> Fits;
  TSeriesFitEnd FitEnd = TSeriesFitEnd::Fitted;
  std::exception_ptr FitFault;
};
// The time points of the columns of both phases (each column with at least one value) and their figures.
TInterruptedSeries ComputeInterruptedSeries(const a2d& Pre, const a2d& Post);

// 5003 on its run context: the columns of input rows 0 and 1 (at least two each, every one with a value, five in
// all), the figures and the report.
void DoInterruptedSerAnalysis(const TRunContext& Context);

}  // namespace numbra
