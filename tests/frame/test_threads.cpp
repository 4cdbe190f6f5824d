// Concurrent callers: messages written from 8 threads at once reach the reference host's
// records whole, and the routines outside the consistency suite (whose models each run
// their own concurrent-call test there) give the serial results bit for bit on 8 threads.
// Threads on host contexts of their own see only their own messages and error state.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "support/calls.hpp"
#include "support/cosmosac_electrolyte_fixture.hpp"
#include "support/host_records.hpp"
#include "support/threads.hpp"
#include "support/unifac_variant_fixture.hpp"

namespace {

using corvane::test::concurrent_mismatches;
using corvane::test::same_bits;

// ---- Messages ----------------------------------------------------------------------------

// The option check with the symmetric form against the unsymmetric basis writes a
// three-record message naming the model; lanes use four models, so that a message mixed
// from two writers shows. Every print call must carry one whole message.
TEST(ConcurrentMessages, EveryPrintedMessageIsWhole) {
  corvane_host_reset(3);
  corvane_host_set_print_echo(0);
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  corvane_host_set_gamma_basis(1);
  const int64_t models[] = {2, 4, 6, 8};
  std::map<std::string, int64_t> text_of;  // first record -> model
  std::map<int64_t, std::vector<std::string>> texts;
  for (const int64_t model : models) {
    const int64_t iform = 2;
    int64_t ierr = 0;
    corvane_host_clear_records();
    CRVN_CHKOPT(&iform, &ierr, &model, nullptr);
    ASSERT_EQ(ierr, 1);
    ASSERT_EQ(corvane_host_print_call_count(), 1);
    for (int64_t k = 0; k < corvane_host_printed_count(); ++k)
      texts[model].push_back(corvane_host_printed_record(k));
    text_of[texts[model][0]] = model;
  }
  corvane_host_clear_records();
  constexpr int kCalls = 300;
  int bad_flags = 0;
  std::vector<int> bad(corvane::test::kThreads + 1, 0);
  corvane::test::for_each_lane([&](int lane) {
    const int64_t iform = 2, model = models[lane % 4];
    for (int c = 0; c < kCalls; ++c) {
      int64_t ierr = 0;
      CRVN_CHKOPT(&iform, &ierr, &model, nullptr);
      if (ierr != 1) ++bad[static_cast<std::size_t>(lane)];
    }
  });
  for (int b : bad) bad_flags += b;
  EXPECT_EQ(bad_flags, 0);
  const int64_t calls = corvane_host_print_call_count();
  ASSERT_EQ(calls, corvane::test::kThreads * kCalls);
  ASSERT_EQ(corvane_host_gate_count(), calls);
  std::map<int64_t, int64_t> per_model;
  int64_t r = 0;
  for (int64_t c = 0; c < calls; ++c) {
    const int64_t n = corvane_host_print_call_records(c);
    ASSERT_EQ(n, 3) << c;
    const auto it = text_of.find(corvane_host_printed_record(r));
    ASSERT_NE(it, text_of.end()) << corvane_host_printed_record(r);
    const std::vector<std::string>& want = texts[it->second];
    for (int64_t k = 0; k < n; ++k)
      ASSERT_EQ(corvane_host_printed_record(r + k), want[static_cast<std::size_t>(k)]) << c;
    ++per_model[it->second];
    r += n;
  }
  EXPECT_EQ(r, corvane_host_printed_count());
  for (const int64_t model : models) EXPECT_EQ(per_model[model], 2 * kCalls) << model;
}

// The sigma-profile checks report a missing cavity volume and close with their summary, which
// they ask for with the error-state word cleared while the gate of other threads writes it.
// Both checks, 8 threads: every call reports (IERR = 1) and every print carries one whole
// message of the serial run.
TEST(ConcurrentMessages, SigmaProfileChecksReportFromEveryThread) {
  corvane_host_reset(2);
  corvane_host_set_print_echo(0);
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  static const char* const names[] = {"WATER", "NA+"};
  corvane_host_set_component_ids(names, 2);
  const int64_t n = 2, ncc = 2, idx[] = {1, 2}, ngridp = 51;
  const double x[] = {0.9, 0.1}, charge[] = {0.0, 1.0}, csacvl[] = {-1.0, 10.0};
  // Rows of 12 reals for a component (SGPFCK) or a pair column (SGB2CK): all absent except a
  // 51-point profile of component 1 (and pair column 1) in the first rows.
  std::vector<std::vector<double>> rows(9, std::vector<double>(12 * ncc * ncc, 1e35));
  for (std::size_t k = 0; k < 51; ++k) rows[k / 12][k % 12] = 1.0;
  const auto r = [&](std::size_t k) { return rows[k].data(); };
  const auto sgpfck = [&] {
    std::vector<double> sgnel(2, 0.0), work(102), out(204);
    int64_t lion = -1, ierr = -1;
    CRVN_SGPFCK(&n, idx, nullptr, x, charge, r(0), r(1), r(2), r(3), r(4), r(5), r(6), r(7), r(8),
                csacvl, sgnel.data(), work.data(), out.data(), &lion, &ierr);
    return ierr;
  };
  const auto sgb2ck = [&] {
    std::vector<double> sgstat(6, 0.0), sgpstat(12, 0.0), work(81), outa(102), outb(102);
    std::vector<double> pouta(81 * 4), poutb(81 * 4);
    int64_t lion = -1, ngrid = -1, ierr = -1;
    CRVN_SGB2CK(&n, idx, &ncc, x, charge, r(0), r(1), r(2), r(3), r(4), r(5), r(6), r(0), r(1),
                r(2), r(3), r(4), r(5), r(6), csacvl, sgstat.data(), &ngridp, work.data(),
                outa.data(), outb.data(), r(0), r(1), r(2), r(3), r(4), r(5), r(6), r(0), r(1),
                r(2), r(3), r(4), r(5), r(6), sgpstat.data(), pouta.data(), poutb.data(), &lion,
                &ngrid, &ierr);
    return ierr;
  };
  // Serial: the messages of one call of each check, by their first record.
  std::map<std::string, std::vector<std::string>> message_of;
  int64_t prints_per_pair = 0;
  corvane_host_clear_records();
  ASSERT_EQ(sgpfck(), 1);
  ASSERT_EQ(sgb2ck(), 1);
  prints_per_pair = corvane_host_print_call_count();
  ASSERT_GE(prints_per_pair, 4);  // a volume message and the summary from each
  for (int64_t c = 0, rec = 0; c < prints_per_pair; ++c) {
    std::vector<std::string> m;
    for (int64_t k = 0; k < corvane_host_print_call_records(c); ++k)
      m.emplace_back(corvane_host_printed_record(rec++));
    message_of[m.front()] = m;
  }
  corvane_host_clear_records();
  constexpr int kCalls = 100;
  std::atomic<int> unreported{0};
  corvane::test::for_each_lane([&](int) {
    for (int c = 0; c < kCalls; ++c) {
      if (sgpfck() != 1) ++unreported;
      if (sgb2ck() != 1) ++unreported;
    }
  });
  EXPECT_EQ(unreported.load(), 0);
  const int64_t calls = corvane_host_print_call_count();
  ASSERT_EQ(calls, corvane::test::kThreads * kCalls * prints_per_pair);
  for (int64_t c = 0, rec = 0; c < calls; ++c) {
    const auto it = message_of.find(corvane_host_printed_record(rec));
    ASSERT_NE(it, message_of.end()) << corvane_host_printed_record(rec);
    ASSERT_EQ(corvane_host_print_call_records(c), static_cast<int64_t>(it->second.size()));
    for (const std::string& line : it->second) ASSERT_EQ(corvane_host_printed_record(rec++), line);
  }
  corvane_host_set_gate_policy(CORVANE_GATE_DEFAULT);
}

// ---- Routines outside the consistency suite ---------------------------------------------

using Call = std::function<std::vector<double>()>;

// Serial results first, then every call on 8 threads many times.
void expect_concurrent_calls_match(const std::vector<Call>& calls, int rounds) {
  std::vector<std::vector<double>> serial;
  for (const Call& c : calls) serial.push_back(c());
  const int bad = concurrent_mismatches(
      serial, rounds, [&](int i) { return calls[static_cast<std::size_t>(i)](); },
      [](const std::vector<double>& a, const std::vector<double>& b) { return same_bits(a, b); });
  EXPECT_EQ(bad, 0);
}

// A sigma profile of Gaussian bumps (centre, width in e/A^2, area in A^2) on the 51-point
// grid; illustrative shapes, not published data.
std::vector<double> profile(std::vector<std::array<double, 3>> bumps) {
  std::vector<double> p(51, 0.0);
  for (const auto& b : bumps) {
    double norm = 0.0;
    std::vector<double> shape(51);
    for (std::size_t k = 0; k < 51; ++k) {
      const double u = ((static_cast<double>(k) - 25.0) / 1000.0 - b[0]) / b[1];
      shape[k] = std::exp(-0.5 * u * u);
      norm += shape[k];
    }
    for (std::size_t k = 0; k < 51; ++k) p[k] += b[2] * shape[k] / norm;
  }
  return p;
}

TEST(ConcurrentCalls, OtherRoutinesGiveTheSerialResultsBitForBit) {
  corvane_host_reset(3);
  corvane_host_set_print_echo(0);
  corvane_host_set_gamma_basis(1);  // the unsymmetric basis: no conflict for IFORM = 1
  static const char* const names[] = {"WATER", "ACETONE", "HEXANE"};
  corvane_host_set_component_ids(names, 3);
  std::vector<double> sigma(51);
  for (std::size_t k = 0; k < 51; ++k) sigma[k] = (static_cast<double>(k) - 25.0) / 1000.0;
  const std::vector<double> water = profile({{-0.012, 0.004, 18.0}, {0.013, 0.004, 25.0}});
  const std::vector<double> acetone = profile({{-0.006, 0.003, 30.0}, {0.004, 0.005, 70.0}});
  const std::vector<double> hexane = profile({{0.0, 0.004, 180.0}});
  std::vector<double> sgprf(60 * 3, 0.0);
  for (std::size_t k = 0; k < 51; ++k) {
    sgprf[k] = water[k];
    sgprf[60 + k] = acetone[k];
    sgprf[120 + k] = hexane[k];
  }
  const std::vector<double> csacvl = {25.7, 86.4, 156.0};
  // NRTL-SAC segment numbers X, Y-, Y+, Z, E per component, one salt pair.
  const std::vector<double> xyze = {0.0, 0.0, 1.0, 0.0, 0.0, 0.217, 0.0, 0.0,
                                    0.0, 0.0, 1.0, 0.0, 0.0, 0.0,   0.0};
  const std::vector<double> charge = {0.0, 0.0, 0.0};
  const std::vector<double> tinf = {330.0, 330.0, 350.0, 350.0};
  const std::vector<double> lnginf = {1.2, 0.8, 2.1, 1.4};

  std::vector<Call> calls;
  using Exchange = decltype(&CRVN_CSACEX);
  for (const Exchange fn : {&CRVN_CSACEX, &CRVN_CSACEX1, &CRVN_CSACEX2})
    calls.push_back([fn] {
      std::vector<double> out;
      for (const int64_t icsac : {1, 2, 3}) {
        const double sm = -0.011, sn = 0.007, t = 310.0;
        double w = 0.0, dw = 0.0;
        int64_t st = -1;
        fn(&sm, &sn, &w, &dw, &t, &st, &icsac);
        out.insert(out.end(), {w, dw, static_cast<double>(st)});
      }
      return out;
    });
  calls.push_back([&] {
    const int64_t is = 1, ie = 51, lderiv = 1, maxit = 500, icsac = 3;
    const double t = 320.0, tol = 1e-10;
    std::vector<double> lng(51), dlng(51);
    int64_t ierr = -1;
    CRVN_SGAMMA(&is, &ie, &t, sigma.data(), acetone.data(), &lderiv, lng.data(), dlng.data(), &tol,
                &maxit, &ierr, &icsac);
    lng.insert(lng.end(), dlng.begin(), dlng.end());
    lng.push_back(static_cast<double>(ierr));
    return lng;
  });
  calls.push_back([&] {
    const double t = 315.0, x[] = {0.3, 0.5, 0.2};
    const int64_t n = 3, idx[] = {1, 2, 3}, kcal = 3, icsac = 2, ldsg = 60, nsg = 51, nset = 1,
                  iprint = 4;
    std::vector<double> area(3), vol(3), gama(3), dgama(3);
    int64_t ierr = -1;
    int64_t ids[6];
    for (int c = 0; c < 3; ++c) corvane_host_pack_id(names[c], &ids[2 * c]);
    CRVN_CSMOSG(&t, x, &n, idx, &kcal, &icsac, csacvl.data(), sgprf.data(), nullptr, &ldsg, &nsg,
                area.data(), vol.data(), &nset, ids, &iprint, gama.data(), dgama.data(), &ierr);
    gama.insert(gama.end(), dgama.begin(), dgama.end());
    gama.push_back(static_cast<double>(ierr));
    return gama;
  });
  calls.push_back([&] {
    const int64_t n = 3, idx[] = {1, 2, 3}, ncx = 3, lb = 0;
    const double x[] = {0.3, 0.3, 0.4};
    std::vector<double> eff(15, -1.0);
    int64_t ierr = -1;
    CRVN_GM05CK(nullptr, &n, idx, &ncx, x, xyze.data(), nullptr, nullptr, charge.data(), &ierr,
                eff.data(), &lb, nullptr, nullptr);
    eff.push_back(static_cast<double>(ierr));
    return eff;
  });
  calls.push_back([&] {
    corvane_test::Pcrenb call;
    call.columns(tinf, lnginf);
    call.call();
    std::vector<double> b = call.bpair;
    b.insert(b.end(), {call.c12, call.c21});
    return b;
  });
  calls.push_back([&] {
    corvane_test::Pcwsnb call;
    call.columns(tinf, lnginf);
    call.call();
    return call.bpair;
  });
  calls.push_back([&] {
    corvane_test::Pcunqb call;
    call.columns(tinf, lnginf);
    call.idpair[0] = 3, call.idpair[1] = 1;
    call.r = {0.92, 2.57, 4.50}, call.q = {1.40, 2.34, 3.86};
    call.ralt = call.qalt = {1.0, 1.0, 1.0};
    call.ierr = -1;
    call.call();
    std::vector<double> b = call.bpair;
    b.push_back(static_cast<double>(call.ierr));
    return b;
  });
  calls.push_back([] {
    std::vector<double> out;
    for (const int64_t model : {1, 3, 5, 7}) {
      const int64_t iform = 1;
      int64_t ierr = -1;
      CRVN_CHKOPT(&iform, &ierr, &model, nullptr);
      out.push_back(static_cast<double>(ierr));
    }
    return out;
  });
  // The sigma-profile checks, on status words of each call's own: a 51-point profile per
  // component in 9 rows of 12 (element 52 on absent), checked and processed.
  std::vector<std::vector<double>> rows(9, std::vector<double>(12 * 3, 1e35));
  const std::vector<double>* profiles[] = {&water, &acetone, &hexane};
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t k = 0; k < 51; ++k) rows[k / 12][12 * c + k % 12] = (*profiles[c])[k];
  calls.push_back([&] {
    const int64_t n = 3, idx[] = {1, 2, 3};
    const double x[] = {0.3, 0.5, 0.2};
    std::vector<double> sgnel(3, 0.0), work(102), out(102 * 3);
    int64_t lion = -1, ierr = -1;
    CRVN_SGPFCK(&n, idx, nullptr, x, charge.data(), rows[0].data(), rows[1].data(), rows[2].data(),
                rows[3].data(), rows[4].data(), rows[5].data(), rows[6].data(), rows[7].data(),
                rows[8].data(), csacvl.data(), sgnel.data(), work.data(), out.data(), &lion, &ierr);
    out.insert(out.end(), sgnel.begin(), sgnel.end());
    out.insert(out.end(), {static_cast<double>(lion), static_cast<double>(ierr)});
    return out;
  });
  expect_concurrent_calls_match(calls, 20);
  // Nothing above is a message case: no call was refused its parameters.
  EXPECT_EQ(corvane_host_printed_count(), 0);
}

