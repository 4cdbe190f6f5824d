#include "unifac/variant.hpp"

#include <utility>

namespace corvane::unifac::variant {

namespace {
// Sends M3 or M4 for group g with the form's long and short items.
void send_group_message(const msg::Message& text, const GroupMessages& m, int64_t nset,
                        int64_t ids, int64_t g, msg::Messenger& mess) {
  const auto id = group_words(ids, g);
  const msg::Item short_items[] = {nset, id[0].view(), id[1].view()};
  if (m.named) {
    const msg::Item long_items[] = {m.name, nset, id[0].view(), id[1].view()};
    mess.send(text, long_items, short_items);
  } else {
    mess.send(text, short_items);
  }
}
}  // namespace

bool check_groups(int64_t ng, const double* nu, double* q, double* r, double marker,
                  double deflt, int64_t ids, const GroupMessages& m, int64_t nset,
                  msg::Messenger& mess, int64_t* kstat) {
  for (int64_t g = 1; g <= ng; ++g) {
    if (nu[g - 1] == 0.0) continue;
    if (q[g - 1] == marker) {
      if (probe_return(kstat)) return false;
      q[g - 1] = deflt;
      send_group_message(*m.m3, m, nset, ids, g, mess);
    }
    if (r[g - 1] == marker) {
      if (probe_return(kstat)) return false;
      r[g - 1] = deflt;
      send_group_message(*m.m4, m, nset, ids, g, mess);
    }
  }
  return true;
}

double add_listed_residuals(const frame::Frame& f, const Groups& g, const Scratch& s,
                            const double* psi, const double* d, double sn, frame::Selection sel,
                            double* gama, double* dgama) {
  if (f.n < 1) return 0.0;
  const Interactions in{g.ng, g.q, psi, d, 1.0};
  const double stot = mixture_weights(in, s, f.n, sn, [&](int64_t j) {
    return std::pair{f.xi(j), g.of(f.global(j))};
  });
  mixture(in, s, stot, sel.derivatives);
  const PureParts pure(in, s, f.n, sel.values, sel.derivatives,
                       [&](int64_t i) { return g.of(f.global(i)); });
  for (int64_t i = 1; i <= f.n; ++i) {
    const Residual r = pure.against(s, stot, i, sel.values, sel.derivatives);
    if (sel.values) gama[i - 1] += r.value;
    if (sel.derivatives) dgama[i - 1] += r.deriv;
  }
  return stot;
}

}  // namespace corvane::unifac::variant
