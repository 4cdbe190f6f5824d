// The format language of messages and trace records: quoted text, nX, /, Iw, Fw.d, Ew.d,
// Aw and A, repeat counts on descriptors and parenthesised groups, format reversion.
// A format is parsed once into a list of descriptors, then applied to a list of items to
// produce records (lines without carriage control, no trailing newline).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane::fortran_format {

// One output item: an integer (I), a real (F, E) or a character item (A). Character items
// keep their full length; an 8-byte identifier word or tag half is an 8-character item.
struct Item {
  std::variant<int64_t, double, std::string_view> value;
  Item(int64_t v) : value(v) {}                   // NOLINT(google-explicit-constructor)
  Item(int v) : value(static_cast<int64_t>(v)) {}  // NOLINT(google-explicit-constructor)
  Item(double v) : value(v) {}                    // NOLINT(google-explicit-constructor)
  Item(std::string_view v) : value(v) {}          // NOLINT(google-explicit-constructor)
  Item(const char* v) : value(std::string_view(v)) {}  // NOLINT
};

// Thrown by Format's constructor for a malformed format text (a programming error in the
// library's own formats; caught by the tests, never reaches a caller of the routines).
struct FormatError {
  std::string what;
};

class Format {
 public:
  explicit Format(std::string_view text);
  // Out of line: Node is complete only in format.cpp.
  ~Format();
  Format(const Format&);
  Format(Format&&) noexcept;
  Format& operator=(const Format&);
  Format& operator=(Format&&) noexcept;

  // Applies the format to the items. A data descriptor whose item kind does not match
  // (an integer for F, say) is written as asterisks over its width. Records grow as
  // needed; the caller decides how many columns and records it keeps.
  [[nodiscard]] std::vector<std::string> write(std::span<const Item> items) const;

  // The items one pass of the format takes, one letter per data descriptor in order (repeat
  // counts expanded): I for I, F for F and E, A for A.
  [[nodiscard]] std::string item_kinds() const;

  struct Node;  // parsed descriptor tree (defined in format.cpp)

 private:
  // Flat descriptor list: a group is a Group node, its contents, then its GroupEnd node.
  std::vector<Node> nodes_;
  std::size_t reversion_ = 0;  // index of the top-level group reversion restarts at
  bool reversion_has_data_ = false;  // reversion would consume items (else it would loop)
  friend struct FormatAccess;
};

// Single-descriptor helpers, exposed for tests and for list-directed output.
std::string edit_i(int64_t v, int w);
std::string edit_f(double v, int w, int d);
std::string edit_e(double v, int w, int d);
std::string edit_a(std::string_view s, int w);  // w < 0: whole item

}  // namespace corvane::fortran_format