// Electrolyte COSMO-SAC: the long-range form and the ion check (the full form runs in the
// consistency suite), each call on a copy of the liquid of its own.
TEST(ConcurrentCalls, ElectrolyteRoutinesGiveTheSerialResultsBitForBit) {
  corvane::test::electrolyte_host(4);
  corvane::test::ElectrolyteLiquid liquid(4);
  liquid.neutral(1, corvane::test::water_a(), corvane::test::water_b(), 25.7);
  liquid.neutral(2, corvane::test::ethanol_a(), corvane::test::ethanol_b(), 70.2);
  liquid.ion(3, 1.0, 10.0);
  liquid.ion(4, -1.0, 40.0);
  const std::vector<double> x = {0.7, 0.2, 0.05, 0.05};
  const std::vector<int64_t> idx = {1, 2, 3, 4};
  std::vector<Call> calls;
  calls.push_back([&] {
    corvane::test::ElectrolyteLiquid l = liquid;
    l.ecosm2(310.0, x, idx);
    l.gama.insert(l.gama.end(), l.dgama.begin(), l.dgama.end());
    return l.gama;
  });
  calls.push_back([&] {
    const int64_t n = 4;
    int64_t lion = -1;
    CRVN_CHKIONS(&n, idx.data(), x.data(), nullptr, liquid.charge.data(), &lion);
    return std::vector<double>{static_cast<double>(lion)};
  });
  expect_concurrent_calls_match(calls, 20);
  EXPECT_EQ(corvane_host_printed_count(), 0);
}

