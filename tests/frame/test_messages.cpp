// The message protocol and trace records of the frame layer, through the reference host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "support/host_records.hpp"
#include "frame/host_access.hpp"
#include "frame/messages.hpp"
#include "frame/trace.hpp"

namespace {

using corvane::fortran_format::Item;
using corvane::msg::GateSetup;
using corvane::msg::Messenger;
using corvane::msg::Message;

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane_host_reset(3);
    corvane_host_set_print_echo(0);
  }
  GateSetup setup() const {
    GateSetup g;
    g.tag = "TEST    MS      ";
    g.print_level = &iprint_;
    g.word = corvane::host::model_gate_word();
    g.state = corvane::host::error_state_word();
    return g;
  }
  // Three "missing parameter" messages for components 1..3.
  void send_three(Messenger& m) {
    static constexpr Message text{
        1, 7,
        {"(' MODEL TEST: PARAMETER CHECK',/,' MISSING PARAMETER FOR',I3)", "I"},
        {"(' MISSING PARAMETER FOR',I3)", "I"}};
    for (int64_t c = 1; c <= 3; ++c) {
      const Item items[] = {c};
      m.send(text, items);
    }
  }
  int64_t iprint_ = 4;
};

TEST_F(MessagesTest, LongFormOnceThenShortForms) {
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  Messenger m(setup());
  send_three(m);
  EXPECT_EQ(m.count(), 3);
  const std::vector<std::string> expected = {
      corvane::test::pad80(" MODEL TEST: PARAMETER CHECK"), corvane::test::pad80(" MISSING PARAMETER FOR  1"),
      corvane::test::pad80(" MISSING PARAMETER FOR  2"), corvane::test::pad80(" MISSING PARAMETER FOR  3")};
  EXPECT_EQ(corvane::test::printed_records(), expected);
  ASSERT_EQ(corvane_host_print_call_count(), 3);
  EXPECT_EQ(corvane_host_print_call_records(0), 2);
  EXPECT_EQ(corvane_host_print_call_records(1), 1);
  // Gate arguments as recorded.
  corvane_gate_record rec{};
  ASSERT_TRUE(corvane_host_gate_record(0, &rec));
  EXPECT_STREQ(rec.tag, "TEST    MS      ");
  EXPECT_EQ(rec.level, 1);
  EXPECT_EQ(rec.number, 7);
  EXPECT_EQ(rec.print_level, 4);
  EXPECT_EQ(rec.word, CORVANE_HOST_DEFAULT_PRINT_LEVEL);
  EXPECT_EQ(rec.state_is_word, 1);
  // The routine clears the error-state word after each written message.
  EXPECT_EQ(HOST_ERROR_STATE[19], 0);
}

TEST_F(MessagesTest, FirstWrittenMessageGetsTheLongForm) {
  const int64_t answers[] = {0, 1, 1};
  corvane_host_set_gate_script(answers, 3);
  Messenger m(setup());
  send_three(m);
  EXPECT_EQ(m.count(), 2);
  const std::vector<std::string> expected = {corvane::test::pad80(" MODEL TEST: PARAMETER CHECK"),
                                             corvane::test::pad80(" MISSING PARAMETER FOR  2"),
                                             corvane::test::pad80(" MISSING PARAMETER FOR  3")};
  EXPECT_EQ(corvane::test::printed_records(), expected);
  EXPECT_EQ(corvane_host_gate_count(), 3);
}

TEST_F(MessagesTest, RefusedMessageLeavesTheGateValueInTheStateWord) {
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  corvane_host_set_gate_state_value(5);
  Messenger m(setup());
  send_three(m);
  EXPECT_EQ(m.count(), 0);
  EXPECT_EQ(corvane_host_printed_count(), 0);
  EXPECT_EQ(HOST_ERROR_STATE[19], 5);
}

TEST_F(MessagesTest, ConstantStateIsNeverWrittenByTheGate) {
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  GateSetup g = setup();
  g.state = corvane::msg::constant_two_state();
  g.clear_state_after = false;
  HOST_ERROR_STATE[19] = 9;
  Messenger m(g);
  EXPECT_TRUE(m.ask(0, 1));
  EXPECT_EQ(*g.state, 2);
  EXPECT_EQ(HOST_ERROR_STATE[19], 9);
  corvane_gate_record rec{};
  ASSERT_TRUE(corvane_host_gate_record(0, &rec));
  EXPECT_EQ(rec.state_is_word, 0);
}

TEST_F(MessagesTest, PositiveOnlyGateAndDefaultRule) {
  // Default rule: a message passes when its level is at most the print level.
  GateSetup g = setup();
  Messenger m(g);
  EXPECT_TRUE(m.ask(4, 1));
  EXPECT_FALSE(m.ask(5, 1));
  // Positive-only callers ignore a negative answer.
  corvane_host_set_gate_callback(
      [](const char*, int64_t, int64_t, int64_t, void*) -> int64_t { return -1; }, nullptr);
  g.positive_only = true;
  Messenger p(g);
  EXPECT_FALSE(p.ask(0, 1));
  g.positive_only = false;
  Messenger q(g);
  EXPECT_TRUE(q.ask(0, 1));
}

TEST_F(MessagesTest, BufferKeepsTenRecordsOfEightyColumns) {
  const corvane::msg::Form f{"(12(A,/))", "AAAAAAAAAAAA"};
  const std::string longline(100, 'x');
  std::vector<Item> items(12, Item(std::string_view(longline)));
  EXPECT_EQ(corvane::msg::fill_buffer(f, items), 10);
  EXPECT_EQ(std::string(HOST_ERROR_TEXT + 720, 80), std::string(80, 'x'));
}

TEST(Trace, HeaderAndComponentRecords) {
  corvane_host_reset(2);
  const double x[] = {0.25, 0.75}, g[] = {0.125, -1.5e-3}, dg[] = {0.0, 2.5e-4};
  const int64_t idx[] = {2, 1};
  corvane::trace::header(9, "GM20    C       ", 298.15, 3);
  corvane::trace::components(9, 2, x, g, dg, idx);
  ASSERT_EQ(corvane_host_unit_count(9), 5);
  EXPECT_STREQ(corvane_host_unit_record(9, 0), "");
  EXPECT_STREQ(corvane_host_unit_record(9, 1), " GM20C   ");
  EXPECT_STREQ(corvane_host_unit_record(9, 2),
               "               T=  0.29815E+03          KCAL=    3");
  EXPECT_STREQ(corvane_host_unit_record(9, 3),
               "        X(   1)= 0.25000E+00   GAMA(   1)= 0.12500E+00  DGAMA(   1)= "
               "0.00000E+00    IDX(   1)=   2");
  EXPECT_STREQ(corvane_host_unit_record(9, 4),
               "        X(   2)= 0.75000E+00   GAMA(   2)=-0.15000E-02  DGAMA(   2)= "
               "0.25000E-03    IDX(   2)=   1");
  // N = 0: no component record.
  corvane::trace::components(9, 0, x, g, dg, idx);
  EXPECT_EQ(corvane_host_unit_count(9), 5);
}

TEST(Trace, LevelRules) {
  struct Row {
    int64_t level;
    bool outside_0_6, outside_1_5;
  };
  const Row rows[] = {{-1, true, true}, {0, false, true}, {3, false, false},
                      {6, false, true}, {7, true, true}};
  for (const Row& r : rows) {
    EXPECT_EQ(corvane::trace::wanted_outside_0_6(r.level), r.outside_0_6) << r.level;
    EXPECT_EQ(corvane::trace::wanted_outside_1_5(r.level), r.outside_1_5) << r.level;
  }
}

}  // namespace
