// Values kept from one call to the next while everything they depend on is unchanged.
//
// A key is the list of every input a value depends on, as doubles (counts and indices
// converted), compared bit for bit: an equal key gives the same bits as recomputing, and a
// NaN or a signed zero never matches anything but itself. Each model keeps its own cache in
// per-thread storage.
//
// Values are kept only when a call follows one at the same temperature: a run of calls
// with T changing every time (a simulator's iterations) forms its values as without a
// cache and copies nothing. The key's first part should hold T, so that such a call
// finds the mismatch at once.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

namespace corvane::frame {

class ValueCache {
 public:
  using Part = std::span<const double>;

  // Whether the stored values were formed from the key made of these parts, in order.
  [[nodiscard]] bool matches(std::span<const Part> parts) const {
    if (!valid_) return false;
    std::size_t at = 0;
    for (const Part& p : parts) {
      if (p.size() > key_.size() - at) return false;
      if (!p.empty() && std::memcmp(key_.data() + at, p.data(), p.size_bytes()) != 0) return false;
      at += p.size();
    }
    return at == key_.size();
  }
  // Before the values are formed anew: until remember() they match no key.
  void forget() { valid_ = false; }
  // After values were formed anew at temperature t: whether the call before was at the same
  // t (bit for bit), that is whether keeping them is likely to pay. Records t.
  [[nodiscard]] bool repeated(double t) {
    const bool same = has_last_ && std::memcmp(&last_, &t, sizeof t) == 0;
    last_ = t;
    has_last_ = true;
    return same;
  }
  // After the values are formed: the key they were formed from.
  void remember(std::span<const Part> parts) {
    key_.clear();
    for (const Part& p : parts) key_.insert(key_.end(), p.begin(), p.end());
    valid_ = true;
  }

 private:
  std::vector<double> key_;
  bool valid_ = false;
  double last_ = 0.0;
  bool has_last_ = false;
};

}  // namespace corvane::frame
