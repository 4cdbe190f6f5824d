// The C interface of include/corvane/vle.h over corvane::VleSystem. Nothing thrown crosses
// it: every failure becomes a status and a text.
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "corvane/vle.h"
#include "corvane/vle.hpp"

#include "c_handle.hpp"
#include "c_text.hpp"

struct corvane_vle {
  corvane::VleSystem system;
};

// The C codes are the C++ enumerators' values.
static_assert(static_cast<int>(corvane::Azeotrope::Kind::minimum_boiling) == CORVANE_VLE_MINIMUM_BOILING &&
              static_cast<int>(corvane::Azeotrope::Kind::maximum_boiling) == CORVANE_VLE_MAXIMUM_BOILING &&
              static_cast<int>(corvane::Azeotrope::Kind::saddle) == CORVANE_VLE_SADDLE &&
              static_cast<int>(corvane::Azeotrope::Kind::tangent) == CORVANE_VLE_TANGENT);
static_assert(static_cast<int>(corvane::Flash::Phase::liquid) == CORVANE_VLE_LIQUID &&
              static_cast<int>(corvane::Flash::Phase::vapour) == CORVANE_VLE_VAPOUR &&
              static_cast<int>(corvane::Flash::Phase::two_phase) == CORVANE_VLE_TWO_PHASE);

namespace {

using corvane::capi::set_text;

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += (s.empty() ? "" : "\n") + l;
  return s;
}

int status_of(const corvane::ModelError& e) {
  if (dynamic_cast<const corvane::VleNoSolution*>(&e) != nullptr) return CORVANE_VLE_NO_SOLUTION;
  switch (e.kind()) {
    case corvane::ModelError::Kind::reported: return CORVANE_MODEL_REPORTED;
    case corvane::ModelError::Kind::not_finite: return CORVANE_MODEL_NOT_FINITE;
    default: return CORVANE_MODEL_BAD_INPUT;
  }
}

std::string message_of(const corvane::ModelError& e) {
  std::string s = e.what();
  for (const auto& m : e.messages()) s += "\n" + m;
  return s;
}

// Runs f (which returns the warnings of its result) with every failure turned into a status.
template <class F>
int guarded(char* err, size_t errlen, F&& f) {
  set_text(err, errlen, "");
  try {
    set_text(err, errlen, joined(f()));
    return CORVANE_MODEL_OK;
  } catch (const corvane::ModelError& e) {
    set_text(err, errlen, message_of(e));
    return status_of(e);
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
  } catch (...) {
    set_text(err, errlen, "unknown failure");
  }
  return CORVANE_MODEL_BAD_INPUT;
}

template <class F>
corvane_vle* make(char* err, size_t errlen, F&& f) {
  set_text(err, errlen, "");
  try {
    return new corvane_vle{f()};
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
  } catch (...) {
    set_text(err, errlen, "unknown failure");
  }
  return nullptr;
}

void copy_out(const std::vector<double>& v, double* out) {
  if (out != nullptr) std::copy(v.begin(), v.end(), out);
}


// A kind of point or sweep: at fixed T (CORVANE_VLE_PXY) or at fixed P (CORVANE_VLE_TXY).
void check_kind(int kind) {
  if (kind != CORVANE_VLE_PXY && kind != CORVANE_VLE_TXY)
    throw corvane::ModelError("unknown kind " + std::to_string(kind) +
                                  " (CORVANE_VLE_PXY: at fixed T, CORVANE_VLE_TXY: at fixed P)", "kind");
}

// The split flag and the two liquids of a point (NaN when it has one liquid); any may be null.
template <class Liquids>
void copy_liquids(bool is_split, const Liquids& liquids, std::size_t n, int* split, double* x_a,
                  double* x_b) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (split != nullptr) *split = is_split ? 1 : 0;
  for (const auto& [k, out] : {std::pair{std::size_t{0}, x_a}, std::pair{std::size_t{1}, x_b}})
    if (out != nullptr) {
      if (is_split) std::copy(liquids[k].x.begin(), liquids[k].x.end(), out);
      else std::fill(out, out + n, nan);
    }
}

}  // namespace

