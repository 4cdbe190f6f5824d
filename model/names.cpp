#include "names.hpp"

#include <algorithm>

namespace corvane::model::names {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::size_t distance(std::string_view a, std::string_view b) {
  // Optimal string alignment: three rows of the dynamic-programming table.
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::size_t> prev2(m + 1), prev(m + 1), cur(m + 1);
  for (std::size_t j = 0; j <= m; ++j) prev[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    cur[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1]))
        cur[j] = std::min(cur[j], prev2[j - 2] + 1);
    }
    std::swap(prev2, prev);
    std::swap(prev, cur);
  }
  return prev[m];
}

std::string nearest(std::string_view given, const std::vector<std::string>& known) {
  const std::size_t limit = given.size() <= 3 ? 1 : given.size() <= 6 ? 2 : 3;
  const auto length_gap = [&](const std::string& k) {
    return k.size() > given.size() ? k.size() - given.size() : given.size() - k.size();
  };
  std::string best;
  std::size_t best_d = limit + 1, best_gap = 0;
  for (const auto& k : known) {
    const std::size_t d = distance(given, k), gap = length_gap(k);
    if (d < best_d || (d == best_d && gap < best_gap)) {
      best_d = d;
      best_gap = gap;
      best = k;
    }
  }
  return best;
}

std::string hint(std::string_view given, const std::vector<std::string>& known) {
  const std::string n = nearest(given, known);
  return n.empty() ? std::string() : "; did you mean '" + n + "'?";
}

}  // namespace corvane::model::names
