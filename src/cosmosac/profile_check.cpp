// Sigma-profile checks (CRVN_SGPFCK for the molecular model, CRVN_SGB2CK for the
// electrolyte model).
//
// A user enters a sigma profile as consecutive parameter rows of 12 values. Both checks
// find the profile's layout (51, 61, 71 or 81 points), report missing cavity volumes and
// profiles through the host's gate, record what they checked in status words that the
// host keeps (so a component is checked once), and write the profiles into the fixed-size
// vectors the models read. CRVN_SGB2CK also decides the grid size of the electrolyte model.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "corvane/corvane.h"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"
#include "frame/preconditions.hpp"

namespace corvane::cosmosac {
namespace {

constexpr char kTag[] = "SGPF    CK      ";
constexpr int64_t kRowLength = 12;                 // values per parameter row
constexpr int64_t kMaxPoints = CRVN_SG_MAXPOINTS;  // longest layout; pair-set rows
constexpr int64_t kOutPoints = 102;                // rows of the molecular processed profile
constexpr int64_t kBaseGrid = 51;                  // grid of the models when no profile is longer
constexpr int64_t kDetected = 102;                 // layout word stored for a detected valid layout

// ---- Message texts ------------------------------------------------------------------------

// The closing summary both routines write after their other messages.
constexpr std::string_view kSummaryVolume =
    "(6X,'ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING ','PARAMETERS.')";

enum : std::size_t {
  kVolume, kProfile, kSummary, kSummaryLayout,         // CRVN_SGPRF1
  kNoSet, kBadSet, kNoPairSet, kBadPairSet, kPairSummary  // CRVN_SGPRF2 (kVolume too)
};
constexpr msg::Message kMessages[] = {
    {2, 1,
     {"(6X,'ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING ','PARAMETER:',/,/,"
      "6X,'CSACVL ','MISSING FOR ',2A4)",
      "WW"},
     {"(6X,'CSACVL ','MISSING FOR ',2A4)", "WW"}},
    {2, 2,
     {"(6X,'ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING ','PARAMETERS:',/,/,"
      "6X,'SIGMA PROFILE OR ELEMENTS MISSING FOR ',2A4)",
      "WW"},
     {"(6X,'SIGMA PROFILE OR ELEMENTS MISSING FOR ',2A4)", "WW"}},
    {0, 3, {kSummaryVolume, ""}},
    {0, 3,
     {"(6X,'ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING ','PARAMETERS:',/,6X,'SIGMA "
      "PROFILE MUST BE ENTERED IN A FORM OF 51 ','ELEMENTS OR ',/,6X,'61 ELEMENTS OR 71 "
      "ELEMENTS OR 81 ELEMENTS. ','THE FIRST',/,6X,'ELEMENT MUST BE ENTERED IN THE FIRST "
      "ROW',' FOR SGPRF1.')",
      ""}},
    {2, 2,
     {"(6X,'ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING ','PARAMETERS:',/,/,"
      "6X,'SIGMA PROFILE MISSING FOR ',2A4)",
      "WW"},
     {"(6X,'SIGMA PROFILE MISSING FOR ',2A4)", "WW"}},
    {2, 3,
     {"(6X,'ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING ','PARAMETERS:',/,/,"
      "6X,'SIGMA PROFILE ELEMENTS MISSING FOR ',2A4,/,6X,'SIGMA PROFILE MUST BE "
      "ENTERED IN A FORM OF 51 ','ELEMENTS OR ',/,6X,'61 ELEMENTS OR 71 ELEMENTS "
      "OR 81 ELEMENTS. ')",
      "WW"},
     {"(6X,'SIGMA PROFILE ELEMENTS MISSING FOR ',2A4,/,6X,'SIGMA PROFILE MUST BE "
      "ENTERED IN A FORM OF 51 ','ELEMENTS OR ',/,6X,'61 ELEMENTS OR 71 ELEMENTS "
      "OR 81 ELEMENTS. ')",
      "WW"}},
    {2, 3,
     {"(6X,'ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING ','PARAMETERS:',/,/,"
      "6X,'SIGMA PROFILE MISSING FOR (',2A4,',',2A4,')')",
      "WWWW"},
     {"(6X,'SIGMA PROFILE MISSING FOR (',2A4,',',2A4,')')", "WWWW"}},
    {2, 4,
     {"(6X,'ACTIVITY COEFFICIENT MODEL COSMO-SAC HAS MISSING ','PARAMETERS:',/,/,"
      "6X,'SIGMA PROFILE ELEMENTS MISSING FOR (',2A4,',',2A4,')',/,6X,'SIGMA "
      "PROFILE MUST BE ENTERED IN A FORM OF 51 ','ELEMENTS OR ',/,6X,'61 ELEMENTS "
      "OR 71 ELEMENTS OR 81 ELEMENTS. ')",
      "WWWW"},
     {"(6X,'SIGMA PROFILE ELEMENTS MISSING FOR (',2A4,',',2A4,')',/,6X,'SIGMA "
      "PROFILE MUST BE ENTERED IN A FORM OF 51 ','ELEMENTS OR ',/,6X,'61 ELEMENTS "
      "OR 71 ELEMENTS OR 81 ELEMENTS. ')",
      "WWWW"}},
    {0, 6, {kSummaryVolume, ""}},
};

// One call's messages: the protocol with the checks' gate arguments.
class Reporter {
 public:
  Reporter()
      : m_(msg::GateSetup{kTag, host::diagnostic_level_address(), host::check_gate_word(),
                          host::error_state_word()}) {}

