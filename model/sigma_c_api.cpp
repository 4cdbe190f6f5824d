// The C interface of include/corvane/sigma_profile.h.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "corvane/sigma_profile.h"
#include "corvane/sigma_profile.hpp"
#include "c_text.hpp"

namespace {

using corvane::capi::set_text;

}  // namespace

extern "C" {

int corvane_sigma_profile_read(const char* path, double* volume, double* area, double* total,
                               double* parts, char* err, size_t errlen) {
  set_text(err, errlen, "");
  if (path == nullptr || volume == nullptr || area == nullptr || total == nullptr) {
    set_text(err, errlen, "a required argument is NULL");
    return 0;
  }
  try {
    const corvane::SigmaProfile p = corvane::read_sigma_profile(path);
    *volume = p.volume ? *p.volume : std::numeric_limits<double>::quiet_NaN();
    *area = p.area;
    std::copy(p.total.begin(), p.total.end(), total);
    if (parts != nullptr) {
      std::fill(parts, parts + 3 * CORVANE_SIGMA_POINTS, 0.0);
      for (std::size_t s = 0; s < p.parts.size(); ++s)
        std::copy(p.parts[s].begin(), p.parts[s].end(), parts + s * CORVANE_SIGMA_POINTS);
    }
    return p.parts.empty() ? 1 : 3;
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
  } catch (...) {
    set_text(err, errlen, "unknown failure");
  }
  return 0;
}

int corvane_sigma_profile_find(const char* folder, const char* name, char* path, size_t pathlen,
                               char* err, size_t errlen) {
  set_text(err, errlen, "");
  if (folder == nullptr || name == nullptr || path == nullptr) {
    set_text(err, errlen, "a required argument is NULL");
    return 0;
  }
  try {
    const std::string found = corvane::find_sigma_profile(folder, name);
    if (found.size() + 1 > pathlen) {
      set_text(err, errlen, "the path " + found + " does not fit in " + std::to_string(pathlen) +
                                 " bytes");
      return 0;
    }
    std::memcpy(path, found.c_str(), found.size() + 1);
    return 1;
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
  } catch (...) {
    set_text(err, errlen, "unknown failure");
  }
  return 0;
}

}  // extern "C"
