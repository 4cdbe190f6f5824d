// Every value of the bundled UNIFAC tables against the reconciliation record beside each
// table (data/unifac/<form>_sources.tsv: per value the bundled value, the two independent
// transcriptions it was checked with, and the decision). A later edit of a table that changes,
// adds or drops a value without the record is caught here, and so is a record that calls a
// value agreed which the transcriptions do not both give, or leaves a difference unexplained.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "unifac_table.hpp"

namespace {

namespace ut = corvane::model::unifac_table;

struct Entry {
  std::string what, key, value, copy1, copy2, decision;
  int line = 0;
};

std::vector<Entry> read_record(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<Entry> out;
  int lineno = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');) f.push_back(cell);
    EXPECT_EQ(f.size(), 6u) << path << ":" << lineno;
    if (f.size() != 6) continue;
    out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], lineno});
  }
  return out;
}

double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// Checks table t against the record at path, value by value and both ways.
void check(const ut::Table& t, const std::string& path) {
  const auto record = read_record(path);
  ASSERT_FALSE(record.empty()) << path;
  std::set<std::string> seen;
  for (const auto& e : record) {
    SCOPED_TRACE(path + ":" + std::to_string(e.line) + " " + e.what + " " + e.key);
    EXPECT_TRUE(seen.insert(e.what + " " + e.key).second) << "recorded twice";
    // "copies agree" exactly when both transcriptions give the value; any other value says why.
    const bool agree = e.copy1 != "-" && e.copy2 != "-" && num(e.value) == num(e.copy1) &&
                       num(e.value) == num(e.copy2);
    EXPECT_EQ(e.decision.rfind("copies agree", 0) == 0, agree) << e.decision;
    EXPECT_FALSE(e.decision.empty());
    if (e.what == "R" || e.what == "Q" || e.what == "main") {
      const ut::Subgroup* s = t.find(e.key);
      ASSERT_NE(s, nullptr) << "subgroup missing from the table";
      ASSERT_EQ(s->name, e.key);
      const double have = e.what == "R" ? s->r : e.what == "Q" ? s->q : s->main_group;
      EXPECT_EQ(have, num(e.value));
    } else {
      const auto comma = e.key.find(',');
      ASSERT_NE(comma, std::string::npos);
      const std::pair<int, int> nm{std::stoi(e.key.substr(0, comma)),
                                   std::stoi(e.key.substr(comma + 1))};
      const auto& m = e.what == "a" ? t.a : e.what == "b" ? t.b : t.c;
      ASSERT_TRUE(e.what == "a" || e.what == "b" || e.what == "c") << "unknown kind";
      const auto it = m.find(nm);
      ASSERT_NE(it, m.end()) << "pair missing from the table";
      EXPECT_EQ(it->second, num(e.value));
    }
  }
  // Nothing in the table that the record does not hold.
  for (const auto& s : t.subgroups)
    for (const char* w : {"R", "Q", "main"})
      EXPECT_TRUE(seen.count(std::string(w) + " " + s.name)) << "unrecorded " << w << " " << s.name;
  for (const auto& [what, m] : {std::pair{"a", &t.a}, {"b", &t.b}, {"c", &t.c}})
    for (const auto& [nm, v] : *m)
      EXPECT_TRUE(seen.count(std::string(what) + " " + std::to_string(nm.first) + "," +
                             std::to_string(nm.second)))
          << "unrecorded " << what << " " << nm.first << "," << nm.second << " = " << v;
}

const std::string kData = std::string(CORVANE_SOURCE_DIR) + "/data/unifac/";

TEST(UnifacReconciled, OriginalTableMatchesItsRecord) {
  check(ut::bundled(), kData + "original_sources.tsv");
}

TEST(UnifacReconciled, DortmundTableMatchesItsRecord) {
  check(ut::bundled(ut::Variant::dortmund), kData + "dortmund_sources.tsv");
}

TEST(UnifacReconciled, PsrkTableMatchesItsRecord) {
  check(ut::bundled(ut::Variant::psrk), kData + "psrk_sources.tsv");
}

TEST(UnifacReconciled, LyngbyTableMatchesItsRecord) {
  check(ut::bundled(ut::Variant::lyngby), kData + "lyngby_sources.tsv");
}

TEST(UnifacReconciled, VtprTableMatchesItsRecord) {
  check(ut::bundled(ut::Variant::vtpr), kData + "vtpr_sources.tsv");
}

}  // namespace