  // A message about global component c; true when it was written.
  bool component(std::size_t which, int64_t c) {
    const msg::Message& m = kMessages[which];
    if (!m_.ask(m)) return false;
    const host::ComponentId id = host::component_id(c);
    const std::array<msg::Item, 2> items{id.half(0), id.half(1)};
    m_.write(m, items, items);
    return true;
  }
  // A message about a cation-anion pair, the cation named first.
  bool pair(std::size_t which, int64_t cation, int64_t anion) {
    const msg::Message& m = kMessages[which];
    if (!m_.ask(m)) return false;
    const host::ComponentId a = host::component_id(cation), b = host::component_id(anion);
    const std::array<msg::Item, 4> items{a.half(0), a.half(1), b.half(0), b.half(1)};
    m_.write(m, items, items);
    return true;
  }
  // The closing summary after the call's other messages, asked with a cleared state word.
  bool summary(std::size_t which) {
    host::clear_error_state();
    const msg::Message& m = kMessages[which];
    if (!m_.ask(m)) return false;
    m_.write(m, {}, {});
    return true;
  }
  [[nodiscard]] int count() const { return m_.count(); }

 private:
  msg::Messenger m_;
};

// ---- Profiles in parameter rows -------------------------------------------------------------

// A value is absent when its magnitude is at or above the large threshold; a NaN is not a
// usable value either and counts as absent.
bool absent(double v, double rmiss) { return !(std::abs(v) < rmiss); }

// The profile of one component (or pair) in consecutive rows of 12: element k is element
// (k-1) mod 12 + 1 of row (k-1)/12 + 1, each row array read at the column's offset.
class RowProfile {
 public:
  RowProfile(std::span<const double* const> rows, std::size_t offset)
      : rows_(rows), offset_(offset) {}
  [[nodiscard]] double element(int64_t k) const {
    const auto r = static_cast<std::size_t>((k - 1) / kRowLength);
    const auto j = static_cast<std::size_t>((k - 1) % kRowLength);
    return rows_[r][offset_ + j];
  }
  [[nodiscard]] int64_t size() const { return kRowLength * static_cast<int64_t>(rows_.size()); }

