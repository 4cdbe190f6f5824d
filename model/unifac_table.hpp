// The bundled table of original-UNIFAC parameters (data/unifac/original.tsv): subgroups
// with their volume and surface parameters R, Q and main group, and the main-group
// interaction parameters a(n,m) in K. The text is compiled into the tool; the environment
// variable CORVANE_UNIFAC_DATA names another file in the same format to use instead.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "case.hpp"

namespace corvane::model::unifac_table {

// A fault of a table file, naming the file and line. A case error, so that every interface
// reports it as it reports a fault of the case (a ModelError from the C++ interface).
struct TableError : CaseError {
  explicit TableError(const std::string& what) : CaseError(what) {}
};

struct Subgroup {
  std::string name;
  int number = 0;      // subgroup number of the published list
  int main_group = 0;  // main-group number
  double r = 0.0, q = 0.0;
};

struct Table {
  std::string origin;  // where the text came from, for messages
  std::map<int, std::string> main_groups;
  std::vector<Subgroup> subgroups;
  std::map<std::pair<int, int>, double> a;  // (n, m) -> a(n,m); absent: not published
  // (n, m) -> b(n,m), c(n,m) of the tables with temperature-dependent interactions
  // (section [interactions_abc]: "n m a_nm b_nm c_nm a_mn b_mn c_mn"); absent: 0.
  std::map<std::pair<int, int>, double> b, c;

  // The subgroup of this name: an exact match, else the one subgroup whose name differs only
  // in case ("CHCl3" finds CHCL3); nothing when there is none or more than one.
  [[nodiscard]] const Subgroup* find(std::string_view name) const;
  // The number of the main group of this name, matched as find() matches subgroups.
  [[nodiscard]] std::optional<int> main_group(std::string_view name) const;
  // "; did you mean 'X'?" naming the nearest subgroup or main-group name, or "".
  [[nodiscard]] std::string subgroup_hint(std::string_view name) const;
  [[nodiscard]] std::string main_group_hint(std::string_view name) const;
  [[nodiscard]] const Subgroup* by_number(int number) const;
  // a(n,m) of two main groups: 0 for n = m, nothing when the pair is not in the table.
  [[nodiscard]] std::optional<double> interaction(int n, int m) const;
  // a, b, c of two main groups: zeros for n = m, nothing when the pair is not published.
  [[nodiscard]] std::optional<std::array<double, 3>> interaction_abc(int n, int m) const;
};

// Parses the text of a table file. Throws TableError naming the line of a fault.
Table parse(std::string_view text, const std::string& origin);
// The table the tool uses: CORVANE_UNIFAC_DATA if set, else the bundled text.
const Table& bundled();

// The bundled tables of the modified forms (data/unifac/dortmund.tsv, psrk.tsv,
// vtpr.tsv, lyngby.tsv); the environment variables CORVANE_UNIFAC_DORTMUND_DATA,
// CORVANE_UNIFAC_PSRK_DATA, CORVANE_UNIFAC_VTPR_DATA and CORVANE_UNIFAC_LYNGBY_DATA name
// other files to use instead.
enum class Variant { dortmund, psrk, vtpr, lyngby };
const Table& bundled(Variant v);

}  // namespace corvane::model::unifac_table
