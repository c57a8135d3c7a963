// Procedure 5003 from input rows to the flushed report: the correlograms against R's cor of the lagged pairs,
// each gamma's fit against lm on the filtered series and design, and the posterior's normalisation, on the Nile's
// flow before and after the Aswan dam; the mean of replicate values per time point; the solver; the skeleton's
// paths; the compute step also alone. Expected values: tests/reference/interrupted_series.R.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "procedures/interrupted_series.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"
#include "test_compare.h"

namespace numbra::test {
namespace {

constexpr int kPre = 28;

struct TGammaRow {
  int K;  // 1-based row of the gamma table
  double Gamma, S2, Slope, ChSlope, Level, ChLevel, SESlope, SEChSlope, SELevel, SEChLevel, TSlope, TChSlope,
      TLevel, TChLevel, LogPost, Posterior;
};

const TGammaRow kNileRows[] = {
    {1, 0.01, 16621.06072170738116256, 115.99195100446169704, -47.23752179250251260, 966.20281094963002033,
     -241.88896165190550391, 301.29544578027520174, 310.39843394983205371, 342.81719443115753165,
     278.16100438008032825, 0.38497744532471556, -0.15218350553964860, 2.81841992363558935, -0.86960054731966474,
     -203.92028660891111258, 45.13575230888044842},
    {13, 0.49, 2.0663063516837818e+04, -1.1480974373957693e-01, -1.4882161156291227e+00, 1.1162844264899484e+03,
     -3.0744310380355512e+02, 2.8796357927595736e+01, 3.3601333745216806e+01, 1.3106993750957653e+02,
     1.2638124429302181e+02, -3.9869536289363185e-03, -4.4290388200467552e-02, 8.5167083138983557e+00,
     -2.4326640042467971e+00, -2.0887760907215235e+02, 4.9796455269484154e-04},
    {25, 0.97, 2.7118661072427571e+04, -8.7857859720177045e-01, 3.4410620245931461e-01, 1.1219342642113606e+03,
     -3.2151562637653905e+02, 3.1728554289475891e+01, 3.7269118318866930e+01, 1.6781615993473983e+02,
     1.6583070137711684e+02, -2.7690470520214908e-02, 9.2330116187673804e-03, 6.6854959894664328e+00,
     -1.9388184679107034e+00, -2.1443789940616472e+02, 1.3705924228702553e-09},
    {49, 1.93, 3.2969195067730889e+05, 1.1500175522721360e+01, -7.0612170029316257e+00, 6.0158721524546070e+02,
     -9.9231721903703954e+02, 1.0856537835765589e+02, 1.2793662244480399e+02, 2.1299099361237072e+02,
     2.1294199586785152e+02, 1.0592857222709971e-01, -5.5193085982694783e-02, 2.8244725518315059e+00,
     -4.6600353067642706e+00, -2.6738670765360354e+02, 0},
};

a1d Nile() { return ReadCsv("nile.csv").Numbers(0); }

// The procedure runs on a run context (it has no options); no global is set.
class InterruptedSeriesTest : public ContextProcedureTest {
 protected:
  // One column per time point, Values[t] holding the values of point t.
  void Arrange(const a2d& Pre, const a2d& Post) {
    Rows.clear();
    AddNumericRow(Pre);
    AddNumericRow(Post);
  }
  static a2d Columns(const a1d& Y, std::size_t From, std::size_t To) {
    a2d c;
    for (std::size_t i = From; i < To; ++i) c.push_back({Y[i]});
    return c;
  }
  // The rows of the report where each block's lag table starts (the row after its "Lag" header).
  static std::vector<int> LagRows(const TReport& R) {
    std::vector<int> rows;
    for (const auto& [pos, value] : R.Cells)
      if (pos.second == 0 && value.IsText() && value.AsText() == "Lag") rows.push_back(pos.first + 1);
    return rows;
  }
};

TEST_F(InterruptedSeriesTest, NileAgainstR) {
  const a1d y = Nile();
  ASSERT_EQ(y.size(), 100u);
  Arrange(Columns(y, 0, kPre), Columns(y, kPre, y.size()));
  DoInterruptedSerAnalysis(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Text(0, 0), "Interrupted Series Analysis");

  // Correlograms: the pre-treatment values (21 lags) and the post-treatment differences (53 lags).
  const std::vector<int> lags = LagRows(r);
  ASSERT_EQ(lags.size(), 4u);
  const std::pair<int, double> preRaw[] = {{1, 0.119895869934737193}, {5, -0.029792605995994502},
                                           {21, 0.188145868499211555}};
  for (const auto& [j, rj] : preRaw) EXPECT_NEAR(r.Number(lags[0] + j - 1, 1), rj, 1e-12) << j;
  EXPECT_FALSE(r.Has(lags[0] + 21, 0));
  const std::pair<int, double> postDiff[] = {{1, -0.405644867906680029}, {10, -0.040438252132694606},
                                             {53, 0.495832811875028645}};
  for (const auto& [j, rj] : postDiff) EXPECT_NEAR(r.Number(lags[3] + j - 1, 1), rj, 1e-12) << j;
  ASSERT_GE(r.Charts.size(), 4u);
  EXPECT_EQ(r.Charts[0].Series[0].Y.size(), 100u);
  EXPECT_EQ(r.Charts[0].Series[0].Y[0], 0);
  EXPECT_NEAR(r.Charts[0].Series[0].Y[1], 0.119895869934737193, 1e-12);
  EXPECT_EQ(r.Charts[0].Series[0].Y[22], 0);

  // The gamma table: 49 rows under its header.
  const int header = lags[3] + 53 + 21 + 2;  // the lags, the chart, an empty row
  EXPECT_EQ(r.Text(header, 1), "Gamma");
  EXPECT_EQ(r.Text(header, 11), "Posterior");
  for (const TGammaRow& g : kNileRows) {
    SCOPED_TRACE(g.K);
    const int row = header + g.K;
    EXPECT_EQ(r.Number(row, 0), g.K);
    EXPECT_NEAR(r.Number(row, 1), g.Gamma, 1e-12);
    ExpectNearScaled(r.Number(row, 2), g.S2, 1e-9, "S2");
    ExpectNearScaled(r.Number(row, 3), g.Level, 1e-9, "level");
    ExpectNearScaled(r.Number(row, 4), g.TLevel, 1e-9, "t level");
    ExpectNearScaled(r.Number(row, 5), g.ChLevel, 1e-9, "change in level");
    ExpectNearScaled(r.Number(row, 6), g.TChLevel, 1e-9, "t change in level");
    ExpectNearScaled(r.Number(row, 7), g.Slope, 1e-9, "slope");
    ExpectNearScaled(r.Number(row, 8), g.TSlope, 1e-9, "t slope");
    ExpectNearScaled(r.Number(row, 9), g.ChSlope, 1e-9, "change in slope");
    ExpectNearScaled(r.Number(row, 10), g.TChSlope, 1e-9, "t change in slope");
    EXPECT_NEAR(r.Number(row, 11), g.Posterior, 1e-6 * std::max(1e-6, g.Posterior));
  }
  // The posterior's trapezoid area with the grid's step 0.04 is 1.
  double area = 0;
  for (int k = 2; k <= 49; ++k) area += 0.02 * (r.Number(header + k - 1, 11) + r.Number(header + k, 11));
  EXPECT_NEAR(area, 1, 1e-12);
  EXPECT_FALSE(r.Has(header + 50, 0));

  // 100 points: the limits of the change in level follow the chart.
  const int limits = header + 49 + 1 + 30 + 2;
  EXPECT_EQ(r.Text(limits, 3), "Delta");
  const TGammaRow& first = kNileRows[0];
  ExpectNearScaled(r.Number(limits + 1, 3), first.ChLevel, 1e-9, "delta");
  ExpectNearScaled(r.Number(limits + 1, 1), first.ChLevel - 2.58 * first.SEChLevel, 1e-9, "LCL 99");
  ExpectNearScaled(r.Number(limits + 1, 4), first.ChLevel + 1.96 * first.SEChLevel, 1e-9, "UCL 95");
  EXPECT_TRUE(r.Has(limits + 49, 5));
  ASSERT_EQ(r.Charts.size(), 5u);
  EXPECT_EQ(r.Charts[4].Series.size(), 3u);
  EXPECT_EQ(r.Charts[4].Series[0].Name, "Level");
  EXPECT_EQ(r.Charts[4].Series[2].Name, "Posterior");
  // The gamma chart's points sit at their gammas, 0.01 to 1.93.
  for (const TGammaRow& g : kNileRows) {
    EXPECT_NEAR(r.Charts[4].Series[0].X[static_cast<std::size_t>(g.K - 1)], g.Gamma, 1e-12) << g.K;
    EXPECT_NEAR(r.Charts[4].Series[2].Y[static_cast<std::size_t>(g.K - 1)], g.Posterior,
                1e-6 * std::max(1e-6, g.Posterior));
  }
}

// The compute step alone on the Nile: the time points, the correlograms and each gamma's fit against lm.
TEST(InterruptedSeriesCompute, NileFitsMatchR) {
  const a1d y = Nile();
  a2d pre, post;
  for (std::size_t i = 0; i < y.size(); ++i) (i < kPre ? pre : post).push_back({y[i]});
  const TInterruptedSeries s = ComputeInterruptedSeries(pre, post);
  EXPECT_FALSE(s.FitFault);
  EXPECT_EQ(s.Y, y);
  EXPECT_EQ(s.NPre, static_cast<std::size_t>(kPre));
  ASSERT_EQ(s.Correlograms[0].size(), 21u);
  EXPECT_NEAR(static_cast<double>(s.Correlograms[0][0]), 0.119895869934737193, 1e-12);
  ASSERT_EQ(s.Correlograms[3].size(), 53u);
  EXPECT_NEAR(static_cast<double>(s.Correlograms[3][52]), 0.495832811875028645, 1e-12);
  ASSERT_EQ(s.Fits.size(), kGammaCount);
  for (const TGammaRow& g : kNileRows) {
    SCOPED_TRACE(g.K);
    const TGammaFit& f = s.Fits[static_cast<std::size_t>(g.K - 1)];
    EXPECT_NEAR(static_cast<double>(f.Gamma), g.Gamma, 1e-12);
    ExpectRelative(static_cast<double>(f.S2), g.S2, 1e-9, "S2");
    ExpectRelative(static_cast<double>(f.Beta[itChangeInLevel]), g.ChLevel, 1e-9, "change in level");
    ExpectRelative(static_cast<double>(f.SE[itChangeInLevel]), g.SEChLevel, 1e-9, "SE change in level");
    ExpectRelative(static_cast<double>(f.T[itChangeInSlope]), g.TChSlope, 1e-9, "t change in slope");
    ExpectRelative(static_cast<double>(f.LogPost), g.LogPost, 1e-9, "log posterior");
    EXPECT_NEAR(static_cast<double>(f.Posterior), g.Posterior, 1e-6 * std::max(1e-6, g.Posterior));
  }
}

// Time points the model fits exactly leave no residual variance: the fits end, marked as an exact fit for the
// writer's message in the user's terms (after the correlograms), never with a raw floating fault.
TEST(InterruptedSeriesCompute, AnExactFitEndsWithItsOwnMessage) {
  const std::pair<const char*, a1d> cases[] = {
      {"constant", {5, 5, 5, 5, 5, 5, 5, 5}},
      {"straight lines before and after", {1, 2, 3, 4, 10, 12, 14, 16}},
  };
  for (const auto& [name, y] : cases) {
    SCOPED_TRACE(name);
    a2d pre, post;
    for (std::size_t i = 0; i < y.size(); ++i) (i < 4 ? pre : post).push_back({y[i]});
    const TInterruptedSeries s = ComputeInterruptedSeries(pre, post);
    EXPECT_FALSE(s.FitFault);
    EXPECT_EQ(s.FitEnd, TSeriesFitEnd::ExactFit);
    EXPECT_TRUE(s.Fits.empty());
    EXPECT_EQ(s.Correlograms[0].size(), 3u);
  }
}

// An autocorrelation is undefined (NaN, not 1) where one of the two runs it compares has no spread: a constant
// phase, or a lag of a single pair; elsewhere it is R's cor of the lagged values.
TEST_F(InterruptedSeriesTest, UndefinedAutocorrelationsAreNaN) {
  struct Case {
    const char* Name;
    a1d S;
    std::vector<double> R;  // NaN: undefined
  };
  const double nan = kNaN;
  const Case cases[] = {
      {"constant", {0.1, 0.1, 0.1, 0.1}, {nan, nan, nan}},
      // cor(c(1, 2, 4), c(2, 4, 3)) and cor(c(1, 2), c(4, 3)); the last lag is a single pair.
      {"one pair at the last lag", {1, 2, 4, 3}, {0.32732683535398854, -1, nan}},
      // The first run of lag 1 (5, 5, 5) is constant, the second (5, 5, 7) is not.
      {"constant first run", {5, 5, 5, 7}, {nan, nan, nan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<Extended> r = LaggedCorrelations(c.S);
    ASSERT_EQ(r.size(), c.R.size());
    for (std::size_t j = 0; j < r.size(); ++j) {
      if (std::isnan(c.R[j]))
        EXPECT_TRUE(std::isnan(static_cast<double>(r[j]))) << j;
      else
        EXPECT_NEAR(static_cast<double>(r[j]), c.R[j], 1e-15) << j;
    }
  }
}

// The gamma chart is titled and its axes named by what it plots: the changes in level and slope and the
// posterior, over gamma.
TEST_F(InterruptedSeriesTest, GammaChartNamesWhatItPlots) {
  const a1d y = Nile();
  Arrange(Columns(y, 0, kPre), Columns(y, kPre, 40));
  DoInterruptedSerAnalysis(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ASSERT_EQ(Reports[0].Charts.size(), 5u);
  const TBufChartRec& chart = Reports[0].Charts[4];
  EXPECT_EQ(chart.Title, "Change in Level, Change in Slope and Posterior by Gamma");
  EXPECT_EQ(chart.CategoryAxis.Title, "Gamma");
  EXPECT_EQ(chart.ValueAxis.Title, "Change in Level and Slope; Posterior");
}

// A blank cell leaves its time point the mean of the values present: two replicates of LakeHuron per point, one
// blank, against lm on the column means (the change in level at gamma 0.01 and its t).
TEST_F(InterruptedSeriesTest, BlankCellKeepsEachPointsOwnMean) {
  const a1d lh = ReadCsv("lakehuron.csv").Numbers(0);
  ASSERT_EQ(lh.size(), 98u);
  a2d pre, post;
  for (std::size_t t = 0; t < 49; ++t) (t < 20 ? pre : post).push_back({lh[t], t == 2 ? kNaN : lh[49 + t]});
  Arrange(pre, post);
  DoInterruptedSerAnalysis(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  const int header = RowOf(r, 1, "Gamma");
  ASSERT_GE(header, 0);
  EXPECT_NEAR(r.Number(header + 1, 1), 0.01, 1e-12);
  ExpectNearScaled(r.Number(header + 1, 5), -3.7231461110618285, 1e-9, "change in level");
  ExpectNearScaled(r.Number(header + 1, 6), -1.3596944583931219, 1e-9, "t change in level");
}

// Rows are replicates of each time point, not times: a blank cell between two values of a column, or a blank row
// across both phases, leaves every point the mean of its values present, and the report that of the column
// without it. (A point that would be lost, a column without a value, is refused by name above.)
TEST_F(InterruptedSeriesTest, BlankReplicateRowsChangeNothing) {
  const a1d y = Nile();
  auto replicates = [&](std::size_t From, std::size_t To, std::size_t BlankAt, bool AllColumns) {
    a2d c;
    for (std::size_t i = From; i < To; ++i) {
      a1d column{y[i] - 10, y[i] + 30, y[i] - 20};
      if (AllColumns || i == From + 1) column.insert(column.begin() + static_cast<std::ptrdiff_t>(BlankAt), kNaN);
      c.push_back(column);
    }
    return c;
  };
  Arrange(replicates(0, 12, 3, false), replicates(12, 31, 3, false));
  DoInterruptedSerAnalysis(Context());
  const struct {
    const char* Title;
    std::size_t BlankAt;
    bool AllColumns;
  } cases[] = {{"a blank cell inside a column", 1, false}, {"a blank row", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Arrange(replicates(0, 12, c.BlankAt, c.AllColumns), replicates(12, 31, c.BlankAt, c.AllColumns));
    DoInterruptedSerAnalysis(Context());
  }
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 3u);
  EXPECT_FALSE(Reports[0].Cells.empty());
  EXPECT_EQ(Reports[1].Cells, Reports[0].Cells);
  EXPECT_EQ(Reports[2].Cells, Reports[0].Cells);
  // The replicates -10, +30 and -20 about each flow: each point is the flow itself.
  Arrange(Columns(y, 0, 12), Columns(y, 12, 31));
  DoInterruptedSerAnalysis(Context());
  ASSERT_EQ(Reports.size(), 4u);
  EXPECT_EQ(Reports[3].Cells, Reports[0].Cells);
}

// A time point without any value is refused by name; ranges without a number show the read-error box.
TEST_F(InterruptedSeriesTest, EmptyPointsAndRangesAreRefused) {
  const std::string readErr = "Cannot do the analysis. Check the variables and options for analysis.";
  struct Case {
    const char* Title;
    a2d Pre, Post;
    a1s PostNames;
    std::string Box;
  };
  const Case cases[] = {
      {"empty column", {{1, 2}, {3, 4}, {5, 6}}, {{7, 8}, {kNaN, kNaN}, {9, 10}}, {"p1", "p2", "p3"},
       "Cannot do the analysis: the time point \"p2\" has no value."},
      {"empty column, no labels", {{1, 2}, {3, 4}, {5, 6}}, {{7, 8}, {kNaN, kNaN}, {9, 10}}, {},
       "Cannot do the analysis: the time point \"Var5\" has no value."},
      {"all text", {{kNaN}, {kNaN}, {kNaN}}, {{7}, {8}, {9}}, {}, readErr},
      {"all text after", {{1}, {2}, {3}}, {{kNaN}, {kNaN}, {kNaN}}, {}, readErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reports.clear();
    Boxes.clear();
    Arrange(c.Pre, c.Post);
    Rows[1].Names = c.PostNames;
    DoInterruptedSerAnalysis(Context());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.boxes()[0].text, c.Box);
    EXPECT_EQ(Reports.size(), 0u);
  }
}

// A time point with several values counts with their mean; 29 points end the report after the gamma chart.
TEST_F(InterruptedSeriesTest, ReplicatesCountWithTheirMean) {
  const a1d y = Nile();
  auto doubled = [&](std::size_t From, std::size_t To) {
    a2d c;
    for (std::size_t i = From; i < To; ++i) c.push_back({y[i] - 10, y[i] + 10});
    return c;
  };
  Arrange(doubled(0, 12), doubled(12, 29));
  DoInterruptedSerAnalysis(Context());
  Arrange(Columns(y, 0, 12), Columns(y, 12, 29));
  DoInterruptedSerAnalysis(Context());
  ASSERT_EQ(Reports.size(), 2u);
  EXPECT_EQ(Reports[0].Cells, Reports[1].Cells);
  EXPECT_EQ(Reports[0].Charts.size(), 5u);  // no limits table below 30 points
}

TEST_F(InterruptedSeriesTest, SolverInvertsAndFindsSingularSystems) {
  TMatrix4 a = {{{4, 1, 0, 2}, {1, 3, 1, 0}, {0, 1, 5, 1}, {2, 0, 1, 6}}};
  const TMatrix4 original = a;
  TVector4 b = {1, 2, 3, 4};
  Extended det = 0;
  ASSERT_TRUE(SolveInterruptedSeries(a, b, det));
  EXPECT_NEAR(static_cast<double>(det), 235, 1e-12);  // det(A) in R
  for (std::size_t i = 0; i < 4; ++i) {
    Extended back = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      Extended product = 0;
      for (std::size_t k = 0; k < 4; ++k) product += original[i][k] * a[k][j];
      EXPECT_NEAR(static_cast<double>(product), i == j ? 1 : 0, 1e-15);
      back += original[i][j] * b[j];
    }
    EXPECT_NEAR(static_cast<double>(back), static_cast<double>(i + 1), 1e-14);
  }
  TMatrix4 singular = {{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 1}, {1, 0, 0, 0}}};
  TVector4 rhs{};
  EXPECT_FALSE(SolveInterruptedSeries(singular, rhs, det));
  EXPECT_EQ(det, 0);
  EXPECT_EQ(Boxes.count(), 0u);  // the solver only computes; the writer says what went wrong
}

// A common offset of the series moves the level and nothing else: the Nile with 0, 1e6 and 1e8 added gives the same
// correlograms, residual variances, slopes, changes, standard errors, t values and posterior to 1e-9, and a level
// larger by the offset. (Summing the raw values gave a t of the change in level of 4.92 for 8.18 at 1e6, and no
// autocorrelation and an "Invalid floating point operation" at 1e8.)
TEST(InterruptedSeriesCompute, CommonOffsetMovesOnlyTheLevel) {
  const a1d y = Nile();
  const auto compute = [&](double Offset) {
    a2d pre, post;
    for (std::size_t i = 0; i < y.size(); ++i) (i < kPre ? pre : post).push_back({y[i] + Offset});
    return ComputeInterruptedSeries(pre, post);
  };
  const TInterruptedSeries base = compute(0);
  ASSERT_EQ(base.Fits.size(), kGammaCount);
  for (double offset : {1e6, 1e8}) {
    SCOPED_TRACE(offset);
    const TInterruptedSeries s = compute(offset);
    ASSERT_FALSE(s.FitFault);
    ASSERT_EQ(s.Fits.size(), kGammaCount);
    for (std::size_t b = 0; b < 4; ++b)
      for (std::size_t j = 0; j < s.Correlograms[b].size(); ++j)
        ExpectRelative(static_cast<double>(s.Correlograms[b][j]), static_cast<double>(base.Correlograms[b][j]),
                       1e-9, "r");
    for (std::size_t k = 0; k < kGammaCount; ++k) {
      SCOPED_TRACE(k);
      const TGammaFit &f = s.Fits[k], &g = base.Fits[k];
      ExpectRelative(static_cast<double>(f.S2), static_cast<double>(g.S2), 1e-9, "S2");
      ExpectRelative(static_cast<double>(f.Beta[itLevel]), static_cast<double>(g.Beta[itLevel]) + offset, 1e-9,
                     "level");
      for (std::size_t c : {itSlope, itChangeInSlope, itChangeInLevel}) {
        ExpectRelative(static_cast<double>(f.Beta[c]), static_cast<double>(g.Beta[c]), 1e-9, "coefficient");
        ExpectRelative(static_cast<double>(f.T[c]), static_cast<double>(g.T[c]), 1e-9, "t");
      }
      for (std::size_t c = 0; c < 4; ++c)
        ExpectRelative(static_cast<double>(f.SE[c]), static_cast<double>(g.SE[c]), 1e-9, "SE");
      ExpectRelative(static_cast<double>(f.LogPost), static_cast<double>(g.LogPost), 1e-9, "log posterior");
      ExpectRelative(static_cast<double>(f.Posterior), static_cast<double>(g.Posterior), 1e-9, "posterior");
    }
  }
}

// A series the model fits exactly (a straight line with a step at the intervention, on any offset) has a residual
// variance of 0: the report keeps its correlograms and a message says why there is no fit; never a raw floating
// fault. A constant phase beside a varying one fits, with its correlogram undefined.
TEST_F(InterruptedSeriesTest, ExactFitEndsWithItsMessage) {
  struct Case {
    const char* Title;
    a2d Pre, Post;
    bool Exact;
  };
  const Case cases[] = {
      {"line with a step", {{1}, {2}, {3}, {4}}, {{15}, {16}, {17}, {18}}, true},
      {"line with a step, offset 1e8", {{1e8 + 1}, {1e8 + 2}, {1e8 + 3}, {1e8 + 4}},
       {{1e8 + 15}, {1e8 + 16}, {1e8 + 17}, {1e8 + 18}}, true},
      {"constant series", {{7}, {7}, {7}}, {{7}, {7}, {7}}, true},
      {"constant pre-treatment phase", {{5}, {5}, {5}, {5}}, {{3}, {8}, {2}, {9}, {4}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reports.clear();
    Boxes.clear();
    Arrange(c.Pre, c.Post);
    DoInterruptedSerAnalysis(Context());
    ASSERT_EQ(Reports.size(), 1u);
    const std::vector<int> lags = LagRows(Reports[0]);
    ASSERT_EQ(lags.size(), 4u);
    EXPECT_EQ(RowOf(Reports[0], 1, "Gamma") >= 0, !c.Exact);
    if (c.Exact) {
      ASSERT_EQ(Boxes.count(), 1u);
      EXPECT_EQ(Boxes.boxes()[0].text,
                "Cannot do the analysis: the model of level, slope and their changes fits the series exactly, so its "
                "residual variance is 0 and there are no t values and no posterior. Check the data.");
    } else {
      EXPECT_EQ(Boxes.count(), 0u);
      EXPECT_TRUE(std::isnan(Reports[0].Number(lags[0], 1)));
    }
  }
}

TEST_F(InterruptedSeriesTest, SkeletonPaths) {
  // One column in a phase: no report.
  Arrange({{1}}, {{3}, {4}});
  DoInterruptedSerAnalysis(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  EXPECT_EQ(Reports.size(), 0u);
  EXPECT_EQ(spy_->CancelRuns, 1);

  // Four points leave the model no degrees of freedom: a message, no report, nothing logged.
  Arrange({{1}, {2}}, {{3}, {4}});
  DoInterruptedSerAnalysis(Context());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.boxes()[0].text, "Cannot do the analysis: the model of level, slope and their changes needs at "
                                   "least 5 time points; there are 4.");
  EXPECT_EQ(Reports.size(), 0u);
  EXPECT_TRUE(spy_->Logged.empty());

  // Five points: two pre-treatment points give one lag of a single pair, whose r is undefined; their one
  // difference gives no lag.
  Boxes.clear();
  Arrange({{1}, {2}}, {{3}, {5}, {4}});
  DoInterruptedSerAnalysis(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const std::vector<int> lags = LagRows(Reports[0]);
  ASSERT_EQ(lags.size(), 4u);
  EXPECT_TRUE(std::isnan(Reports[0].Number(lags[0], 1)));
  EXPECT_FALSE(Reports[0].Has(lags[2], 0) && Reports[0].At(lags[2], 0).IsInteger());
  EXPECT_EQ(Reports[0].Charts.size(), 5u);
}

}  // namespace
}  // namespace numbra::test
