// The call frame shared by the model routines: calculation-code decoding, column-major
// parameter views addressed by global component numbers, the frame arguments and the
// pair-matrix loops, and the guard that keeps C++ exceptions inside the library.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace corvane::frame {

// What a calculation code asks for.
struct Selection {
  bool values = false;       // GAMA (and GPAIR)
  bool derivatives = false;  // DGAMA (and DGPAIR)
  [[nodiscard]] bool any() const { return values || derivatives; }
};

// A family's rule for KCAL, kept as data: the meaning of 0..3 and of the codes below 0
// and above 3.
struct CalcRule {
  std::array<Selection, 4> small;
  Selection negative;
  Selection above3;
  [[nodiscard]] constexpr Selection decode(int64_t kcal) const {
    if (kcal < 0) return negative;
    if (kcal > 3) return above3;
    return small[static_cast<std::size_t>(kcal)];
  }
};

inline constexpr Selection kNone{false, false};
inline constexpr Selection kValues{true, false};
inline constexpr Selection kDerivs{false, true};
inline constexpr Selection kBoth{true, true};

// The common rule: 1 or 3 select ln gamma, 2 or more the derivatives.
inline constexpr CalcRule kCommonRule{{kNone, kValues, kDerivs, kBoth}, kNone, kDerivs};

// Per-component parameters P(K, NCC): element k of global component c.
template <class T = const double>
class ComponentView {
 public:
  ComponentView(T* base, int64_t k) : base_(base), k_(k) {}
  T& operator()(int64_t k, int64_t c) const { return base_[(k - 1) + k_ * (c - 1)]; }
  T& operator()(int64_t c) const { return base_[k_ * (c - 1)]; }  // element 1

 private:
  T* base_;
  int64_t k_;
};

// Binary parameters P(K, NCC, NCC): element k of the ordered pair (c1, c2).
template <class T = const double>
class PairView {
 public:
  PairView(T* base, int64_t k, int64_t ncc) : base_(base), k_(k), ncc_(ncc) {}
  T& operator()(int64_t k, int64_t c1, int64_t c2) const {
    return base_[(k - 1) + k_ * (c1 - 1) + k_ * ncc_ * (c2 - 1)];
  }

 private:
  T* base_;
  int64_t k_;
  int64_t ncc_;
};

// The eight frame arguments, dereferenced. Positions are 1-based as in the formulas.
struct Frame {
  double t;
  const double* x;
  int64_t n;
  int64_t nrow;
  int64_t ncol;
  const int64_t* idx;
  const int64_t* irow;
  const int64_t* icol;

  Frame(const double* T, const double* X, const int64_t* N, const int64_t* NROW,
        const int64_t* NCOL, const int64_t* IDX, const int64_t* IROW, const int64_t* ICOL)
      : t(*T), x(X), n(*N), nrow(*NROW), ncol(*NCOL), idx(IDX), irow(IROW), icol(ICOL) {}

  [[nodiscard]] double xi(int64_t i) const { return x[i - 1]; }
  [[nodiscard]] int64_t global(int64_t i) const { return idx[i - 1]; }
  [[nodiscard]] bool wants_pairs() const { return ncol != 0 && nrow >= 1; }
  // Element (l, h) of a pair matrix with leading dimension NROW.
  [[nodiscard]] std::size_t pair_index(int64_t l, int64_t h) const {
    return static_cast<std::size_t>((l - 1) + nrow * (h - 1));
  }
};

// Calls fn(i) for the other listed components of i in the frame's order: 1..i-1, i+1..N.
template <class Fn>
void for_others(int64_t i, int64_t n, Fn&& fn) {
  for (int64_t j = 1; j < i; ++j) fn(j);
  for (int64_t j = i + 1; j <= n; ++j) fn(j);
}

// One pair-matrix element to fill: row l, column h, their list positions and global
// numbers (row component = solvent, column component = the infinitely dilute one).
struct PairCell {
  int64_t l, h;
  int64_t row_pos, col_pos;
  int64_t row_global, col_global;
  std::size_t index;  // into GPAIR / DGPAIR
};

// Calls fn(cell) for every element of the NROW x NCOL leading block, rows outer, when the
// frame asks for pair matrices.
template <class Fn>
void for_each_pair(const Frame& f, Fn&& fn) {
  if (!f.wants_pairs()) return;
  for (int64_t l = 1; l <= f.nrow; ++l) {
    const int64_t rp = f.irow[l - 1];
    for (int64_t h = 1; h <= f.ncol; ++h) {
      const int64_t cp = f.icol[h - 1];
      fn(PairCell{l, h, rp, cp, f.idx[rp - 1], f.idx[cp - 1], f.pair_index(l, h)});
    }
  }
}

// The same block with columns outer and rows inner, for the routines that fill it in that
// order.
template <class Fn>
void for_each_pair_by_column(const Frame& f, Fn&& fn) {
  if (!f.wants_pairs()) return;
  for (int64_t h = 1; h <= f.ncol; ++h) {
    const int64_t cp = f.icol[h - 1];
    for (int64_t l = 1; l <= f.nrow; ++l) {
      const int64_t rp = f.irow[l - 1];
      fn(PairCell{l, h, rp, cp, f.idx[rp - 1], f.idx[cp - 1], f.pair_index(l, h)});
    }
  }
}

// Runs an exported routine's body; no exception crosses the C boundary. The only ones
// possible are allocation failures in message or trace formatting, after which the
// routine's outputs are left as far as it got. (A built-in text that does not parse never
// gets here: msg::render stops a checking build on it and writes nothing in a release one.)
template <class Fn>
void guarded(Fn&& body) noexcept {
  try {
    body();
  } catch (...) {  // NOLINT(bugprone-empty-catch)
  }
}

}  // namespace corvane::frame
