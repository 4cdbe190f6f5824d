// A table file named by CORVANE_UNIFAC_DATA that is malformed: the fault reaches the C++
// interface as a ModelError naming the file and the line (not as another exception type), and
// the C interface as its error text. One test in its own program, so that the table is read
// here for the first time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "corvane/model.h"
#include "corvane/model.hpp"

TEST(UnifacTableFile, AMalformedFileIsAModelErrorNamingFileAndLine) {
  const std::string path = testing::TempDir() + "corvane_bad_unifac_table.tsv";
  {
    std::ofstream out(path);
    out << "[maingroups]\n1 CH2\n[subgroups]\nCH3 1 1 0.9011\n";
  }
  ASSERT_EQ(setenv("CORVANE_UNIFAC_DATA", path.c_str(), 1), 0);
  const char* const text =
      R"({"model": "unifac", "components": ["a"], "parameters": {"UFGRP": {"a": {"CH3": 1}}}})";
  const std::string expected = path + ":4: expected 'name number main R Q'";
  try {
    (void)corvane::Model::from_json(text);
    ADD_FAILURE() << "accepted";
  } catch (const corvane::ModelError& e) {
    EXPECT_EQ(std::string(e.what()), "model: " + expected);
  }
  char err[512] = {0};
  corvane_model* m = corvane_model_from_json(text, err, sizeof err);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(std::string(err), "model: " + expected);
  if (m != nullptr) corvane_model_free(m);
  std::remove(path.c_str());
}
