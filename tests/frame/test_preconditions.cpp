// Argument preconditions, in a build with CORVANE_CHECK_PRECONDITIONS: a breach stops the
// process with one line naming the routine and the argument, before anything is read out
// of bounds. Without the option the checks do not exist and the test is skipped.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"

namespace {

// A van Laar or NRTL call on two global components, with the list and positions given.
struct Call {
  int64_t n = 2, nrow = 2, ncol = 2;
  std::vector<int64_t> idx = {1, 2}, irow = {1, 2}, icol = {1, 2};
  std::vector<double> x = std::vector<double>(4, 0.25), par = std::vector<double>(80, 0.0);
  std::vector<double> out = std::vector<double>(64, 0.0);
  void gm04() {
    const double t = 300.0;
    const int64_t kcal = 3;
    double* o = out.data();
    CRVN_GM04(&t, x.data(), &n, &nrow, &ncol, idx.data(), irow.data(), icol.data(), par.data(),
              &kcal, nullptr, o, o + 16, o + 32, o + 48);
  }
  void gm20() {
    const double t = 300.0;
    const int64_t kcal = 1;
    std::vector<double> work(5 * 4), gamfix(2, 1e35);
    double* o = out.data();
    CRVN_GM20(&t, x.data(), &n, &nrow, &ncol, idx.data(), irow.data(), icol.data(), work.data(),
              &kcal, nullptr, nullptr, o, o + 16, o + 32, o + 48, par.data(), gamfix.data());
  }
};

TEST(Preconditions, ABreachStopsWithOneLineNamingRoutineAndArgument) {
#if !CORVANE_CHECK_PRECONDITIONS
  GTEST_SKIP() << "built without CORVANE_CHECK_PRECONDITIONS";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  corvane_host_reset(2);
  struct Case {
    std::function<void(Call&)> breach;
    const char* line;
  };
  const Case cases[] = {
      {[](Call& c) {
         c.idx[1] = 3;
         c.gm04();
       },
       "^corvane: CRVN_GM04: precondition IDX\\(2\\) = 3 in 1\\.\\.NCC \\(1\\.\\.2\\) does not "
       "hold\n$"},
      {[](Call& c) {
         c.idx[0] = 0;
         c.gm04();
       },
       "^corvane: CRVN_GM04: precondition IDX\\(1\\) = 0 in 1\\.\\.NCC \\(1\\.\\.2\\) does not "
       "hold\n$"},
      {[](Call& c) {
         c.irow[1] = 3;
         c.gm04();
       },
       "^corvane: CRVN_GM04: precondition IROW\\(2\\) = 3 in 1\\.\\.N \\(1\\.\\.2\\) does not "
       "hold\n$"},
      {[](Call& c) {
         c.icol[0] = -1;
         c.gm04();
       },
       "^corvane: CRVN_GM04: precondition ICOL\\(1\\) = -1 in 1\\.\\.N \\(1\\.\\.2\\) does not "
       "hold\n$"},
      {[](Call& c) {
         c.n = -1;
         c.gm04();
       },
       "^corvane: CRVN_GM04: precondition N = -1 in 0\\.\\.2\\^30 \\(0\\.\\.1073741824\\) does not "
       "hold\n$"},
      // Redlich-Kister's work array is NCC x NCC x 5, indexed by list position.
      {[](Call& c) {
         c.n = 3;
         c.idx = {1, 2, 1};
         c.ncol = 0;
         c.gm20();
       },
       "^corvane: CRVN_GM20: precondition N = 3 in 0\\.\\.NCC \\(0\\.\\.2\\) does not hold\n$"},
  };
  for (const Case& k : cases) {
    EXPECT_DEATH(
        {
          Call c;
          k.breach(c);
        },
        k.line);
  }
  // In range, including NCOL < 0 and NCOL = 0 with any NROW: no stop.
  Call ok;
  ok.ncol = -1;
  ok.gm04();
  ok.ncol = 0;
  ok.nrow = 7;
  ok.gm04();
}

}  // namespace
