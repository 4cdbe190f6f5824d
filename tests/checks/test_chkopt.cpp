// Reference-state option check (CRVN_CHKOPT): the eight message texts, when they appear,
// the gate arguments, the error-state word and the codes without a text of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/corvane.h"
#include "corvane/reference_host.h"
#include "support/calls_nrtlsac.hpp"
#include "support/host_records.hpp"

namespace {

using Lines = std::vector<std::string>;

// Pads each line to the 80 columns of a printed record.
Lines records(Lines lines) {
  for (auto& l : lines) l.resize(80, ' ');
  return lines;
}

int64_t run(int64_t iform, int64_t model, int64_t basis) {
  corvane_host_set_gamma_basis(basis);
  corvane_test::Chkopt call;
  call.iform = iform, call.model = model, call.ierr = -5;
  call.call();
  return call.ierr;
}

class ChkOpt : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane_host_reset(3);
    corvane_host_set_print_echo(0);
    corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  }
};

const std::string k7(7, ' ');

struct Case {
  int64_t iform, model, basis;
  Lines text;  // empty: no message, IERR = 0
};

TEST_F(ChkOpt, MessagesByFormModelAndBasis) {
  const Case cases[] = {
      // Symmetric form against the unsymmetric basis (B = 1).
      {2, 2, 1,
       {k7 + "SYMMETRIC NRTL-SAC MODEL MUST BE USED WITH SYMMETRIC",
        k7 + "REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE",
        k7 + "REFERENCE STATE FROM SIMULATION-OPTIONS."}},
      {2, 4, 1,
       {k7 + "SYMMETRIC ELECTROLYTE NRTL MODEL GMENRTLS MUST BE USED WITH",
        k7 + "SYMMETRIC REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE",
        k7 + "THE REFERENCE STATE FROM SIMULATION-OPTIONS"}},
      {2, 6, 1,
       {k7 + "SYMMETRIC ENTHALPY MODEL HIGELCS MUST BE USED WITH SYMMETRIC",
        k7 + "REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE REFERENCE",
        k7 + "STATE FROM SIMULATION-OPTIONS"}},
      {2, 8, 1,
       {k7 + "SYMMETRIC GIBBS FREE ENERGY MODEL GIGELCS MUST  BE USED WITH",
        k7 + " SYMMETRIC REFERENCE STATE FOR IONIC COMPONENTS.  YOU CAN CHANGE",
        k7 + "THE REFERENCE STATE FROM SIMULATION-OPTIONS"}},
      // Unsymmetric form (any IFORM but 2) against the symmetric basis (B = 2).
      {1, 1, 2,
       {k7 + "UNSYMMETRIC NRTL-SAC MODEL MUST BE USED WITH UNSYMMETRIC",
        k7 + "REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE",
        k7 + "REFERENCE STATE FROM SIMULATION-OPTIONS."}},
      {0, 3, 2,
       {k7 + "UNSYMMETRIC ELECTROLYTE NRTL MODEL GMENRTLQ MUST BE USED WITH",
        k7 + "UNSYMMETRIC REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE",
        k7 + "THE REFERENCE STATE FROM SIMULATION-OPTIONS"}},
      {3, 5, 2,
       {k7 + "UNSYMMETRIC ENTHALPY MODEL HIGELCQ MUST BE USED WITH UNSYMMETRIC",
        k7 + "REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE REFERENCE",
        k7 + "STATE FROM SIMULATION-OPTIONS"}},
      {-1, 7, 2,
       {k7 + "UNSYMMETRIC GIBBS FREE ENERGY MODEL GIGELCQ MUST  BE USED WITH",
        k7 + " UNSYMMETRIC REFERENCE STATE FOR IONIC COMPONENTS.  YOU CAN CHANGE",
        k7 + "THE REFERENCE STATE FROM SIMULATION-OPTIONS"}},
      // No conflict: the basis agrees, or is neither 1 nor 2.
      {2, 2, 2, {}},
      {1, 1, 1, {}},
      {2, 4, 0, {}},
      {1, 3, 3, {}},
      {2, 6, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "IFORM " << c.iform << " MODEL " << c.model << " B "
                                    << c.basis);
    corvane_host_clear_records();
    const int64_t ierr = run(c.iform, c.model, c.basis);
    EXPECT_EQ(ierr, c.text.empty() ? 0 : 1);
    EXPECT_EQ(corvane::test::printed_records(), records(c.text));
    EXPECT_EQ(corvane_host_gate_count(), c.text.empty() ? 0 : 1);
    if (!c.text.empty()) {
      EXPECT_EQ(corvane_host_print_call_records(0), 3);
    }
  }
}