extern "C" {

corvane_vle* corvane_vle_from_json(const char* json_text, char* err, size_t errlen) {
  if (json_text == nullptr) {
    set_text(err, errlen, "no JSON text (NULL)");
    return nullptr;
  }
  return make(err, errlen, [&] { return corvane::VleSystem::from_json(json_text); });
}

corvane_vle* corvane_vle_from_file(const char* path, char* err, size_t errlen) {
  if (path == nullptr) {
    set_text(err, errlen, "no file name (NULL)");
    return nullptr;
  }
  return make(err, errlen, [&] { return corvane::VleSystem::from_file(path); });
}

corvane_vle* corvane_vle_from_model(const corvane_model* model, const char* vapour_pressure_json,
                                    char* err, size_t errlen) {
  if (model == nullptr || vapour_pressure_json == nullptr) {
    set_text(err, errlen, model == nullptr ? "no model (NULL)" : "no vapour-pressure JSON (NULL)");
    return nullptr;
  }
  return make(err, errlen, [&] {
    const corvane::Model& m = model->model;
    return corvane::VleSystem(m, corvane::vapour_pressures_from_json(vapour_pressure_json,
                                                                     m.components()));
  });
}

void corvane_vle_free(corvane_vle* vle) { delete vle; }

int64_t corvane_vle_size(const corvane_vle* vle) {
  return vle == nullptr ? 0 : static_cast<int64_t>(vle->system.size());
}

const char* corvane_vle_component(const corvane_vle* vle, int64_t i) {
  if (vle == nullptr || i < 0 || i >= static_cast<int64_t>(vle->system.size())) return nullptr;
  return vle->system.components()[static_cast<std::size_t>(i)].c_str();
}

int corvane_vle_vapour_pressure(const corvane_vle* vle, double t, double* p_sat,
                                double* dln_p_sat_dt, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (vle == nullptr) throw corvane::ModelError("no VLE system (NULL)", "vle");
    const std::size_t n = vle->system.size();
    std::vector<double> p(n), d(n);
    for (std::size_t i = 0; i < n; ++i) {
      p[i] = vle->system.vapour_pressure(i).pressure(t);
      d[i] = vle->system.vapour_pressure(i).dln_pressure_dT(t);
    }
    copy_out(p, p_sat);
    copy_out(d, dln_p_sat_dt);
    return std::vector<std::string>{};
  });
}

int corvane_vle_bubble_pressure(const corvane_vle* vle, double t, const double* x, double* p,
                                double* y, double* ln_gamma, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (vle == nullptr || x == nullptr)
      throw corvane::ModelError(vle == nullptr ? "no VLE system (NULL)" : "no mole fractions (NULL)",
                                vle == nullptr ? "vle" : "x");
    const auto b = vle->system.bubble_pressure(t, std::span<const double>(x, vle->system.size()));
    if (p != nullptr) *p = b.P;
    copy_out(b.y, y);
    copy_out(b.ln_gamma, ln_gamma);
    return b.warnings;
  });
}

int corvane_vle_bubble_temperature(const corvane_vle* vle, double p, const double* x,
                                   double t_guess, double* t, double* y, double* ln_gamma,
                                   char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (vle == nullptr || x == nullptr)
      throw corvane::ModelError(vle == nullptr ? "no VLE system (NULL)" : "no mole fractions (NULL)",
                                vle == nullptr ? "vle" : "x");
    std::optional<double> guess;
    if (t_guess > 0.0) guess = t_guess;
    const auto b =
        vle->system.bubble_temperature(p, std::span<const double>(x, vle->system.size()), guess);
    if (t != nullptr) *t = b.T;
    copy_out(b.y, y);
    copy_out(b.ln_gamma, ln_gamma);
    return b.warnings;
  });
}