// ---- Host contexts per thread --------------------------------------------------------------

// One lane's host: a context of its own, made and bound for the lane's span.
struct OwnContext {
  corvane_host_context* c = corvane_host_context_create();
  corvane_host_context* before = corvane_host_bind(c);
  OwnContext(const OwnContext&) = delete;
  OwnContext& operator=(const OwnContext&) = delete;
  OwnContext() = default;
  ~OwnContext() {
    corvane_host_bind(before);
    corvane_host_context_destroy(c);
  }
};

// The Dortmund form with the Q of OH missing: its check pass asks the gate, which refuses
// (the context's policy), so the gate's mark stays in the error-state word and the form
// computes with the default Q. Returns ln gamma and d ln gamma/dT (the sentinel where the
// form abandoned).
std::vector<double> dortmund_with_refused_message(unifac_variants::Variants& v) {
  v.ar.Q[2] = CORVANE_HOST_DEFAULT_MISSING;
  v.ar.checked[0] = v.ar.checked[1] = 0.0;
  v.eval(unifac_variants::Form::dortmund, 330.0, {0.4, 0.6}, {1, 2}, 3);
  std::vector<double> out = v.out.gama;
  out.insert(out.end(), v.out.dgama.begin(), v.out.dgama.end());
  return out;
}

