#include "registry.hpp"

#include <algorithm>

#include "names.hpp"

namespace corvane::model {
namespace {
std::vector<ModelAdapter>& table() {
  static std::vector<ModelAdapter> t;
  return t;
}
}  // namespace

Register::Register(ModelAdapter adapter) {
  auto& t = table();
  t.push_back(std::move(adapter));
  std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
}

const std::vector<ModelAdapter>& models() { return table(); }

const ModelAdapter* find_model(const std::string& name) {
  for (const auto& m : table()) {
    if (m.name == name) return &m;
    for (const auto& alias : m.aliases)
      if (alias == name) return &m;
  }
  return nullptr;
}

std::string model_hint(const std::string& name) {
  std::vector<std::string> known;
  for (const auto& m : table()) {
    known.push_back(m.name);
    known.insert(known.end(), m.aliases.begin(), m.aliases.end());
  }
  return names::hint(name, known);
}

}  // namespace corvane::model