int corvane_vle_sweep(const corvane_vle* vle, int kind, double fixed, int64_t m, const double* x1,
                      double* t, double* p, double* y1, double* ln_gamma, char* err,
                      size_t errlen) {
  return guarded(err, errlen, [&] {
    if (vle == nullptr || x1 == nullptr || m <= 0)
      throw corvane::ModelError(vle == nullptr ? "no VLE system (NULL)"
                                : x1 == nullptr ? "no compositions (NULL)"
                                                : "a sweep needs at least one composition",
                                vle == nullptr ? "vle" : "x1");
    if (kind != CORVANE_VLE_PXY && kind != CORVANE_VLE_TXY)
      throw corvane::ModelError("unknown sweep kind " + std::to_string(kind) +
                                    " (CORVANE_VLE_PXY or CORVANE_VLE_TXY)", "kind");
    const std::span<const double> xs(x1, static_cast<std::size_t>(m));
    const corvane::Sweep s = kind == CORVANE_VLE_PXY ? vle->system.pxy(fixed, xs)
                                                     : vle->system.txy(fixed, xs);
    for (std::size_t k = 0; k < s.points.size(); ++k) {
      const auto& b = s.points[k];
      if (t != nullptr) t[k] = b.T;
      if (p != nullptr) p[k] = b.P;
      if (y1 != nullptr) y1[k] = b.y[0];
      if (ln_gamma != nullptr) ln_gamma[2 * k] = b.ln_gamma[0], ln_gamma[2 * k + 1] = b.ln_gamma[1];
    }
    return s.warnings;
  });
}

int corvane_vle_sweep_refined(const corvane_vle* vle, int kind, double fixed, int64_t m,
                              const double* x1, double tolerance, int64_t capacity,
                              double* x1_out, double* t, double* p, double* y1, double* ln_gamma,
                              int64_t* count, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (vle == nullptr || x1 == nullptr || m <= 0)
      throw corvane::ModelError(vle == nullptr ? "no VLE system (NULL)"
                                : x1 == nullptr ? "no compositions (NULL)"
                                                : "a sweep needs at least one composition",
                                vle == nullptr ? "vle" : "x1");
    if (kind != CORVANE_VLE_PXY && kind != CORVANE_VLE_TXY)
      throw corvane::ModelError("unknown sweep kind " + std::to_string(kind) +
                                    " (CORVANE_VLE_PXY or CORVANE_VLE_TXY)", "kind");
    if (capacity < m)
      throw corvane::ModelError("capacity " + std::to_string(capacity) + " is less than the " +
                                    std::to_string(m) + " compositions given", "capacity");
    const std::span<const double> xs(x1, static_cast<std::size_t>(m));
    const corvane::Sweep coarse = kind == CORVANE_VLE_PXY ? vle->system.pxy(fixed, xs)
                                                          : vle->system.txy(fixed, xs);
    const corvane::Sweep s = vle->system.refine(coarse, tolerance, static_cast<std::size_t>(capacity));
    for (std::size_t k = 0; k < s.points.size(); ++k) {
      const auto& b = s.points[k];
      if (x1_out != nullptr) x1_out[k] = b.x[0];
      if (t != nullptr) t[k] = b.T;
      if (p != nullptr) p[k] = b.P;
      if (y1 != nullptr) y1[k] = b.y[0];
      if (ln_gamma != nullptr) ln_gamma[2 * k] = b.ln_gamma[0], ln_gamma[2 * k + 1] = b.ln_gamma[1];
    }
    if (count != nullptr) *count = static_cast<int64_t>(s.points.size());
    return s.warnings;
  });
}