// Threads writing messages on every call (the option check, whose messages clear the
// error-state word) run beside threads whose Dortmund calls act on that word. On contexts
// of their own the Dortmund threads give the serial result in every call, and every
// context's records hold its own thread's calls only. (On the one process-wide host a
// writer's clear lands between a Dortmund call's gate and its abandon rule, and that call
// computes nothing.)
TEST(ConcurrentContexts, ADortmundCallDependsOnlyOnItsOwnThreadsMessages) {
  std::vector<double> serial;
  {
    const OwnContext own;
    unifac_variants::Variants v({unifac_variants::kEthanol, unifac_variants::kWater});
    ASSERT_TRUE(v.layout(0.75));
    corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
    serial = dortmund_with_refused_message(v);
    ASSERT_NE(serial[0], unifac_variants::kSentinel);
    EXPECT_EQ(corvane_host_gate_count(), 1);
  }
  constexpr int kCalls = 400;
  std::vector<int> mismatches(corvane::test::kThreads + 1, 0);
  std::vector<int64_t> gates(corvane::test::kThreads + 1, -1);
  std::vector<int64_t> prints(corvane::test::kThreads + 1, -1);
  corvane::test::for_each_lane([&](int lane) {
    const OwnContext own;
    const auto k = static_cast<std::size_t>(lane);
    if (lane % 2 == 1) {
      corvane_host_reset(3);
      corvane_host_set_print_echo(0);
      corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
      corvane_host_set_gamma_basis(1);
      const int64_t iform = 2, model = 2;
      for (int c = 0; c < kCalls; ++c) {
        int64_t ierr = 0;
        CRVN_CHKOPT(&iform, &ierr, &model, nullptr);
        if (ierr != 1) ++mismatches[k];
      }
    } else {
      unifac_variants::Variants v({unifac_variants::kEthanol, unifac_variants::kWater});
      if (!v.layout(0.75)) return;
      corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
      for (int c = 0; c < kCalls; ++c)
        if (!same_bits(dortmund_with_refused_message(v), serial)) ++mismatches[k];
    }
    gates[k] = corvane_host_gate_count();
    prints[k] = corvane_host_print_call_count();
  });
  for (int lane = 1; lane <= corvane::test::kThreads; ++lane) {
    const auto k = static_cast<std::size_t>(lane);
    EXPECT_EQ(mismatches[k], 0) << "lane " << lane;
    EXPECT_EQ(gates[k], kCalls) << "lane " << lane;
    EXPECT_EQ(prints[k], lane % 2 == 1 ? kCalls : 0) << "lane " << lane;
  }
}

