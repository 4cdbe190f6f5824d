#include "frame/messages.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "corvane/host.h"
#include "frame/host_access.hpp"

namespace corvane::msg {

int64_t fill_buffer(std::span<const std::string> records) {
  char* const text = host::error_text();
  std::memset(text, ' ', sizeof HOST_ERROR_TEXT);
  const auto n = std::min<std::size_t>(records.size(), kRecords);
  for (std::size_t k = 0; k < n; ++k) {
    const auto len = std::min<std::size_t>(records[k].size(), kColumns);
    std::memcpy(text + k * kColumns, records[k].data(), len);
  }
  return static_cast<int64_t>(n);
}

int64_t fill_buffer(const fmt::Format& format, std::span<const fmt::Item> items) {
  const std::vector<std::string> records = format.write(items);
  return fill_buffer(records);
}

bool Messenger::ask(int64_t level, int64_t number) {
  if (setup_.clear_state_before) host::clear_error_state();
  static const int64_t zero = 0;
  static const int64_t one = 1;
  const int64_t answer = HOST_ERROR_GATE(setup_.tag, &level, &number, setup_.print_level,
                                         setup_.word, &zero, &one, setup_.state);
  return setup_.positive_only ? answer > 0 : answer != 0;
}

void Messenger::write(const Text& long_form, const Text& short_form) {
  ++count_;
  const Text& text = count_ == 1 ? long_form : short_form;
  const int64_t n = fill_buffer(*text.format, text.items);
  HOST_ERROR_PRINT(&n);
  if (setup_.clear_state_after) host::clear_error_state();
}

bool Messenger::send(int64_t level, int64_t number, const Text& long_form,
                     const Text& short_form) {
  if (!ask(level, number)) return false;
  write(long_form, short_form);
  return true;
}

int64_t* constant_two_state() {
  // Each call hands a fresh 2: the host never writes here, but a foreign host might.
  thread_local int64_t two;
  two = 2;
  return &two;
}

}  // namespace corvane::msg