 private:
  std::span<const double* const> rows_;
  std::size_t offset_;
};

// The layout rule: rows 1-4 full; row 5 elements 1-3, then 51 points when element 4 is
// absent, else elements 5-12; row 6 element 1, then 61 points when element 2 is absent,
// else elements 3-11 and 71 points when element 12 is absent; row 7 elements 1-9 and 81
// points when element 10 is absent. Read in that order, this is a scan that stops at the
// first absent element: it must be element 52, 62, 72 or 82. Any other first gap, or a
// present 82nd element (longer than every layout), makes the layout invalid: returns 0.
int64_t layout_points(const RowProfile& p, double rmiss) {
  for (int64_t k = 1; k <= kMaxPoints + 1; ++k) {
    if (!absent(p.element(k), rmiss)) continue;
    return (k == 52 || k == 62 || k == 72 || k == 82) ? k - 1 : 0;
  }
  return 0;
}

bool all_absent(const RowProfile& p, double rmiss) {
  for (int64_t k = 1; k <= p.size(); ++k)
    if (!absent(p.element(k), rmiss)) return false;
  return true;
}

// A cavity volume is usable when 0 < V < RMISS (a NaN is not).
bool volume_missing(double v, double rmiss) { return !(v > 0.0 && v < rmiss); }

// LION: some listed component with X > 0 carries a charge.
bool ions_listed(int64_t n, const int64_t* idx, const double* x, const double* charge) {
  for (int64_t i = 1; i <= n; ++i)
    if (x[i - 1] > 0.0 && charge[idx[i - 1] - 1] != 0.0) return true;
  return false;
}

// ---- CRVN_SGPFCK ----------------------------------------------------------------------------

struct SingleSet {
  int64_t n;
  const int64_t* idx;
  const double* x;
  const double* charge;
  std::array<const double*, 9> rows;
  const double* csacvl;
  double* sgnel;
  double* sgwork;  // 102
  double* sgout;   // (102, NCC)
};

RowProfile single_profile(const SingleSet& a, int64_t c) {
  return RowProfile(a.rows, static_cast<std::size_t>(kRowLength * (c - 1)));
}

// The point count a layout word gives: its integer part, 0 for a word below 1 (negative
// words included) or not a number, at most 102.
int64_t layout_word_points(double v) {
  if (!(v >= 1.0)) return 0;
  if (v >= static_cast<double>(kOutPoints)) return kOutPoints;
  return static_cast<int64_t>(v);
}

// Column c of SGOUT from the layout word: E >= 101 takes elements 1..102 as they stand
// (absent ones after the 51st become 0, so a detected profile is left-aligned with zeros
// after its end); a shorter count E is centred; E = 0 gives zeros.
void process_single(const SingleSet& a, int64_t c, double rmiss) {
  const RowProfile p = single_profile(a, c);
  const int64_t e = layout_word_points(a.sgnel[c - 1]);
  double* out = a.sgout + kOutPoints * (c - 1);
  for (int64_t k = 1; k <= e; ++k) a.sgwork[k - 1] = p.element(k);
  if (e >= kOutPoints - 1) {
    for (int64_t k = 1; k <= kOutPoints; ++k) {
      const double v = p.element(k);
      out[k - 1] = (k > kBaseGrid && absent(v, rmiss)) ? 0.0 : v;
    }
    return;
  }
  std::fill(out, out + kOutPoints, 0.0);
  const int64_t h = (kOutPoints - e) / 2;
  std::copy(a.sgwork, a.sgwork + e, out + h);
}

void check_single(const SingleSet& a, int64_t* lion, int64_t* ierr) {
  *lion = ions_listed(a.n, a.idx, a.x, a.charge) ? 1 : 0;
  *ierr = 0;
  const double rmiss = host::large_threshold();
  Reporter report;
  bool layout_reported = false;
  for (int64_t i = 1; i <= a.n; ++i) {
    const int64_t c = a.idx[i - 1];
    if (a.sgnel[c - 1] > 0.0) continue;  // checked before, or given by the host
    bool volume_reported = false;
    if (volume_missing(a.csacvl[c - 1], rmiss))
      volume_reported = report.component(kVolume, c);
    if (layout_points(single_profile(a, c), rmiss) == 0) {
      if (report.component(kProfile, c)) layout_reported = true;
    } else if (!volume_reported) {
      a.sgnel[c - 1] = static_cast<double>(kDetected);
    }
  }
  if (report.count() > 0) {
    if (!report.summary(layout_reported ? kSummaryLayout : kSummary)) return;
    *ierr = 1;
    return;
  }
  for (int64_t i = 1; i <= a.n; ++i) process_single(a, a.idx[i - 1], rmiss);
}

// ---- CRVN_SGB2CK ----------------------------------------------------------------------------

// Status words: a bit code stored as a real, then the point counts of the two sets.
constexpr int64_t kVolumeChecked = 1;
constexpr double kInvalidLayout = 1.0;

// The bit code of a status word: its integer part, 0..7; anything else (a word the host
// never wrote, a NaN) reads as nothing checked.
int64_t code_of(double v) {
  if (!(v >= 0.0 && v < 8.0)) return 0;
  return static_cast<int64_t>(v);
}
void add_bit(double& word, int64_t bit) { word = static_cast<double>(code_of(word) | bit); }
// The point count a status word holds: its integer part; 0 for the invalid-layout value
// 1.0, for less and for a NaN; a count above 81 is taken as 81 (the rows hold no more).
int64_t status_points(double v) {
  if (!(v >= 2.0)) return 0;
  if (v >= static_cast<double>(kMaxPoints)) return kMaxPoints;
  return static_cast<int64_t>(v);
}

// One of the four profile sets: which bit of the status code says it is present and which
// status element holds its count.
struct SetSlot {
  int64_t bit;
  std::size_t element;  // 1 or 2 (0-based element 2 or 3 of the status word)
};
constexpr std::array<SetSlot, 2> kComponentSets{{{2, 1}, {4, 2}}};
constexpr std::array<SetSlot, 2> kPairSets{{{1, 1}, {2, 2}}};

struct DoubleSet {
  int64_t n;
  const int64_t* idx;
  int64_t ncc;
  const double* x;
  const double* charge;
  std::array<std::array<const double*, 7>, 2> rows;       // component sets
  std::array<std::array<const double*, 7>, 2> pair_rows;  // pair sets
  const double* csacvl;
  double* sgstat;                   // (3, NCC)
  double* sgpstat;                  // (3, NCC, NCC)
  std::array<double*, 2> out;       // (NGRIDP, NCC) each
  std::array<double*, 2> pair_out;  // (81, NCC, NCC) each
  double* sgwork;                   // 81

