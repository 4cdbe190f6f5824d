#include "frame/messages.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "corvane/host.h"
#include "frame/host_access.hpp"

namespace corvane::msg {

namespace {

// (Referenced only where kStopOnBrokenText.)
[[noreturn, maybe_unused]] void broken(const Form& form, const char* why) {
  std::fprintf(stderr, "corvane: message text \"%.*s\" (items \"%.*s\"): %s\n",
               static_cast<int>(form.format.size()), form.format.data(),
               static_cast<int>(form.items.size()), form.items.data(), why);
  std::fflush(stderr);
  std::abort();
}

bool item_is(char kind, const Item& item) {
  const auto* text = std::get_if<std::string_view>(&item.value);
  switch (kind) {
    case 'I': return std::holds_alternative<int64_t>(item.value);
    case 'F': return std::holds_alternative<double>(item.value);
    case 'W': return text != nullptr && text->size() == 8;
    case 'D': return text != nullptr && text->size() == 1;
    case 'A': return text != nullptr;
    default: return false;
  }
}

}  // namespace

bool items_match(const Form& form, std::span<const Item> items) {
  if (form.items.size() != items.size()) return false;
  for (std::size_t k = 0; k < items.size(); ++k)
    if (!item_is(form.items[k], items[k])) return false;
  return true;
}

bool kinds_match(const Form& form, const fortran_format::Format& format) {
  std::string kinds(form.items);
  for (char& c : kinds)
    if (c == 'W' || c == 'D') c = 'A';
  return kinds == format.item_kinds();
}

namespace {

std::vector<std::string> write_form(const Form& form, std::span<const Item> items,
                                    bool check_kinds) {
  try {
    const fortran_format::Format format(form.format);
    if constexpr (kStopOnBrokenText)
      if (check_kinds && !kinds_match(form, format))
        broken(form, "the text takes other items than listed");
    return format.write(items);
  } catch (const fortran_format::FormatError& e) {
    if constexpr (kStopOnBrokenText) broken(form, e.what.c_str());
    return {};
  }
}

}  // namespace

std::vector<std::string> render(const Form& form, std::span<const Item> items) {
  if constexpr (kStopOnBrokenText)
    if (!items_match(form, items)) broken(form, "items do not match the text's kinds");
  return write_form(form, items, true);
}

std::vector<std::string> render_any(const Form& form, std::span<const Item> items) {
  return write_form(form, items, false);
}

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

int64_t fill_buffer(const Form& form, std::span<const Item> items) {
  const std::vector<std::string> records = render(form, items);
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

void Messenger::write(std::span<const std::string> records) {
  ++count_;
  if (!records.empty()) {
    const int64_t n = fill_buffer(records);
    HOST_ERROR_PRINT(&n);
  }
  if (setup_.clear_state_after) host::clear_error_state();
}

void Messenger::write(const Message& m, std::span<const Item> long_items,
                      std::span<const Item> short_items) {
  const bool first = count_ == 0;
  write(first ? render(m.long_form, long_items) : render(m.second(), short_items));
}

bool Messenger::send(const Message& m, std::span<const Item> long_items,
                     std::span<const Item> short_items) {
  if (!ask(m)) return false;
  write(m, long_items, short_items);
  return true;
}

int64_t* constant_two_state() {
  // Each call hands a fresh 2: the host never writes here, but a foreign host might.
  thread_local int64_t two;
  two = 2;
  return &two;
}

}  // namespace corvane::msg
