// Sigma-profile checks: CRVN_SGPFCK (one profile set per component, 102-point processed
// profiles) and CRVN_SGB2CK (two sets per neutral component and per cation-anion pair, the
// grid size and the placement on it), through the reference host's gate and print records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "support/calls_cosmosac.hpp"
#include "support/host_records.hpp"

namespace {

using corvane::test::print_calls;
using corvane::test::printed_lines;

constexpr double kAbsent = CORVANE_HOST_DEFAULT_LARGE;  // what the host holds for "not given"
constexpr double kSentinel = -777.0;
constexpr int64_t kUnset = -777;
constexpr double kGuard = -999.5;
constexpr int64_t kGuardCells = 8;

// A real array with guard cells on both sides, to show that nothing is written past it.
class Guarded {
 public:
  explicit Guarded(int64_t n, double fill = kSentinel)
      : v_(static_cast<std::size_t>(n + 2 * kGuardCells), fill), n_(n) {
    for (int64_t k = 0; k < kGuardCells; ++k) {
      v_[static_cast<std::size_t>(k)] = kGuard;
      v_[static_cast<std::size_t>(n + kGuardCells + k)] = kGuard;
    }
  }
  double* data() { return v_.data() + kGuardCells; }
  // The whole vector, guard cells included (a call builder takes it with guard kGuardCells).
  std::vector<double>& storage() { return v_; }
  [[nodiscard]] double operator[](int64_t k) const {  // 0-based inside the array
    return v_[static_cast<std::size_t>(k + kGuardCells)];
  }
  [[nodiscard]] bool intact() const {
    for (int64_t k = 0; k < kGuardCells; ++k)
      if (v_[static_cast<std::size_t>(k)] != kGuard ||
          v_[static_cast<std::size_t>(n_ + kGuardCells + k)] != kGuard)
        return false;
    return true;
  }
  // Elements [from, from + count) as a vector.
  [[nodiscard]] std::vector<double> slice(int64_t from, int64_t count) const {
    const auto b = v_.begin() + kGuardCells + from;
    return {b, b + count};
  }

 private:
  std::vector<double> v_;
  int64_t n_;
};

// Parameter rows of 12 reals for `columns` columns (components, or cation-anion pairs at
// column (cation - 1) + NCC (anion - 1)), every value absent to begin with.
struct Rows {
  std::vector<std::vector<double>> rows;
  Rows(int count, int64_t columns)
      : rows(static_cast<std::size_t>(count),
             std::vector<double>(static_cast<std::size_t>(12 * columns), kAbsent)) {}
  // Profile elements 1..size of `values` into column col (1-based).
  void set(int64_t col, const std::vector<double>& values) {
    for (std::size_t k = 0; k < values.size(); ++k)
      at(col, static_cast<int64_t>(k + 1)) = values[k];
  }
  double& at(int64_t col, int64_t k) {
    // Bounds-checked: a fixture that writes past its rows fails instead of corrupting.
    return rows.at(static_cast<std::size_t>((k - 1) / 12))
        .at(static_cast<std::size_t>(12 * (col - 1) + (k - 1) % 12));
  }
  const double* row(std::size_t r) const { return rows[r].data(); }
};

// A profile of e points with distinct exact values (element k is k/8 + offset).
std::vector<double> points(int64_t e, double offset = 0.0) {
  std::vector<double> v(static_cast<std::size_t>(e));
  for (int64_t k = 1; k <= e; ++k)
    v[static_cast<std::size_t>(k - 1)] = static_cast<double>(k) / 8.0 + offset;
  return v;
}
std::vector<double> zeros(int64_t n) {
  return std::vector<double>(static_cast<std::size_t>(n), 0.0);
}
std::vector<double> concat(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Host with named components, the gate answering yes, diagnostic level 4 and check gate
// word 17 (so the gate records show where each came from).
void reset_host(const std::vector<const char*>& names) {
  corvane_host_reset(static_cast<int64_t>(names.size()));
  corvane_host_set_print_echo(0);
  corvane_host_set_component_ids(names.data(), static_cast<int64_t>(names.size()));
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  corvane_host_set_diagnostic_level(4);
  corvane_host_set_gate_words(CORVANE_HOST_DEFAULT_PRINT_LEVEL, 17);
}

struct Gate {
  int64_t level, number;
};
// Every gate call: the checks' tag, its level and number, the diagnostic level, the check
// gate word and the host's error-state word.
void expect_gate_calls(const std::vector<Gate>& expected) {
  ASSERT_EQ(corvane_host_gate_count(), static_cast<int64_t>(expected.size()));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    corvane_gate_record r{};
    ASSERT_TRUE(corvane_host_gate_record(static_cast<int64_t>(k), &r));
    EXPECT_STREQ(r.tag, "SGPF    CK      ") << k;
    EXPECT_EQ(r.level, expected[k].level) << k;
    EXPECT_EQ(r.number, expected[k].number) << k;
    EXPECT_EQ(r.print_level, 4) << k;
    EXPECT_EQ(r.word, 17) << k;
    EXPECT_EQ(r.state_is_word, 1) << k;
  }
}

const std::vector<std::string> kLayoutSummary = {
    "      ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING PARAMETERS:",
    "      SIGMA PROFILE MUST BE ENTERED IN A FORM OF 51 ELEMENTS OR",
    "      61 ELEMENTS OR 71 ELEMENTS OR 81 ELEMENTS. THE FIRST",
    "      ELEMENT MUST BE ENTERED IN THE FIRST ROW FOR SGPRF1."};
const std::string kVolumeSummary =
    "      ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING PARAMETERS.";
const std::string kHeader = "      ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING PARAMETERS:";
const std::string kFormLine1 = "      SIGMA PROFILE MUST BE ENTERED IN A FORM OF 51 ELEMENTS OR";
const std::string kFormLine2 = "      61 ELEMENTS OR 71 ELEMENTS OR 81 ELEMENTS.";

// ---- CRVN_SGPFCK ------------------------------------------------------------------------

struct Sgpfck {
  int64_t ncc;
  Rows rows;
  std::vector<double> charge, csacvl, sgnel;
  Guarded sgwork{102};
  Guarded sgout;
  int64_t lion = kUnset, ierr = kUnset;