TEST_F(ChkOpt, GateArgumentsAndErrorStateWord) {
  // The error-state word is cleared before the gate and handed to it; the gate's mark is
  // left in place afterwards.
  static int64_t state_at_gate = -1;
  corvane_host_set_gate_callback(
      [](const char*, int64_t, int64_t, int64_t, void*) -> int64_t {
        state_at_gate = corvane_host_word('S', 20);
        return 1;
      },
      nullptr);
  corvane_host_set_gate_state_value(7);
  corvane_host_set_diagnostic_level(4);
  corvane_host_set_gate_words(11, 22);
  for (int64_t iform : {2, 1}) {
    corvane_host_clear_records();
    corvane_host_set_word('S', 20, 99);
    EXPECT_EQ(run(iform, iform == 2 ? 2 : 1, iform == 2 ? 1 : 2), 1);
    EXPECT_EQ(state_at_gate, 0);
    EXPECT_EQ(corvane_host_word('S', 20), 7);
    corvane_gate_record g{};
    ASSERT_EQ(corvane_host_gate_record(0, &g), 1);
    EXPECT_STREQ(g.tag, "CHKO    PT      ");
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.number, iform == 2 ? 1 : 2);
    EXPECT_EQ(g.print_level, 4);
    EXPECT_EQ(g.word, 22);
    EXPECT_EQ(g.state_is_word, 1);
  }
  // A refusing gate suppresses the message and the flag.
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  corvane_host_clear_records();
  EXPECT_EQ(run(2, 2, 1), 0);
  EXPECT_EQ(corvane_host_gate_count(), 1);
  EXPECT_EQ(corvane_host_printed_count(), 0);
}

TEST_F(ChkOpt, CodeWithoutTextNamesTheConflictNotAStaleMessage) {
  // Leave an earlier message in the buffer, then ask for codes without a text in the
  // selected list: odd codes symmetric, even codes unsymmetric, codes outside 1..8.
  const Case cases[] = {
      {2, 3, 1,
       {k7 + "MODEL CODE    3 USED IN SYMMETRIC FORM MUST BE USED WITH SYMMETRIC",
        k7 + "REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE",
        k7 + "REFERENCE STATE FROM SIMULATION-OPTIONS."}},
      {2, 9, 1,
       {k7 + "MODEL CODE    9 USED IN SYMMETRIC FORM MUST BE USED WITH SYMMETRIC",
        k7 + "REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE",
        k7 + "REFERENCE STATE FROM SIMULATION-OPTIONS."}},
      {1, 4, 2,
       {k7 + "MODEL CODE    4 USED IN UNSYMMETRIC FORM MUST BE USED WITH UNSYMMETRIC",
        k7 + "REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE",
        k7 + "REFERENCE STATE FROM SIMULATION-OPTIONS."}},
      {1, 0, 2,
       {k7 + "MODEL CODE    0 USED IN UNSYMMETRIC FORM MUST BE USED WITH UNSYMMETRIC",
        k7 + "REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE",
        k7 + "REFERENCE STATE FROM SIMULATION-OPTIONS."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "IFORM " << c.iform << " MODEL " << c.model);
    ASSERT_EQ(run(2, 8, 1), 1);  // the Gibbs energy message fills the buffer
    corvane_host_clear_records();
    EXPECT_EQ(run(c.iform, c.model, c.basis), 1);
    EXPECT_EQ(corvane::test::printed_records(), records(c.text));
    EXPECT_EQ(corvane_host_print_call_records(0), 3);
  }
}

}  // namespace
