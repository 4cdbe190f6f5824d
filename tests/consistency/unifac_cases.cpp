// UNIFAC (standard form) in the consistency suite, with the original-UNIFAC parameters of
// Hansen et al. (1991) for CH3, CH2, OH, H2O, ACH, ACCH3, CH3CO.
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/threads.hpp"

namespace corvane::consistency {
namespace {

const char* const kNames[] = {"CH3", "CH2", "OH", "H2O", "ACH", "ACCH3", "CH3CO"};
const int64_t kMain[] = {1, 1, 2, 3, 4, 5, 6};
const double kR[] = {0.9011, 0.6744, 1.0, 0.92, 0.5313, 1.2663, 1.6724};
const double kQ[] = {0.848, 0.540, 1.2, 1.4, 0.400, 0.968, 1.488};
// a(n,m) of main groups CH2, OH, H2O, ACH, ACCH2, CH2CO; column-major, n the row.
const double kA[] = {
    0.0,    156.4,  300.0,  -11.12, -69.70, 26.76,   // m = CH2
    986.5,  0.0,    -229.1, 636.1,  803.2,  164.5,   // m = OH
    1318.0, 353.5,  0.0,    903.8,  5695.0, 472.5,   // m = H2O
    61.13,  89.60,  362.3,  0.0,    -146.8, 140.1,   // m = ACH
    76.50,  25.82,  377.6,  167.0,  0.0,    365.8,   // m = ACCH2
    476.4,  84.00,  -195.4, 25.77,  -52.10, 0.0,     // m = CH2CO
};

Model unifac(std::string name, std::vector<std::vector<double>> comps, std::vector<State> states) {
  const auto n = static_cast<int64_t>(comps.size());
  auto counts = std::make_shared<std::vector<double>>();
  for (const auto& c : comps) counts->insert(counts->end(), c.begin(), c.end());
  auto regions = std::make_shared<std::vector<int64_t>>();  // KWORK by lane
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n, counts, regions] {
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
    corvane_unifac_set s{};
    s.ng = 7;
    s.main_group = kMain;
    s.R = kR;
    s.Q = kQ;
    s.nmain = 6;
    s.a = kA;
    s.counts = counts->data();
    corvane_host_unifac_setup(1, &s, kNames, nullptr);
    // A scratch region of its own for each lane of the concurrent-call test (lane 0 takes
    // the one the set-up reserved); KWORK counts from property-work element 1.
    regions->assign(1, corvane_host_unifac_kwork());
    const int64_t base = corvane_host_word('W', 1), size = 7 * 7 + 12 * 7;
    for (int k = 1; k <= test::kThreads; ++k)
      regions->push_back(corvane_host_work_alloc(size) - 1 - base);
  };
  m.eval = [regions](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                     Result& out) {
    corvane_test::Gm12r4 call;
    call.iprint = 4;
    call.host_kwork = false;
    call.kwork = (*regions)[static_cast<std::size_t>(test::lane())];
    call_into(call, t, x, idx, out);
  };
  m.states = std::move(states);
  return m;
}

const std::vector<double> kEthanol = {1, 1, 1, 0, 0, 0, 0};
const std::vector<double> kWater = {0, 0, 0, 1, 0, 0, 0};
const std::vector<double> kToluene = {0, 0, 0, 0, 5, 1, 0};
const std::vector<double> kAcetone = {1, 0, 0, 0, 0, 0, 1};
const std::vector<double> kHexane = {2, 4, 0, 0, 0, 0, 0};

std::vector<Model> models() {
  return {
      unifac("UnifacEthanolWater", {kEthanol, kWater},
             {{298.15, {0.3, 0.7}}, {350.0, {0.85, 0.15}}}),
      unifac("UnifacFiveComponents", {kEthanol, kWater, kToluene, kAcetone, kHexane},
             // The last state lacks ethanol and toluene: the groups OH, ACH and ACCH3 are
             // absent from the mixture but still move with their components' amounts.
             {{310.0, {0.2, 0.3, 0.1, 0.25, 0.15}},
              {340.0, {0.05, 0.05, 0.3, 0.3, 0.3}},
              {325.0, {0.0, 0.4, 0.0, 0.35, 0.25}}}),
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Unifac, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