int corvane_vle_sweep_liquids(const corvane_vle* vle, int kind, double fixed, int64_t m,
                              const double* x1, double tolerance, int64_t capacity,
                              double* x1_out, double* t, double* p, double* y1, double* ln_gamma,
                              int* split, double* x1_a, double* x1_b, int64_t* count, char* err,
                              size_t errlen) {
  return guarded(err, errlen, [&] {
    if (vle == nullptr || x1 == nullptr || m <= 0)
      throw corvane::ModelError(vle == nullptr ? "no VLE system (NULL)"
                                : x1 == nullptr ? "no compositions (NULL)"
                                                : "a sweep needs at least one composition",
                                vle == nullptr ? "vle" : "x1");
    if (kind != CORVANE_VLE_PXY && kind != CORVANE_VLE_TXY)
      throw corvane::ModelError("unknown sweep kind " + std::to_string(kind) +
                                    " (CORVANE_VLE_PXY or CORVANE_VLE_TXY)", "kind");
    if (capacity < m)
      throw corvane::ModelError("capacity " + std::to_string(capacity) + " is less than the " +
                                    std::to_string(m) + " compositions given", "capacity");
    const std::span<const double> xs(x1, static_cast<std::size_t>(m));
    corvane::Sweep s = kind == CORVANE_VLE_PXY ? vle->system.pxy(fixed, xs) : vle->system.txy(fixed, xs);
    if (tolerance > 0.0) s = vle->system.refine(s, tolerance, static_cast<std::size_t>(capacity));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t k = 0; k < s.points.size(); ++k) {
      const auto& b = s.points[k];
      if (x1_out != nullptr) x1_out[k] = b.x[0];
      if (t != nullptr) t[k] = b.T;
      if (p != nullptr) p[k] = b.P;
      if (y1 != nullptr) y1[k] = b.y[0];
      if (ln_gamma != nullptr) ln_gamma[2 * k] = b.ln_gamma[0], ln_gamma[2 * k + 1] = b.ln_gamma[1];
      if (split != nullptr) split[k] = b.split ? 1 : 0;
      if (x1_a != nullptr) x1_a[k] = b.split ? b.liquids[0].x[0] : nan;
      if (x1_b != nullptr) x1_b[k] = b.split ? b.liquids[1].x[0] : nan;
    }
    if (count != nullptr) *count = static_cast<int64_t>(s.points.size());
    return s.warnings;
  });
}

namespace {

void check_vector(const corvane_vle* vle, const double* v, const char* name) {
  if (vle == nullptr) throw corvane::ModelError("no VLE system (NULL)", "vle");
  if (v == nullptr) throw corvane::ModelError("no mole fractions (NULL)", name);
}

void put_dew(const corvane::DewPoint& d, double* x, double* ln_gamma, int64_t* evaluations) {
  copy_out(d.x, x);
  copy_out(d.ln_gamma, ln_gamma);
  if (evaluations != nullptr) *evaluations = d.evaluations;
}

}  // namespace

int corvane_vle_dew_pressure(const corvane_vle* vle, double t, const double* y, double* p,
                             double* x, double* ln_gamma, int64_t* evaluations, char* err,
                             size_t errlen) {
  return guarded(err, errlen, [&] {
    check_vector(vle, y, "y");
    const auto d = vle->system.dew_pressure(t, std::span<const double>(y, vle->system.size()));
    if (p != nullptr) *p = d.P;
    put_dew(d, x, ln_gamma, evaluations);
    return d.warnings;
  });
}

int corvane_vle_dew_temperature(const corvane_vle* vle, double p, const double* y,
                                double t_guess, double* t, double* x, double* ln_gamma,
                                int64_t* evaluations, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    check_vector(vle, y, "y");
    std::optional<double> guess;
    if (t_guess > 0.0) guess = t_guess;
    const auto d = vle->system.dew_temperature(p, std::span<const double>(y, vle->system.size()), guess);
    if (t != nullptr) *t = d.T;
    put_dew(d, x, ln_gamma, evaluations);
    return d.warnings;
  });
}

