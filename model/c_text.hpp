// The error text of the model layer's C interfaces: copied into the caller's buffer, cut to
// fit and always terminated; nothing is written for a null buffer or a length of 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace corvane::capi {

inline void set_text(char* err, std::size_t errlen, const std::string& text) {
  if (err == nullptr || errlen == 0) return;
  const std::size_t n = std::min(errlen - 1, text.size());
  std::memcpy(err, text.data(), n);
  err[n] = '\0';
}

}  // namespace corvane::capi