// A bound context takes every setup function, record and service of its thread, and the
// library's routines read its blocks: the process-wide host and another thread's context
// are untouched.
TEST(ConcurrentContexts, ABoundContextIsTheThreadsWholeHost) {
  corvane_host_reset(3);
  corvane_host_set_print_echo(0);
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  corvane_host_set_work_int(corvane_host_work_alloc(1), 4242);
  ASSERT_EQ(corvane_host_bound(), nullptr);
  std::vector<std::vector<std::string>> lines(corvane::test::kThreads + 1);
  std::vector<int> state_is_word(corvane::test::kThreads + 1, -1);
  std::vector<int64_t> first_free(corvane::test::kThreads + 1, -1);
  corvane::test::for_each_lane([&](int lane) {
    const OwnContext own;
    const auto k = static_cast<std::size_t>(lane);
    if (corvane_host_bound() != own.c || corvane_host_ncc() != 0) return;
    corvane_host_reset(3);
    corvane_host_set_print_echo(0);
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
    corvane_host_set_gamma_basis(1);
    first_free[k] = corvane_host_work_alloc(1);
    const int64_t iform = 2, model = lane % 2 == 1 ? 2 : 4;
    int64_t ierr = 0;
    CRVN_CHKOPT(&iform, &ierr, &model, nullptr);
    lines[k] = corvane::test::printed_lines();
    corvane_gate_record rec{};
    if (corvane_host_gate_record(0, &rec) == 1) state_is_word[k] = rec.state_is_word;
  });
  for (int lane = 1; lane <= corvane::test::kThreads; ++lane) {
    const auto k = static_cast<std::size_t>(lane);
    // Each context has its own work array and allocation, from its first word.
    EXPECT_EQ(first_free[k], 1) << lane;
    EXPECT_EQ(state_is_word[k], 1) << lane;
    EXPECT_EQ(lines[k], lines[lane % 2 == 1 ? 1 : 2]) << lane;
    EXPECT_EQ(lines[k].size(), 3u) << lane;
  }
  EXPECT_NE(lines[1], lines[2]);
  // The process-wide host kept its state and received nothing.
  EXPECT_EQ(corvane_host_ncc(), 3);
  EXPECT_EQ(corvane_host_work_int(1), 4242);
  EXPECT_EQ(corvane_host_gate_count(), 0);
  EXPECT_EQ(corvane_host_printed_count(), 0);
}