int corvane_vle_azeotropes(const corvane_vle* vle, int kind, double fixed, int64_t capacity,
                           double* t, double* p, double* x, int* kinds, int64_t* count,
                           char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (vle == nullptr) throw corvane::ModelError("no VLE system (NULL)", "vle");
    check_kind(kind);
    if (capacity < 0) throw corvane::ModelError("capacity must not be negative", "capacity");
    const corvane::Azeotropes a = kind == CORVANE_VLE_PXY ? vle->system.azeotropes_at_temperature(fixed)
                                                          : vle->system.azeotropes_at_pressure(fixed);
    const std::size_t n = vle->system.size();
    const std::size_t fill = std::min(a.azeotropes.size(), static_cast<std::size_t>(capacity));
    for (std::size_t k = 0; k < fill; ++k) {
      const corvane::Azeotrope& z = a.azeotropes[k];
      if (t != nullptr) t[k] = z.T;
      if (p != nullptr) p[k] = z.P;
      if (x != nullptr) std::copy(z.x.begin(), z.x.end(), x + k * n);
      if (kinds != nullptr) kinds[k] = static_cast<int>(z.kind);
    }
    if (count != nullptr) *count = static_cast<int64_t>(a.azeotropes.size());
    return a.warnings;
  });
}

int corvane_vle_flash(const corvane_vle* vle, double t, double p, const double* z, int* phase,
                      double* vapour_fraction, double* x, double* y, double* ln_gamma,
                      double* p_bubble, double* p_dew, int64_t* evaluations, char* err,
                      size_t errlen) {
  return guarded(err, errlen, [&] {
    check_vector(vle, z, "z");
    const std::size_t n = vle->system.size();
    const corvane::Flash f = vle->system.flash(t, p, std::span<const double>(z, n));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    auto put = [&](const std::vector<double>& v, double* out) {
      if (out == nullptr) return;
      if (v.empty()) std::fill(out, out + n, nan);
      else std::copy(v.begin(), v.end(), out);
    };
    if (phase != nullptr) *phase = static_cast<int>(f.phase);
    if (vapour_fraction != nullptr) *vapour_fraction = f.vapour_fraction;
    put(f.x, x);
    put(f.y, y);
    put(f.ln_gamma, ln_gamma);
    if (p_bubble != nullptr) *p_bubble = f.p_bubble;
    if (p_dew != nullptr) *p_dew = f.p_dew;
    if (evaluations != nullptr) *evaluations = f.evaluations;
    return f.warnings;
  });
}

int corvane_vle_bubble_point(const corvane_vle* vle, int kind, double fixed, const double* x,
                             double t_guess, int check_stability, double* t, double* p, double* y,
                             double* ln_gamma, int* split, double* x_a, double* x_b,
                             double* fraction_a, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    check_vector(vle, x, "x");
    check_kind(kind);
    const std::size_t n = vle->system.size();
    const std::span<const double> xs(x, n);
    const corvane::BubbleOptions o{check_stability != 0};
    std::optional<double> guess;
    if (t_guess > 0.0) guess = t_guess;
    const corvane::BubblePoint b = kind == CORVANE_VLE_PXY ? vle->system.bubble_pressure(fixed, xs, o)
                                                           : vle->system.bubble_temperature(fixed, xs, guess, o);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (t != nullptr) *t = b.T;
    if (p != nullptr) *p = b.P;
    copy_out(b.y, y);
    copy_out(b.ln_gamma, ln_gamma);
    copy_liquids(b.split, b.liquids, n, split, x_a, x_b);
    if (fraction_a != nullptr) *fraction_a = b.split ? b.liquids[0].fraction : nan;
    return b.warnings;
  });
}

