// The C interface of include/corvane/components.h.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "corvane/components.h"
#include "corvane/components.hpp"

namespace {

// Each component as JSON text, made once (the texts live as long as the library).
const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    for (const auto& c : corvane::bundled_components()) {
      out.push_back(c.json());
    }
    return out;
  }();
  return all;
}

}  // namespace

extern "C" {

int64_t corvane_component_count(void) {
  try {
    return static_cast<int64_t>(corvane::bundled_components().size());
  } catch (...) {
    return 0;
  }
}

const char* corvane_component_json(int64_t i) {
  try {
    if (i < 0 || i >= static_cast<int64_t>(texts().size())) return nullptr;
    return texts()[static_cast<std::size_t>(i)].c_str();
  } catch (...) {
    return nullptr;
  }
}

int64_t corvane_component_find(const char* name) {
  if (name == nullptr) return -1;
  try {
    const corvane::BundledComponent* c = corvane::find_component(name);
    if (c == nullptr) return -1;
    return static_cast<int64_t>(c - corvane::bundled_components().data());
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
