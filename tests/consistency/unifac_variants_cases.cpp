// The modified UNIFAC forms in the consistency suite: Dortmund (CRVN_GM14G), PSRK and VTPR
// (CRVN_GM12PS, KMODEL = 1 and 2) and Lyngby (CRVN_GM14L), with the modified UNIFAC
// (Dortmund) R, Q and a, b, c of the DDBST published list for CH3, CH2, OH, H2O, ACH, ACCH3
// (the same numbers serve the other forms).
#include <limits>
#include <memory>

#include "consistency/consistency.hpp"
#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/unifac_variant_fixture.hpp"

namespace corvane::consistency {
namespace {

namespace uv = unifac_variants;

enum class Form { dortmund, psrk, vtpr, lyngby };

Model variant(std::string name, Form form, std::vector<std::vector<double>> comps,
              std::vector<State> states) {
  const auto n = static_cast<int64_t>(comps.size());
  auto counts = std::make_shared<std::vector<double>>();
  for (const auto& c : comps) counts->insert(counts->end(), c.begin(), c.end());
  auto ar = std::make_shared<corvane_unifac_arrays>();
  Model m;
  m.name = std::move(name);
  m.n = n;
  m.setup = [n, counts, ar, form] {
    corvane_host_reset(n);
    corvane_host_set_print_echo(0);
    corvane_host_set_word('S', 20, 1);  // the error-state word as the host keeps it
    corvane_unifac_set s{};
    s.ng = 6;
    s.main_group = uv::kMain;
    s.R = uv::kR;
    s.Q = uv::kQ;
    s.nmain = 5;
    s.a = uv::kA;
    s.b = uv::kB;
    s.c = uv::kC;
    s.counts = counts->data();
    s.r_exponent = form == Form::dortmund ? 0.75 : form == Form::lyngby ? 2.0 / 3.0 : 0.0;
    corvane_host_unifac_setup(1, &s, uv::kGroupNames, nullptr);
    corvane_host_unifac_arrays(1, ar.get());
  };
  m.eval = [n, ar, form](double t, const std::vector<double>& x, const std::vector<int64_t>& idx,
                         Result& out) {
    // NaN until written: a call that returns without results fails every identity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto run = [&](auto call) {
      call.ar = *ar, call.ng = 6, call.iprint = 4;
      call.set(t, x, idx, 3);
      call.gama.assign(static_cast<std::size_t>(n), nan);
      call.dgama = call.gama;
      call.gpair.assign(static_cast<std::size_t>(n * n), nan);
      call.dgpair = call.gpair;
      call.call();
      out.gama = std::move(call.gama), out.dgama = std::move(call.dgama);
      out.gpair = std::move(call.gpair), out.dgpair = std::move(call.dgpair);
    };
    switch (form) {
      case Form::dortmund:
        run(corvane_test::Gm14g{});
        break;
      case Form::psrk:
      case Form::vtpr: {
        corvane_test::Gm12ps call;
        call.kmodel = form == Form::vtpr ? 2 : 1;
        run(std::move(call));
        break;
      }
      case Form::lyngby:
        run(corvane_test::Gm14l{});
        break;
    }
  };
  m.states = std::move(states);
  return m;
}

const std::vector<double> kHexane = {2, 4, 0, 0, 0, 0};

std::vector<Model> models() {
  std::vector<Model> out;
  const struct {
    const char* name;
    Form form;
  } forms[] = {{"Dortmund", Form::dortmund},
               {"Psrk", Form::psrk},
               {"Vtpr", Form::vtpr},
               {"Lyngby", Form::lyngby}};
  for (const auto& f : forms) {
    out.push_back(variant(std::string(f.name) + "EthanolWater", f.form, {uv::kEthanol, uv::kWater},
                          {{298.15, {0.3, 0.7}}, {350.0, {0.85, 0.15}}}));
    out.push_back(variant(std::string(f.name) + "FourComponents", f.form,
                          {uv::kEthanol, uv::kWater, uv::kToluene, kHexane},
                          // The last state lacks ethanol and toluene (groups OH, ACH and
                          // ACCH3 absent from the mixture).
                          {{310.0, {0.2, 0.3, 0.25, 0.25}},
                           {340.0, {0.05, 0.05, 0.6, 0.3}},
                           {325.0, {0.0, 0.55, 0.0, 0.45}}}));
  }
  return out;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(UnifacVariants, Consistency, ::testing::ValuesIn(models()),
                         [](const ::testing::TestParamInfo<Model>& p) { return p.param.name; });

}  // namespace corvane::consistency