  [[nodiscard]] double* status(int64_t c) const { return sgstat + 3 * (c - 1); }
  [[nodiscard]] std::size_t pair_column(int64_t cation, int64_t anion) const {
    return static_cast<std::size_t>((cation - 1) + ncc * (anion - 1));
  }
  [[nodiscard]] double* pair_status(int64_t cation, int64_t anion) const {
    return sgpstat + 3 * pair_column(cation, anion);
  }
  [[nodiscard]] RowProfile profile(std::size_t set, int64_t c) const {
    return RowProfile(rows[set], static_cast<std::size_t>(kRowLength * (c - 1)));
  }
  [[nodiscard]] RowProfile pair_profile(std::size_t set, int64_t cation, int64_t anion) const {
    return RowProfile(pair_rows[set],
                      static_cast<std::size_t>(kRowLength) * pair_column(cation, anion));
  }
  [[nodiscard]] int64_t global(int64_t i) const { return idx[i - 1]; }
  [[nodiscard]] bool present(int64_t i) const { return x[i - 1] > 0.0; }
  [[nodiscard]] double z(int64_t i) const { return charge[global(i) - 1]; }
};

// Calls fn(cation, anion) with global numbers for every listed cation with X > 0 (list
// order) and every listed anion with X > 0 (list order within).
template <class Fn>
void for_each_pair(const DoubleSet& a, Fn&& fn) {
  for (int64_t i = 1; i <= a.n; ++i) {
    if (!a.present(i) || !(a.z(i) > 0.0)) continue;
    for (int64_t j = 1; j <= a.n; ++j)
      if (a.present(j) && a.z(j) < 0.0) fn(a.global(i), a.global(j));
  }
}

// Layout detection of one set into its status word: nothing when every value is absent,
// else the count and the set's bit, or the invalid-layout value.
void detect(const RowProfile& p, double* status, const SetSlot& slot, double rmiss) {
  if ((code_of(status[0]) & slot.bit) != 0) return;
  if (all_absent(p, rmiss)) return;
  const int64_t points = layout_points(p, rmiss);
  if (points == 0) {
    status[slot.element] = kInvalidLayout;
    return;
  }
  status[slot.element] = static_cast<double>(points);
  add_bit(status[0], slot.bit);
}

// Column of `rows` rows from a profile of E points: centred when (rows - E)/2 >= 1, else
// the first min(E, rows) points; zeros elsewhere. E = 0 (no usable set) gives zeros. The
// points pass through the work vector (81 reals).
void place(const RowProfile& p, int64_t e, double* column, int64_t rows, double* work) {
  std::fill(column, column + rows, 0.0);
  if (e == 0) return;
  for (int64_t k = 1; k <= e; ++k) work[k - 1] = p.element(k);
  const int64_t h = (rows - e) / 2;
  if (h >= 1)
    std::copy(work, work + e, column + h);
  else
    std::copy(work, work + std::min(e, rows), column);
}

void check_double(const DoubleSet& a, const int64_t* ngridp, int64_t* lion, int64_t* ngrid,
                  int64_t* ierr) {
  if (!ions_listed(a.n, a.idx, a.x, a.charge)) {
    *lion = 0;
    *ngrid = kBaseGrid;
    *ierr = 0;
    return;
  }
  *lion = 1;
  *ierr = 0;
  const double rmiss = host::large_threshold();
  Reporter report;

  // Cavity volumes not yet checked.
  for (int64_t i = 1; i <= a.n; ++i) {
    if (!a.present(i)) continue;
    const int64_t c = a.global(i);
    double* st = a.status(c);
    if ((code_of(st[0]) & kVolumeChecked) != 0) continue;
    if (volume_missing(a.csacvl[c - 1], rmiss))
      report.component(kVolume, c);
    else
      add_bit(st[0], kVolumeChecked);
  }

  // Layouts of the sets not yet found present.
  for (std::size_t s = 0; s < 2; ++s) {
    for (int64_t i = 1; i <= a.n; ++i)
      if (a.present(i) && a.z(i) == 0.0)
        detect(a.profile(s, a.global(i)), a.status(a.global(i)), kComponentSets[s], rmiss);
    for_each_pair(a, [&](int64_t cat, int64_t an) {
      detect(a.pair_profile(s, cat, an), a.pair_status(cat, an), kPairSets[s], rmiss);
    });
  }

  // Components without a set, or with an invalid one.
  for (int64_t i = 1; i <= a.n; ++i) {
    if (!a.present(i) || a.z(i) != 0.0) continue;
    const int64_t c = a.global(i);
    const double* st = a.status(c);
    if ((code_of(st[0]) & (kComponentSets[0].bit | kComponentSets[1].bit)) == 0)
      report.component(kNoSet, c);
    else if (st[1] == kInvalidLayout || st[2] == kInvalidLayout)
      report.component(kBadSet, c);
  }
  for_each_pair(a, [&](int64_t cat, int64_t an) {
    const double* st = a.pair_status(cat, an);
    if ((code_of(st[0]) & (kPairSets[0].bit | kPairSets[1].bit)) == 0)
      report.pair(kNoPairSet, cat, an);
    else if (st[1] == kInvalidLayout || st[2] == kInvalidLayout)
      report.pair(kBadPairSet, cat, an);
  });
  if (report.count() > 0) {
    if (report.summary(kPairSummary)) *ierr = 1;
    return;
  }

  // Grid size: the longest neutral profile when one exceeds 51 points, otherwise the
  // longest pair profile.
  int64_t m = kBaseGrid;
  bool raised = false;
  auto widen = [&](const double* st) {
    const int64_t e = std::max(status_points(st[1]), status_points(st[2]));
    if (e > m) {
      m = e;
      raised = true;
    }
  };
  for (int64_t i = 1; i <= a.n; ++i)
    if (a.z(i) == 0.0) widen(a.status(a.global(i)));
  if (!raised) for_each_pair(a, [&](int64_t cat, int64_t an) { widen(a.pair_status(cat, an)); });
  *ngrid = m;
  if (!raised) return;  // the model reads the 51-point rows directly

  // Placement. NGRIDP is read only now: a host that passes NGRID there places on the grid
  // just decided. Pair profiles go into columns of 81 rows, centred, so that none is cut
  // when the grid came from the neutral components alone.
  const int64_t rows = *ngridp;
  for (std::size_t s = 0; s < 2; ++s) {
    const std::size_t el = kComponentSets[s].element;
    if (rows >= 1) {
      for (int64_t i = 1; i <= a.n; ++i) {
        if (!a.present(i) || a.z(i) != 0.0) continue;
        const int64_t c = a.global(i);
        place(a.profile(s, c), status_points(a.status(c)[el]), a.out[s] + rows * (c - 1), rows,
              a.sgwork);
      }
    }
    for_each_pair(a, [&](int64_t cat, int64_t an) {
      place(a.pair_profile(s, cat, an), status_points(a.pair_status(cat, an)[el]),
            a.pair_out[s] + kMaxPoints * static_cast<int64_t>(a.pair_column(cat, an)), kMaxPoints,
            a.sgwork);
    });
  }
}

}  // namespace
}  // namespace corvane::cosmosac