int corvane_vle_dew_point(const corvane_vle* vle, int kind, double fixed, const double* y,
                          double t_guess, int check_stability, double* t, double* p, double* x,
                          double* ln_gamma, int* split, double* x_a, double* x_b,
                          int64_t* evaluations, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    check_vector(vle, y, "y");
    check_kind(kind);
    const std::size_t n = vle->system.size();
    const std::span<const double> ys(y, n);
    const corvane::BubbleOptions o{check_stability != 0};
    std::optional<double> guess;
    if (t_guess > 0.0) guess = t_guess;
    const corvane::DewPoint d = kind == CORVANE_VLE_PXY ? vle->system.dew_pressure(fixed, ys, o)
                                                        : vle->system.dew_temperature(fixed, ys, guess, o);
    if (t != nullptr) *t = d.T;
    if (p != nullptr) *p = d.P;
    copy_out(d.x, x);
    copy_out(d.ln_gamma, ln_gamma);
    copy_liquids(d.split, d.liquids, n, split, x_a, x_b);
    if (evaluations != nullptr) *evaluations = d.evaluations;
    return d.warnings;
  });
}

int corvane_vle_azeotrope_liquids(const corvane_vle* vle, int kind, double fixed, int64_t capacity,
                                  double* y, double* x_a, double* x_b, double* fraction_a,
                                  int64_t* count, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (vle == nullptr) throw corvane::ModelError("no VLE system (NULL)", "vle");
    check_kind(kind);
    if (capacity < 0) throw corvane::ModelError("capacity must not be negative", "capacity");
    const corvane::Azeotropes a = kind == CORVANE_VLE_PXY ? vle->system.azeotropes_at_temperature(fixed)
                                                          : vle->system.azeotropes_at_pressure(fixed);
    const std::size_t n = vle->system.size();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t fill = std::min(a.azeotropes.size(), static_cast<std::size_t>(capacity));
    for (std::size_t k = 0; k < fill; ++k) {
      const corvane::Azeotrope& z = a.azeotropes[k];
      const bool two = z.liquids.size() == 2;
      if (y != nullptr) std::copy(z.y.begin(), z.y.end(), y + k * n);
      for (const auto& [l, out] : {std::pair{std::size_t{0}, x_a}, std::pair{std::size_t{1}, x_b}})
        if (out != nullptr) {
          if (two) std::copy(z.liquids[l].x.begin(), z.liquids[l].x.end(), out + k * n);
          else std::fill(out + k * n, out + (k + 1) * n, nan);
        }
      if (fraction_a != nullptr) fraction_a[k] = two ? z.liquids[0].fraction : nan;
    }
    if (count != nullptr) *count = static_cast<int64_t>(a.azeotropes.size());
    return a.warnings;
  });
}

int corvane_vle_flash_liquids(const corvane_vle* vle, double t, double p, const double* z, int* phase,
                              double* x_a, double* x_b, double* ln_gamma_a, double* ln_gamma_b,
                              double* fraction_a, double* fraction_b, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    check_vector(vle, z, "z");
    const std::size_t n = vle->system.size();
    const corvane::Flash f = vle->system.flash(t, p, std::span<const double>(z, n));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const bool two = f.liquids.size() == 2;
    auto put = [&](std::size_t k, bool gamma, double* out) {
      if (out == nullptr) return;
      if (!two) return std::fill(out, out + n, nan);
      const std::vector<double>& v = gamma ? f.liquids[k].ln_gamma : f.liquids[k].x;
      std::copy(v.begin(), v.end(), out);
    };
    if (phase != nullptr) *phase = static_cast<int>(f.phase);
    put(0, false, x_a);
    put(1, false, x_b);
    put(0, true, ln_gamma_a);
    put(1, true, ln_gamma_b);
    if (fraction_a != nullptr) *fraction_a = two ? f.liquids[0].fraction : nan;
    if (fraction_b != nullptr) *fraction_b = two ? f.liquids[1].fraction : nan;
    return f.warnings;
  });
}

}  // extern "C"