// The library side of a binding, with blocks a host made by hand: the routine formats its
// message into the bound buffer, hands the gate the bound error-state word (not the host's
// own, so the gate leaves it alone) and clears that word after the message; the HOST_*
// blocks are not touched. Unbound again, the routine uses the HOST_* blocks.
TEST(ConcurrentContexts, ARoutineUsesTheBlocksItsThreadBound) {
  corvane_host_reset(3);
  corvane_host_set_print_echo(0);
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  corvane_host_set_gamma_basis(1);
  const int64_t iform = 2, model = 4;
  int64_t ierr = 0;
  CRVN_CHKOPT(&iform, &ierr, &model, nullptr);
  const std::vector<std::string> records = corvane::test::printed_records();
  ASSERT_EQ(records.size(), 3u);

  // A copy of every block, with the error-state word marked and the buffer blank.
  std::vector<std::vector<int64_t>> copy;
  for (const auto& [block, words] : std::vector<std::pair<const int64_t*, std::size_t>>{
           {HOST_PRINT_BLOCK, 64}, {HOST_GLOBAL_INT, 64}, {HOST_GLOBAL_REAL, 64},
           {HOST_ERROR_STATE, 64}, {HOST_OFFSET_TABLE_1, 1024}, {HOST_OFFSET_TABLE_4, 256},
           {HOST_COMPONENT_BLOCK, 64}, {HOST_PROPERTY_WORK, 64}, {HOST_PROPERTY_TABLE, 64},
           {HOST_PROPERTY_GLOBALS, 64}})
    copy.emplace_back(block, block + words);
  std::vector<int64_t> work(1024, 0);
  std::vector<char> text(800, ' ');
  copy[3][19] = 7;
  const crvn_host_blocks mine{copy[0].data(), copy[1].data(), copy[2].data(), text.data(),
                              copy[3].data(), work.data(),    copy[4].data(), copy[5].data(),
                              copy[6].data(), copy[7].data(), copy[8].data(), copy[9].data()};
  const int64_t word_before = HOST_ERROR_STATE[19];
  std::memset(HOST_ERROR_TEXT, '#', sizeof HOST_ERROR_TEXT);
  corvane_host_clear_records();
  CRVN_HBIND(&mine);
  ierr = 0;
  CRVN_CHKOPT(&iform, &ierr, &model, nullptr);
  CRVN_HBIND(nullptr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(std::string(text.data(), 240), records[0] + records[1] + records[2]);
  EXPECT_EQ(copy[3][19], 0);
  EXPECT_EQ(HOST_ERROR_STATE[19], word_before);
  corvane_gate_record rec{};
  ASSERT_EQ(corvane_host_gate_record(0, &rec), 1);
  EXPECT_EQ(rec.state_is_word, 0);
  // The host printed its own buffer, which the routine did not write.
  EXPECT_EQ(corvane::test::printed_records(), std::vector<std::string>(3, std::string(80, '#')));

  corvane_host_clear_records();
  CRVN_CHKOPT(&iform, &ierr, &model, nullptr);
  EXPECT_EQ(corvane::test::printed_records(), records);
}

}  // namespace