  explicit Sgpfck(const std::vector<const char*>& names)
      : ncc(static_cast<int64_t>(names.size())),
        rows(9, ncc),
        charge(names.size(), 0.0),
        csacvl(names.size(), 80.0),
        sgnel(names.size(), 0.0),
        sgout(102 * ncc) {
    reset_host(names);
  }
  void run(const std::vector<double>& x, const std::vector<int64_t>& idx) {
    corvane_test::Sgpfck call;
    call.n = static_cast<int64_t>(x.size()), call.x = x, call.idx = idx, call.ncc = ncc;
    call.charge = charge, call.csacvl = csacvl;
    for (std::size_t r = 0; r < 9; ++r) call.rows[r] = rows.rows.at(r);
    call.guard = kGuardCells;
    call.lion = lion, call.ierr = ierr;
    const auto swap = [&] {
      call.sgnel.swap(sgnel), call.sgwork.swap(sgwork.storage()), call.sgout.swap(sgout.storage());
    };
    swap();
    call.call();
    swap();
    lion = call.lion, ierr = call.ierr;
  }
  [[nodiscard]] std::vector<double> column(int64_t c) const {
    return sgout.slice(102 * (c - 1), 102);
  }
};

TEST(SigmaProfileSingle, LayoutRule) {
  // What the rule makes of a profile: a valid layout sets SGNEL = 102 quietly, an invalid
  // one gives the profile message and the layout summary.
  struct Case {
    const char* what;
    int64_t present;             // elements 1..present given
    std::vector<int64_t> holes;  // then these made absent again
    std::vector<int64_t> extra;  // and these given after the gap
    bool valid;
    int64_t nan_at = 0;  // a NaN there: not a usable value, absent
  };
  const Case cases[] = {
      {"51 points", 51, {}, {}, true},
      {"61 points", 61, {}, {}, true},
      {"71 points", 71, {}, {}, true},
      {"81 points", 81, {}, {}, true},
      {"51 points, values after the gap are not read", 51, {}, {54, 60, 70}, true},
      {"82nd point present: longer than any layout", 82, {}, {}, false},
      {"all 108 elements present", 108, {}, {}, false},
      {"gap among the first 48 points", 51, {30}, {}, false},
      {"row 5 element 3 absent", 51, {51}, {}, false},
      {"row 5 ends after element 6", 54, {}, {}, false},
      {"row 6 element 1 absent", 61, {61}, {}, false},
      {"row 6 ends after element 5", 65, {}, {}, false},
      {"row 7 ends after element 5", 77, {}, {}, false},
      {"nothing given", 0, {}, {}, false},
      {"a NaN among the points", 51, {}, {}, false, 7},
  };
  for (const Case& cs : cases) {
    Sgpfck k({"WATER"});
    k.rows.set(1, points(cs.present));
    for (int64_t h : cs.holes) k.rows.at(1, h) = kAbsent;
    for (int64_t e : cs.extra) k.rows.at(1, e) = 3.0;
    if (cs.nan_at) k.rows.at(1, cs.nan_at) = std::numeric_limits<double>::quiet_NaN();
    k.run({1.0}, {1});
    EXPECT_EQ(k.sgnel[0], cs.valid ? 102.0 : 0.0) << cs.what;
    EXPECT_EQ(k.ierr, cs.valid ? 0 : 1) << cs.what;
    if (cs.valid) {
      EXPECT_EQ(corvane_host_gate_count(), 0) << cs.what;
    } else {
      EXPECT_EQ(print_calls(), (std::vector<int64_t>{3, 4})) << cs.what;
    }
  }
}

TEST(SigmaProfileSingle, MessagesRecordForRecord) {
  // WATER: volume missing, profile fine (V1, long form: the first message of the call).
  // ETHANOL: volume fine, profile with a gap (P2). ACETONE: both wrong (V2, P2).
  // NA+: checked before (SGNEL > 0), not looked at although its data are missing.
  Sgpfck k({"WATER", "ETHANOL", "ACETONE", "NA+"});
  k.csacvl = {0.0, 80.0, kAbsent, kAbsent};
  k.rows.set(1, points(51));
  k.rows.set(2, points(40));
  k.sgnel[3] = 51.0;
  k.run({0.5, 0.5, 0.0, 0.0}, {1, 2, 3, 4});
  const std::vector<std::string> expected = {
      "      ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING PARAMETER:",
      "",
      "      CSACVL MISSING FOR WATER",
      "      SIGMA PROFILE OR ELEMENTS MISSING FOR ETHANOL",
      "      CSACVL MISSING FOR ACETONE",
      "      SIGMA PROFILE OR ELEMENTS MISSING FOR ACETONE",
      kLayoutSummary[0],
      kLayoutSummary[1],
      kLayoutSummary[2],
      kLayoutSummary[3]};
  EXPECT_EQ(printed_lines(), expected);
  EXPECT_EQ(print_calls(), (std::vector<int64_t>{3, 1, 1, 1, 4}));
  expect_gate_calls({{2, 1}, {2, 2}, {2, 1}, {2, 2}, {0, 3}});
  EXPECT_EQ(k.ierr, 1);
  EXPECT_EQ(k.lion, 0);
  // A valid profile whose volume message was written stays unchecked; nothing processed.
  EXPECT_EQ(k.sgnel, (std::vector<double>{0.0, 0.0, 0.0, 51.0}));
  EXPECT_EQ(k.sgout[0], kSentinel);
  EXPECT_EQ(k.sgwork[0], kSentinel);
}

TEST(SigmaProfileSingle, LongFormAndSummaryFollowWhatWasWritten) {
  struct Case {
    const char* what;
    std::vector<int64_t> answers;  // the gate's answers in turn
    std::vector<std::string> lines;
    int64_t ierr;
    bool processed;
  };
  const Case cases[] = {
      // Volume messages only: the one-line summary.
      {"volumes only",
       {1, 1, 1},
       {"      ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING PARAMETER:", "",
        "      CSACVL MISSING FOR WATER", "      CSACVL MISSING FOR ETHANOL", kVolumeSummary},
       1,
       false},
      // The first message refused: the second is the first written and takes the long form.
      {"first refused",
       {0, 1, 1},
       {"      ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING PARAMETER:", "",
        "      CSACVL MISSING FOR ETHANOL", kVolumeSummary},
       1,
       false},
      // Summary refused: the call returns at once, IERR = 0, nothing processed.
      {"summary refused",
       {1, 1, 0},
       {"      ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING PARAMETER:", "",
        "      CSACVL MISSING FOR WATER", "      CSACVL MISSING FOR ETHANOL"},
       0,
       false},
      // Every message refused: IERR = 0 and the profiles are processed.
      {"all refused", {0, 0}, {}, 0, true},
  };
  for (const Case& cs : cases) {
    Sgpfck k({"WATER", "ETHANOL"});
    k.csacvl = {-1.0, std::numeric_limits<double>::quiet_NaN()};
    k.rows.set(1, points(61));
    k.rows.set(2, points(51));
    corvane_host_set_gate_script(cs.answers.data(), static_cast<int64_t>(cs.answers.size()));
    k.run({0.5, 0.5}, {1, 2});
    EXPECT_EQ(printed_lines(), cs.lines) << cs.what;
    EXPECT_EQ(k.ierr, cs.ierr) << cs.what;
    EXPECT_EQ(corvane_host_gate_count(), static_cast<int64_t>(cs.answers.size())) << cs.what;
    // A valid layout with a refused volume message is recorded; processing then places it.
    if (cs.processed) {
      EXPECT_EQ(k.sgnel, (std::vector<double>{102.0, 102.0})) << cs.what;
      EXPECT_EQ(k.column(1), concat({points(61), zeros(41)})) << cs.what;
    } else {
      EXPECT_EQ(k.sgout[0], kSentinel) << cs.what;
    }
  }
}

TEST(SigmaProfileSingle, SummaryIsAskedWithAClearedStateWord) {
  // WATER's volume message is written, ETHANOL's profile message refused: the gate leaves
  // its value (5) in the error-state word, which is cleared before the summary is asked.
  // Only a volume message was written, so the summary is the one-line S1.
  struct Seen {
    std::vector<int64_t> state;
  } seen;
  Sgpfck k({"WATER", "ETHANOL"});
  k.csacvl[0] = 0.0;
  k.rows.set(1, points(51));
  corvane_host_set_gate_state_value(5);
  corvane_host_set_gate_callback(
      [](const char*, int64_t, int64_t number, int64_t, void* user) -> int64_t {
        static_cast<Seen*>(user)->state.push_back(HOST_ERROR_STATE[19]);
        return number == 2 ? 0 : 1;
      },
      &seen);
  k.run({0.5, 0.5}, {1, 2});
  EXPECT_EQ(seen.state, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(print_calls(), (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(printed_lines().back(), kVolumeSummary);
  EXPECT_EQ(HOST_ERROR_STATE[19], 0);
  EXPECT_EQ(k.ierr, 1);
}

TEST(SigmaProfileSingle, ProcessedProfiles) {
  // Column c of SGOUT from the layout word: a detected layout (102) left-aligned with zeros
  // after its end, a host count centred, 0 or less (also negative) as never checked.
  Sgpfck k({"A", "B", "C", "D", "E", "F", "G"});
  k.rows.set(1, points(51));    // detected: 102
  k.rows.set(2, points(81));    // detected: 102
  k.rows.set(3, points(51));    // host count 51
  k.rows.set(4, points(61));    // host count 61.7: its integer part
  k.rows.set(5, points(108));   // host count 500: elements 1..102 as they stand
  k.rows.set(6, points(51));    // negative word: checked like 0, detected
  k.rows.set(7, points(51));    // host count 101
  k.rows.at(7, 60) = kAbsent;   // an absent value after the 51st becomes 0,
  k.rows.at(7, 70) = -kAbsent;  // also a negative one (absent by its magnitude)
  k.rows.at(7, 30) = kAbsent;   // among the first 51 it is kept as the host gave it
  k.sgnel = {0.0, 0.0, 51.0, 61.7, 500.0, -5.0, 101.0};
  k.charge[6] = -1.0;
  k.run({0.2, 0.2, 0.2, 0.2, 0.2, 0.0, 0.0}, {1, 2, 3, 4, 5, 6, 7});  // every X is processed
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(k.ierr, 0);
  EXPECT_EQ(k.lion, 0);  // the charged component has X = 0
  EXPECT_EQ(k.sgnel, (std::vector<double>{102.0, 102.0, 51.0, 61.7, 500.0, 102.0, 101.0}));
  EXPECT_EQ(k.column(1), concat({points(51), zeros(51)}));
  EXPECT_EQ(k.column(2), concat({points(81), zeros(21)}));
  EXPECT_EQ(k.column(3), concat({zeros(25), points(51), zeros(26)}));
  EXPECT_EQ(k.column(4), concat({zeros(20), points(61), zeros(21)}));
  EXPECT_EQ(k.column(5), points(102));
  EXPECT_EQ(k.column(6), concat({points(51), zeros(51)}));
  std::vector<double> seventh = concat({points(51), zeros(51)});
  seventh[29] = kAbsent;
  EXPECT_EQ(k.column(7), seventh);
  // The work vector holds the last component's first min(E, 102) elements.
  EXPECT_EQ(k.sgwork.slice(0, 51), std::vector<double>(seventh.begin(), seventh.begin() + 51));
  EXPECT_TRUE(k.sgwork.intact());
  EXPECT_TRUE(k.sgout.intact());
}

TEST(SigmaProfileSingle, StatusWordsPersistAndIonsAreFlagged) {
  Sgpfck k({"WATER", "NA+"});
  k.rows.set(1, points(51));
  k.rows.set(2, points(71));
  k.charge[1] = 1.0;
  k.run({0.9, 0.1}, {1, 2});
  EXPECT_EQ(k.sgnel, (std::vector<double>{102.0, 102.0}));
  EXPECT_EQ(k.lion, 1);
  // Spoil both profiles and volumes: they were checked, so no message; the stored layout
  // word still processes them (the absent values after the 51st become 0).
  k.rows = Rows(9, 2);
  k.rows.set(1, points(20));
  k.csacvl = {0.0, 0.0};
  k.run({0.9, 0.1}, {1, 2});
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(k.ierr, 0);
  std::vector<double> first = concat({points(20), std::vector<double>(31, kAbsent), zeros(51)});
  EXPECT_EQ(k.column(1), first);
}

// ---- CRVN_SGB2CK ------------------------------------------------------------------------

struct Sgb2ck {
  int64_t ncc;
  std::array<Rows, 2> sets;       // component sets
  std::array<Rows, 2> pair_sets;  // pair sets, column (cation - 1) + NCC (anion - 1)
  std::vector<double> charge, csacvl, sgstat, sgpstat;
  int64_t ngridp = 0;
  Guarded sgwork{81};
  std::array<Guarded, 2> out;
  std::array<Guarded, 2> pair_out;
  int64_t lion = kUnset, ngrid = kUnset, ierr = kUnset;
  bool aliased = true;  // pass NGRID's variable as the placement grid size

  explicit Sgb2ck(const std::vector<const char*>& names, int64_t rows_per_column = 81)
      : ncc(static_cast<int64_t>(names.size())),
        sets{Rows(7, ncc), Rows(7, ncc)},
        pair_sets{Rows(7, ncc * ncc), Rows(7, ncc * ncc)},
        charge(names.size(), 0.0),
        csacvl(names.size(), 80.0),
        sgstat(3 * names.size(), 0.0),
        sgpstat(3 * names.size() * names.size(), 0.0),
        out{Guarded(rows_per_column * ncc), Guarded(rows_per_column * ncc)},
        pair_out{Guarded(81 * ncc * ncc), Guarded(81 * ncc * ncc)} {
    reset_host(names);
  }
  [[nodiscard]] int64_t pair(int64_t cation, int64_t anion) const {
    return cation + ncc * (anion - 1);
  }
  double* status(int64_t c) { return &sgstat[static_cast<std::size_t>(3 * (c - 1))]; }
  double* pair_status(int64_t cation, int64_t anion) {
    return &sgpstat[static_cast<std::size_t>(3 * (pair(cation, anion) - 1))];
  }
  void run(const std::vector<double>& x, const std::vector<int64_t>& idx) {
    corvane_test::Sgb2ck call;
    call.n = static_cast<int64_t>(x.size()), call.x = x, call.idx = idx, call.ncc = ncc;
    call.charge = charge, call.csacvl = csacvl;
    for (std::size_t r = 0; r < 7; ++r) {
      call.sga[r] = sets[0].rows.at(r), call.sgb[r] = sets[1].rows.at(r);
      call.sgpa[r] = pair_sets[0].rows.at(r), call.sgpb[r] = pair_sets[1].rows.at(r);
    }
    call.ngridp = ngridp, call.ngridp_is_ngrid = aliased, call.guard = kGuardCells;
    call.lion = lion, call.ngrid = ngrid, call.ierr = ierr;
    const auto swap = [&] {
      call.sgstat.swap(sgstat), call.sgpstat.swap(sgpstat);
      call.sgwork.swap(sgwork.storage());
      call.sgouta.swap(out[0].storage()), call.sgoutb.swap(out[1].storage());
      call.sgpouta.swap(pair_out[0].storage()), call.sgpoutb.swap(pair_out[1].storage());
    };
    swap();
    call.call();
    swap();
    lion = call.lion, ngrid = call.ngrid, ierr = call.ierr;
  }
  [[nodiscard]] std::vector<double> column(std::size_t set, int64_t c, int64_t rows) const {
    return out[set].slice(rows * (c - 1), rows);
  }
  [[nodiscard]] std::vector<double> pair_column(std::size_t set, int64_t cation,
                                                int64_t anion) const {
    return pair_out[set].slice(81 * (pair(cation, anion) - 1), 81);
  }
  [[nodiscard]] bool intact() const {
    return sgwork.intact() && out[0].intact() && out[1].intact() && pair_out[0].intact() &&
           pair_out[1].intact();
  }
};

TEST(SigmaProfileDouble, WithoutIonsNothingIsChecked) {
  // The salt is listed but absent (X = 0): no ion, so the missing data are not looked at.
  Sgb2ck k({"WATER", "NA+", "CL-"});
  k.charge = {0.0, 1.0, -1.0};
  k.csacvl = {0.0, 0.0, 0.0};
  const std::vector<double> before = k.sgstat;
  k.run({1.0, 0.0, 0.0}, {1, 2, 3});
  EXPECT_EQ(k.lion, 0);
  EXPECT_EQ(k.ngrid, 51);
  EXPECT_EQ(k.ierr, 0);
  EXPECT_EQ(k.sgstat, before);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(k.out[0][0], kSentinel);
}

TEST(SigmaProfileDouble, MessagesRecordForRecord) {
  // 1 WATER: volume missing, first set fine (V1, long form). 2 ETHANOL: only an invalid
  // first set, so no set is present (M2, not E2). 3 ACETONE: first set fine, second set
  // with a gap (E2). 4 NA+ with 5 CL-: no pair set (Q2); NA+ with 6 BR-: first pair set
  // longer than 81 points, second fine (F2). 7 METHANOL is absent (X = 0) and has
  // nothing. The ions need no profile of their own.
  Sgb2ck k({"WATER", "ETHANOL", "ACETONE", "NA+", "CL-", "BR-", "METHANOL"});
  k.charge = {0.0, 0.0, 0.0, 1.0, -1.0, -1.0, 0.0};
  k.csacvl[0] = kAbsent;
  k.sets[0].set(1, points(51));
  k.sets[0].set(3, points(61));
  k.sets[1].set(3, points(55));
  k.sets[0].set(2, points(45));
  k.pair_sets[0].set(k.pair(4, 6), points(84));
  k.pair_sets[1].set(k.pair(4, 6), points(71));
  k.run({0.2, 0.2, 0.2, 0.1, 0.1, 0.2, 0.0}, {1, 2, 3, 4, 5, 6, 7});
  const std::vector<std::string> expected = {
      "      ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING PARAMETER:",
      "",
      "      CSACVL MISSING FOR WATER",
      "      SIGMA PROFILE MISSING FOR ETHANOL",
      "      SIGMA PROFILE ELEMENTS MISSING FOR ACETONE",
      kFormLine1,
      kFormLine2,
      "      SIGMA PROFILE MISSING FOR (NA+     ,CL-     )",
      "      SIGMA PROFILE ELEMENTS MISSING FOR (NA+     ,BR-     )",
      kFormLine1,
      kFormLine2,
      kVolumeSummary};
  EXPECT_EQ(printed_lines(), expected);
  EXPECT_EQ(print_calls(), (std::vector<int64_t>{3, 1, 3, 1, 3, 1}));
  expect_gate_calls({{2, 1}, {2, 2}, {2, 3}, {2, 3}, {2, 4}, {0, 6}});
  EXPECT_EQ(k.lion, 1);
  EXPECT_EQ(k.ierr, 1);
  EXPECT_EQ(k.ngrid, kUnset);  // returned before the grid decision
  // Status: volumes of the present components checked except WATER's; the sets found.
  EXPECT_EQ(std::vector<double>(k.status(1), k.status(1) + 3), (std::vector<double>{2, 51, 0}));
  EXPECT_EQ(std::vector<double>(k.status(2), k.status(2) + 3), (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(std::vector<double>(k.status(3), k.status(3) + 3), (std::vector<double>{3, 61, 1}));
  EXPECT_EQ(std::vector<double>(k.status(4), k.status(4) + 3), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(std::vector<double>(k.status(7), k.status(7) + 3), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(std::vector<double>(k.pair_status(4, 5), k.pair_status(4, 5) + 3),
            (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(std::vector<double>(k.pair_status(4, 6), k.pair_status(4, 6) + 3),
            (std::vector<double>{2, 1, 71}));
  EXPECT_EQ(k.out[0][0], kSentinel);
  EXPECT_TRUE(k.intact());
}

TEST(SigmaProfileDouble, LongFormsOfEachMessage) {
  // Each message alone in a call, so that it is the first and takes its long form.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"invalid set",
       {kHeader, "", "      SIGMA PROFILE ELEMENTS MISSING FOR WATER", kFormLine1, kFormLine2,
        kVolumeSummary}},
      {"no set", {kHeader, "", "      SIGMA PROFILE MISSING FOR WATER", kVolumeSummary}},
      {"no pair set",
       {kHeader, "", "      SIGMA PROFILE MISSING FOR (NA+     ,CL-     )", kVolumeSummary}},
      {"invalid pair set",
       {kHeader, "", "      SIGMA PROFILE ELEMENTS MISSING FOR (NA+     ,CL-     )", kFormLine1,
        kFormLine2, kVolumeSummary}},
  };
  for (const Case& cs : cases) {
    Sgb2ck k({"WATER", "NA+", "CL-"});
    k.charge = {0.0, 1.0, -1.0};
    const std::string what = cs.what;
    if (what != "no set") k.sets[0].set(1, points(51));
    if (what == "invalid set") k.sets[1].set(1, points(84));
    if (what != "no pair set") k.pair_sets[1].set(k.pair(2, 3), points(61));
    if (what == "invalid pair set") k.pair_sets[0].at(k.pair(2, 3), 10) = 2.0;  // only element 10
    k.run({0.8, 0.1, 0.1}, {1, 2, 3});
    EXPECT_EQ(printed_lines(), cs.lines) << cs.what;
    EXPECT_EQ(k.ierr, 1) << cs.what;
  }
}

TEST(SigmaProfileDouble, SummaryRefusedLeavesIerrZeroAndPlacesNothing) {
  Sgb2ck k({"WATER", "NA+", "CL-"});
  k.charge = {0.0, 1.0, -1.0};
  k.sets[0].set(1, points(61));
  const int64_t answers[] = {1, 0};
  corvane_host_set_gate_script(answers, 2);
  k.run({0.8, 0.1, 0.1}, {1, 2, 3});  // the pair has no set: Q1, then the summary
  EXPECT_EQ(print_calls(), (std::vector<int64_t>{3}));
  EXPECT_EQ(k.ierr, 0);
  EXPECT_EQ(k.ngrid, kUnset);
  EXPECT_EQ(k.out[0][0], kSentinel);
}

TEST(SigmaProfileDouble, StatusWordsPersistBetweenCalls) {
  Sgb2ck k({"WATER", "NA+", "CL-"});
  k.charge = {0.0, 1.0, -1.0};
  k.sets[0].set(1, points(61));
  k.sets[1].set(1, points(40));  // invalid: looked at again on every call
  k.pair_sets[0].set(k.pair(2, 3), points(51));
  // Call 1: E1 for WATER; the volume message of NA+ is refused, so its volume stays
  // unchecked.
  k.csacvl[1] = 0.0;
  corvane_host_set_gate_callback([](const char*, int64_t, int64_t number, int64_t,
                                    void*) -> int64_t { return number == 1 ? 0 : 1; },
                                 nullptr);
  k.run({0.8, 0.1, 0.1}, {1, 2, 3});
  EXPECT_EQ(k.ierr, 1);
  EXPECT_EQ(std::vector<double>(k.status(1), k.status(1) + 3), (std::vector<double>{3, 61, 1}));
  EXPECT_EQ(k.status(2)[0], 0.0);
  EXPECT_EQ(k.pair_status(2, 3)[0], 1.0);
  EXPECT_EQ(k.pair_status(2, 3)[1], 51.0);
  // Call 2: the second set repaired, NA+'s volume given; the checked first sets are not
  // looked at again although their rows are now empty.
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  corvane_host_clear_records();
  k.sets[0] = Rows(7, 3);
  k.pair_sets[0] = Rows(7, 9);
  k.sets[1].set(1, points(71));
  k.csacvl[1] = 25.0;
  k.run({0.8, 0.1, 0.1}, {1, 2, 3});
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(k.ierr, 0);
  EXPECT_EQ(std::vector<double>(k.status(1), k.status(1) + 3), (std::vector<double>{7, 61, 71}));
  EXPECT_EQ(k.status(2)[0], 1.0);
  EXPECT_EQ(k.ngrid, 71);
  // Call 3: everything was checked; the volumes spoiled now go unnoticed.
  corvane_host_clear_records();
  k.csacvl = {0.0, 0.0, 0.0};
  k.run({0.8, 0.1, 0.1}, {1, 2, 3});
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(k.ngrid, 71);
}

TEST(SigmaProfileDouble, GridSize) {
  // NGRID: the longest neutral count when one exceeds 51, else the longest pair count.
  struct Case {
    const char* what;
    int64_t water_a, water_b, ethanol_a;  // point counts of the neutral sets (0 = none)
    int64_t pair_a, pair_b;               // of the (NA+, CL-) pair sets
    int64_t ngrid;
  };
  const Case cases[] = {
      {"all 51", 51, 51, 51, 51, 51, 51},
      {"second neutral set longest", 51, 71, 61, 81, 0, 71},
      {"neutral 61 wins over a pair of 81", 61, 0, 51, 81, 81, 61},
      {"pairs only", 51, 0, 51, 61, 71, 71},
  };
  for (const Case& cs : cases) {
    Sgb2ck k({"WATER", "ETHANOL", "NA+", "CL-"});
    k.charge = {0.0, 0.0, 1.0, -1.0};
    if (cs.water_a) k.sets[0].set(1, points(cs.water_a));
    if (cs.water_b) k.sets[1].set(1, points(cs.water_b));
    if (cs.ethanol_a) k.sets[0].set(2, points(cs.ethanol_a));
    if (cs.pair_a) k.pair_sets[0].set(k.pair(3, 4), points(cs.pair_a));
    if (cs.pair_b) k.pair_sets[1].set(k.pair(3, 4), points(cs.pair_b));
    k.run({0.4, 0.4, 0.1, 0.1}, {1, 2, 3, 4});
    EXPECT_EQ(k.ierr, 0) << cs.what;
    EXPECT_EQ(k.ngrid, cs.ngrid) << cs.what;
    if (cs.ngrid == 51) {
      EXPECT_EQ(k.out[0][0], kSentinel) << cs.what;  // nothing placed
    }
    EXPECT_TRUE(k.intact()) << cs.what;
  }
}

TEST(SigmaProfileDouble, PlacementCentresOnTheDecidedGrid) {
  // WATER: 51 and 61 points; ETHANOL: 51 points and no second set; the (NA+, CL-) pair 81
  // and 51 points. NGRID = 61 from the neutrals; NGRID's own variable is the placement
  // size, so the neutral sets have 61 rows. Pair columns have 81 rows, the pair of 81
  // points uncut.
  Sgb2ck k({"WATER", "ETHANOL", "NA+", "CL-"}, 61);
  k.charge = {0.0, 0.0, 1.0, -1.0};
  k.sets[0].set(1, points(51));
  k.sets[1].set(1, points(61, 100.0));
  k.sets[0].set(2, points(51, 200.0));
  k.pair_sets[0].set(k.pair(3, 4), points(81, 300.0));
  k.pair_sets[1].set(k.pair(3, 4), points(51, 400.0));
  k.ngrid = 0;
  k.run({0.4, 0.4, 0.1, 0.1}, {1, 2, 3, 4});
  ASSERT_EQ(k.ngrid, 61);
  EXPECT_EQ(k.column(0, 1, 61), concat({zeros(5), points(51), zeros(5)}));
  EXPECT_EQ(k.column(1, 1, 61), points(61, 100.0));
  EXPECT_EQ(k.column(0, 2, 61), concat({zeros(5), points(51, 200.0), zeros(5)}));
  EXPECT_EQ(k.column(1, 2, 61), zeros(61));     // no second set: a column of zeros
  EXPECT_EQ(k.column(0, 3, 61)[0], kSentinel);  // ions have no neutral columns
  EXPECT_EQ(k.pair_column(0, 3, 4), points(81, 300.0));
  EXPECT_EQ(k.pair_column(1, 3, 4), concat({zeros(15), points(51, 400.0), zeros(15)}));
  EXPECT_EQ(k.pair_column(0, 4, 3)[0], kSentinel);      // the anion-cation order is not a pair
  EXPECT_EQ(k.sgwork.slice(0, 51), points(51, 400.0));  // the last placed profile
  EXPECT_TRUE(k.intact());
}

TEST(SigmaProfileDouble, PlacementOnAGridSizeTheHostChose) {
  // A placement size other than NGRID: one row more than the profile copies the profile
  // and a 0 (never the absent value after its end); fewer rows take the first points.
  struct Case {
    int64_t rows;
    std::vector<double> column;
  };
  const Case cases[] = {
      {62, concat({points(61), zeros(1)})},
      {63, concat({zeros(1), points(61), zeros(1)})},
      {55, points(55)},
  };
  for (const Case& cs : cases) {
    Sgb2ck k({"WATER", "NA+", "CL-"}, cs.rows);
    k.charge = {0.0, 1.0, -1.0};
    k.sets[0].set(1, points(61));
    k.pair_sets[0].set(k.pair(2, 3), points(51));
    k.aliased = false;
    k.ngridp = cs.rows;
    k.run({0.8, 0.1, 0.1}, {1, 2, 3});
    EXPECT_EQ(k.ngrid, 61);
    EXPECT_EQ(k.column(0, 1, cs.rows), cs.column) << cs.rows;
    EXPECT_TRUE(k.intact()) << cs.rows;
  }
}

TEST(SigmaProfileDouble, StatusWordsTheHostSetAreReadWithinTheRows) {
  // Status words set by the host with counts no layout gives: a count above 81 is read as
  // 81 (seven rows hold no more), a NaN as no count. Nothing is read or written past the
  // rows, the work vector or the processed columns.
  Sgb2ck k({"WATER", "NA+", "CL-"});
  k.charge = {0.0, 1.0, -1.0};
  k.sets[0].set(1, points(84));
  k.sets[1].set(1, points(84));
  k.pair_sets[0].set(k.pair(2, 3), points(84));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  k.sgstat = {7.0, 500.0, nan, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  k.pair_status(2, 3)[0] = 3.0;
  k.pair_status(2, 3)[1] = 200.0;
  k.pair_status(2, 3)[2] = 61.0;
  k.run({0.8, 0.1, 0.1}, {1, 2, 3});
  EXPECT_EQ(corvane_host_gate_count(), 0);
  ASSERT_EQ(k.ngrid, 81);
  EXPECT_EQ(k.column(0, 1, 81), points(81));
  EXPECT_EQ(k.column(1, 1, 81), zeros(81));
  EXPECT_EQ(k.pair_column(0, 2, 3), points(81));
  EXPECT_TRUE(k.intact());
  // A placement size below 1 places no neutral set; the pairs keep their own 81 rows.
  Sgb2ck z({"WATER", "NA+", "CL-"});
  z.charge = {0.0, 1.0, -1.0};
  z.sets[0].set(1, points(61));
  z.pair_sets[0].set(z.pair(2, 3), points(51));
  z.aliased = false;
  z.ngridp = 0;
  z.run({0.8, 0.1, 0.1}, {1, 2, 3});
  EXPECT_EQ(z.ngrid, 61);
  EXPECT_EQ(z.out[0][0], kSentinel);
  EXPECT_EQ(z.pair_column(0, 2, 3), concat({zeros(15), points(51), zeros(15)}));
  EXPECT_TRUE(z.intact());
}

}  // namespace