namespace corvane::msg::catalog {
const Table cosmosac_profile_check{"cosmosac/profile_check.cpp", cosmosac::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_SGPFCK(
    const int64_t* N, const int64_t* IDX, const void* /*UNUSED3*/, const double* X,
    const double* CHARGE, const double* SGPRF1, const double* SGPRF2, const double* SGPRF3,
    const double* SGPRF4, const double* SGPRF5, const double* SGPRF6, const double* SGPRF7,
    const double* SGPRF8, const double* SGPRF9, const double* CSACVL, double* SGNEL, double* SGWORK,
    double* SGOUT, int64_t* LION, int64_t* IERR) {
  corvane::frame::pre::Entry("CRVN_SGPFCK").list(N, IDX, corvane::host::ncc());
  using namespace corvane;
  frame::guarded([&] {
    const cosmosac::SingleSet a{
        *N,
        IDX,
        X,
        CHARGE,
        {SGPRF1, SGPRF2, SGPRF3, SGPRF4, SGPRF5, SGPRF6, SGPRF7, SGPRF8, SGPRF9},
        CSACVL,
        SGNEL,
        SGWORK,
        SGOUT};
    cosmosac::check_single(a, LION, IERR);
  });
}

extern "C" CORVANE_API void CRVN_SGB2CK(
    const int64_t* N, const int64_t* IDX, const int64_t* NCC, const double* X, const double* CHARGE,
    const double* SGA1, const double* SGA2, const double* SGA3, const double* SGA4,
    const double* SGA5, const double* SGA6, const double* SGA7, const double* SGB1,
    const double* SGB2, const double* SGB3, const double* SGB4, const double* SGB5,
    const double* SGB6, const double* SGB7, const double* CSACVL, double* SGSTAT,
    const int64_t* NGRIDP, double* SGWORK, double* SGOUTA, double* SGOUTB, const double* SGPA1,
    const double* SGPA2, const double* SGPA3, const double* SGPA4, const double* SGPA5,
    const double* SGPA6, const double* SGPA7, const double* SGPB1, const double* SGPB2,
    const double* SGPB3, const double* SGPB4, const double* SGPB5, const double* SGPB6,
    const double* SGPB7, double* SGPSTAT, double* SGPOUTA, double* SGPOUTB, int64_t* LION,
    int64_t* NGRID, int64_t* IERR) {
  corvane::frame::pre::Entry("CRVN_SGB2CK")
      .list(N, IDX, *NCC)
      .scalar("NGRIDP", NGRIDP, -corvane::frame::pre::kMaxCount, corvane::frame::pre::kMaxCount,
              "-2^30..2^30");
  using namespace corvane;
  frame::guarded([&] {
    const cosmosac::DoubleSet a{
        *N,
        IDX,
        *NCC,
        X,
        CHARGE,
        {{{SGA1, SGA2, SGA3, SGA4, SGA5, SGA6, SGA7}, {SGB1, SGB2, SGB3, SGB4, SGB5, SGB6, SGB7}}},
        {{{SGPA1, SGPA2, SGPA3, SGPA4, SGPA5, SGPA6, SGPA7},
          {SGPB1, SGPB2, SGPB3, SGPB4, SGPB5, SGPB6, SGPB7}}},
        CSACVL,
        SGSTAT,
        SGPSTAT,
        {SGOUTA, SGOUTB},
        {SGPOUTA, SGPOUTB},
        SGWORK};
    cosmosac::check_double(a, NGRIDP, LION, NGRID, IERR);
  });
}
