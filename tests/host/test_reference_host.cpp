// The reference host's own services: blocks, gate policies, print capture, units.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "corvane/host.h"
#include "corvane/reference_host.h"

namespace {

int64_t gate(const char* tag, int64_t level, int64_t print_level, int64_t* state) {
  const int64_t number = 3, zero = 0, one = 1;
  return HOST_ERROR_GATE(tag, &level, &number, &print_level, &HOST_PRINT_BLOCK[7], &zero, &one,
                         state);
}

TEST(ReferenceHost, ResetWritesDocumentedDefaults) {
  corvane_host_reset(7);
  EXPECT_EQ(HOST_PRINT_BLOCK[9], 7);
  EXPECT_EQ(HOST_COMPONENT_BLOCK[0], 7);
  EXPECT_EQ(std::bit_cast<double>(HOST_PRINT_BLOCK[0]), CORVANE_HOST_DEFAULT_MISSING);
  EXPECT_EQ(std::bit_cast<double>(HOST_GLOBAL_REAL[0]), CORVANE_HOST_DEFAULT_LARGE);
  EXPECT_EQ(HOST_GLOBAL_INT[10], 0);
  EXPECT_EQ(HOST_PRINT_BLOCK[8] & 0xffffffff, CORVANE_HOST_DEFAULT_PRINT_UNIT);
  EXPECT_EQ(HOST_GLOBAL_INT[4] & 0xffffffff, CORVANE_HOST_DEFAULT_GLOBAL_UNIT);
  EXPECT_EQ(reinterpret_cast<const char*>(&HOST_ERROR_STATE[15])[0], CORVANE_HOST_DEFAULT_DELIMITER);
  EXPECT_EQ(std::bit_cast<double>(HOST_PROPERTY_GLOBALS[2]), CORVANE_HOST_DEFAULT_GAS_CONSTANT);
  corvane_host_set_missing_marker(-99.0);
  corvane_host_set_large_threshold(1e30);
  corvane_host_set_diagnostic_level(-1);
  EXPECT_EQ(std::bit_cast<double>(HOST_PRINT_BLOCK[0]), -99.0);
  EXPECT_EQ(corvane_host_large_threshold(), 1e30);
  EXPECT_EQ(HOST_GLOBAL_INT[10], -1);
}

TEST(ReferenceHost, GatePoliciesAndRecords) {
  corvane_host_reset(1);
  int64_t* word = &HOST_ERROR_STATE[19];
  EXPECT_EQ(gate("GM06            ", 2, 4, word), 1);  // default: level <= print level
  EXPECT_EQ(gate("GM06            ", 5, 4, word), 0);
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  EXPECT_EQ(gate("GM06            ", 0, 4, word), 0);
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  EXPECT_EQ(gate("GM06            ", 9, 0, word), 1);
  const int64_t script[] = {1, 0, 3};
  corvane_host_set_gate_script(script, 3);
  EXPECT_EQ(gate("SCRIPT          ", 0, 0, word), 1);
  EXPECT_EQ(gate("SCRIPT          ", 0, 0, word), 0);
  EXPECT_EQ(gate("SCRIPT          ", 0, 0, word), 3);
  EXPECT_EQ(gate("SCRIPT          ", 0, 0, word), 0);  // script exhausted
  struct Seen {
    int64_t calls = 0;
  } seen;
  corvane_host_set_gate_callback(
      [](const char*, int64_t level, int64_t, int64_t, void* user) -> int64_t {
        ++static_cast<Seen*>(user)->calls;
        return level == 2 ? 1 : 0;
      },
      &seen);
  EXPECT_EQ(gate("CALLBACK        ", 2, 0, word), 1);
  EXPECT_EQ(gate("CALLBACK        ", 1, 0, word), 0);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(corvane_host_gate_count(), 10);
  corvane_gate_record rec{};
  ASSERT_TRUE(corvane_host_gate_record(1, &rec));
  EXPECT_EQ(rec.level, 5);
  EXPECT_EQ(rec.print_level, 4);
  EXPECT_EQ(rec.answer, 0);
  EXPECT_FALSE(corvane_host_gate_record(10, &rec));
}

TEST(ReferenceHost, GateWritesOnlyItsOwnStateWord) {
  corvane_host_reset(1);
  corvane_host_set_gate_policy(CORVANE_GATE_NEVER);
  HOST_ERROR_STATE[19] = 0;
  gate("STATE           ", 0, 0, &HOST_ERROR_STATE[19]);
  EXPECT_NE(HOST_ERROR_STATE[19], 0);
  int64_t two = 2;
  HOST_ERROR_STATE[19] = 0;
  gate("STATE           ", 0, 0, &two);
  EXPECT_EQ(two, 2);
  EXPECT_EQ(HOST_ERROR_STATE[19], 0);
}

TEST(ReferenceHost, PrintCapturesRecordsInOrder) {
  corvane_host_reset(1);
  corvane_host_set_print_echo(0);
  std::memset(HOST_ERROR_TEXT, ' ', 800);
  std::memcpy(HOST_ERROR_TEXT, " FIRST", 6);
  std::memcpy(HOST_ERROR_TEXT + 80, " SECOND", 7);
  const int64_t n = 2;
  HOST_ERROR_PRINT(&n);
  ASSERT_EQ(corvane_host_printed_count(), 2);
  EXPECT_EQ(std::string(corvane_host_printed_record(0)), std::string(" FIRST") + std::string(74, ' '));
  EXPECT_EQ(std::string(corvane_host_printed_record(1)).substr(0, 7), " SECOND");
  EXPECT_EQ(std::strlen(corvane_host_printed_record(1)), 80u);
  EXPECT_EQ(corvane_host_print_call_records(0), 2);
}

TEST(ReferenceHost, UnitsAreCapturedAndRouted) {
  corvane_host_reset(1);
  const std::string path = ::testing::TempDir() + "corvane_unit_test.txt";
  std::remove(path.c_str());
  ASSERT_TRUE(corvane_host_route_unit(8, path.c_str(), 0));
  const int64_t unit = 8, len = 5;
  HOST_UNIT_WRITE(&unit, "hello", &len);
  HOST_UNIT_WRITE(&unit, "world", &len);
  corvane_host_route_unit(8, nullptr, 0);  // closes the file
  EXPECT_EQ(corvane_host_unit_count(8), 2);
  EXPECT_STREQ(corvane_host_unit_record(8, 1), "world");
  std::ifstream in(path);
  std::string a, b;
  std::getline(in, a);
  std::getline(in, b);
  EXPECT_EQ(a, "hello");
  EXPECT_EQ(b, "world");
  EXPECT_EQ(corvane_host_route_unit(3, "/nonexistent-dir/x.txt", 0), 0);
}

TEST(ReferenceHost, IdentifiersWorkArrayAndLocate) {
  corvane_host_reset(2);
  int64_t id[2];
  corvane_host_pack_id("ETHANOL", id);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(id), 16), "ETHA    NOL     ");
  const int64_t p = corvane_host_work_alloc(10);
  const int64_t q = corvane_host_work_alloc(5);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(q, 11);
  corvane_host_set_work_real(q, 2.5);
  EXPECT_EQ(std::bit_cast<double>(HOST_WORK_ARRAY[q - 1]), 2.5);
  EXPECT_EQ(corvane_host_work_alloc(CORVANE_HOST_WORK_WORDS), 0);
  corvane_host_set_locate(42, 100);
  const int64_t key = 42, other = 7;
  EXPECT_EQ(HOST_LOCATE(&key), 100);
  EXPECT_EQ(HOST_LOCATE(&other), 0);
  corvane_host_set_gamma_basis(2);
  int64_t basis = 0;
  HOST_GAMMA_BASIS(&basis);
  EXPECT_EQ(basis, 2);
}

}  // namespace
