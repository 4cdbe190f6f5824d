#include "frame/format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace corvane::fortran_format {

// One parsed descriptor. Groups are kept flat: a Group node, the nodes of its list, then
// a GroupEnd node; `match` links the two so the writer can jump either way.
struct Format::Node {
  enum class Kind { Text, Blanks, Slash, Int, Fixed, Exp, Chars, Group, GroupEnd };
  Kind kind = Kind::Text;
  int repeat = 1;      // repeat count (Int, Fixed, Exp, Chars, Slash, Group)
  int w = 0;           // field width; Blanks: number of blanks; Chars: -1 for whole item
  int d = 0;           // decimals (Fixed) or significant digits (Exp)
  std::string text;    // Text
  std::size_t match = 0;  // Group: index of its GroupEnd; GroupEnd: index of its Group

  [[nodiscard]] bool is_data() const {
    return kind == Kind::Int || kind == Kind::Fixed || kind == Kind::Exp || kind == Kind::Chars;
  }
};

Format::~Format() = default;
Format::Format(const Format&) = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(const Format&) = default;
Format& Format::operator=(Format&&) noexcept = default;

namespace {

using Node = Format::Node;
using Kind = Node::Kind;

// Counts, widths and digit counts above this are refused: no format of ours comes near,
// and it keeps every size computation far from int overflow.
constexpr int kMaxNumber = 100000;

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

// Right-justifies `s` in w columns, or w asterisks when it does not fit.
std::string fit(std::string_view s, int w) {
  const auto width = static_cast<std::size_t>(w > 0 ? w : 0);
  if (s.size() > width) return stars(w);
  std::string out(width - s.size(), ' ');
  out.append(s);
  return out;
}

// NaN and infinities in F and E fields: the longest spelling that fits, else asterisks.
std::string edit_non_finite(double v, int w) {
  std::string_view t;
  if (std::isnan(v)) {
    t = "NaN";
  } else if (v > 0) {
    t = w >= 8 ? "Infinity" : "Inf";
  } else {
    t = w >= 9 ? "-Infinity" : "-Inf";
  }
  return fit(t, w);
}

// ---------------------------------------------------------------------------------------
// Parser. Blanks outside quoted text carry no meaning (as in the Fortran format language)
// and are removed first.

class Parser {
 public:
  explicit Parser(std::string_view text) : full_(text) {
    char quote = 0;
    for (char c : text) {
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == ' ' || c == '\t') {
        continue;
      }
      s_.push_back(c);
    }
  }

  std::vector<Node> parse() {
    expect('(');
    list(0);
    if (pos_ != s_.size()) fail("text after the closing parenthesis");
    return std::move(nodes_);
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw FormatError{"malformed format \"" + std::string(full_) + "\": " + why};
  }

  [[nodiscard]] bool at_end() const { return pos_ >= s_.size(); }
  [[nodiscard]] char peek() const { return at_end() ? '\0' : s_[pos_]; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  // An unsigned decimal number; -1 when none is present.
  int number() {
    if (!digit(peek())) return -1;
    int v = 0;
    while (digit(peek())) {
      v = v * 10 + (s_[pos_] - '0');
      if (v > kMaxNumber) fail("number too large");
      ++pos_;
    }
    return v;
  }

  int positive(const char* what) {
    const int v = number();
    if (v < 0) fail(std::string("missing ") + what);
    if (v == 0) fail(std::string(what) + " of zero");
    return v;
  }

  // Descriptor list up to and including the closing parenthesis.
  void list(int depth) {
    if (depth > 32) fail("groups nested too deeply");
    if (peek() == ')') {
      ++pos_;
      return;
    }
    for (;;) {
      const bool was_slash = item(depth);
      const char c = peek();
      if (c == ',') {
        ++pos_;
        if (peek() == ')') fail("missing descriptor after ','");
      } else if (c == ')') {
        ++pos_;
        return;
      } else if (c == '/' || was_slash) {
        // A slash separates descriptors by itself; the comma next to it may be omitted.
      } else if (at_end()) {
        fail("missing ')'");
      } else {
        fail(std::string("unexpected '") + c + "'");
      }
    }
  }

  // One list item; returns true when it was a slash.
  bool item(int depth) {
    if (at_end()) fail("missing ')'");
    const char q = peek();
    if (q == '\'' || q == '"') {
      quoted(q);
      return false;
    }
    const int count = number();
    if (count == 0) fail("repeat count of zero");
    const int repeat = count < 0 ? 1 : count;
    if (at_end()) fail("missing ')'");
    const char c = upper(s_[pos_++]);
    Node n;
    n.repeat = repeat;
    switch (c) {
      case 'X':
        if (count < 0) fail("X without a count");
        n.kind = Kind::Blanks;
        n.w = count;
        n.repeat = 1;
        break;
      case '/':
        n.kind = Kind::Slash;
        nodes_.push_back(n);
        return true;
      case '(': {
        n.kind = Kind::Group;
        const std::size_t open = nodes_.size();
        nodes_.push_back(n);
        list(depth + 1);
        Node end;
        end.kind = Kind::GroupEnd;
        end.match = open;
        nodes_[open].match = nodes_.size();
        nodes_.push_back(end);
        return false;
      }
      case 'I':
        n.kind = Kind::Int;
        n.w = positive("width");
        break;
      case 'F':
      case 'E':
        n.kind = c == 'F' ? Kind::Fixed : Kind::Exp;
        n.w = positive("width");
        expect('.');
        n.d = number();
        if (n.d < 0) fail("missing digit count");
        // E with no digits would leave 0.E+nn, which no value reads back as.
        if (n.kind == Kind::Exp && n.d == 0) fail("E with zero digits");
        break;
      case 'A':
        n.kind = Kind::Chars;
        n.w = digit(peek()) ? positive("width") : -1;
        break;
      default:
        fail(std::string("unknown descriptor '") + c + "'");
    }
    nodes_.push_back(n);
    return false;
  }

  void quoted(char q) {
    ++pos_;
    Node n;
    n.kind = Kind::Text;
    for (;;) {
      if (at_end()) fail("unterminated quoted text");
      const char c = s_[pos_++];
      if (c == q) {
        if (peek() != q) break;
        ++pos_;  // a doubled quote stands for one
      }
      n.text.push_back(c);
    }
    nodes_.push_back(std::move(n));
  }

  std::string_view full_;
  std::string s_;
  std::size_t pos_ = 0;
  std::vector<Node> nodes_;
};

// ---------------------------------------------------------------------------------------
// Writer. X only moves the position: its blanks appear when later characters follow on
// the same record, and a record never ends in blanks that only X asked for (Fortran
// position editing does not by itself extend a record).

class Writer {
 public:
  Writer(const std::vector<Node>& nodes, std::span<const Item> items)
      : nodes_(nodes), items_(items) {}

  [[nodiscard]] bool items_left() const { return next_ < items_.size(); }

  // Runs nodes [begin, end); false when output stopped at a data descriptor that found
  // no item left.
  bool run(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const Node& n = nodes_[i];
      switch (n.kind) {
        case Kind::Text:
          put(n.text);
          break;
        case Kind::Blanks:
          pending_ += static_cast<std::size_t>(n.w);
          break;
        case Kind::Slash:
          for (int r = 0; r < n.repeat; ++r) end_record();
          break;
        case Kind::Group:
          for (int r = 0; r < n.repeat; ++r) {
            if (!run(i + 1, n.match)) return false;
          }
          i = n.match;
          break;
        case Kind::GroupEnd:
          break;
        default:
          for (int r = 0; r < n.repeat; ++r) {
            if (!items_left()) return false;
            put(edit(n, items_[next_++]));
          }
      }
    }
    return true;
  }

  void end_record() {
    records_.push_back(std::move(line_));
    line_.clear();
    pending_ = 0;
  }

  std::vector<std::string> take() { return std::move(records_); }

 private:
  void put(std::string_view s) {
    if (s.empty()) return;
    line_.append(pending_, ' ');
    pending_ = 0;
    line_.append(s);
  }

  // An item of the wrong kind for its descriptor prints as asterisks over the field
  // (one asterisk for A without a width, whose field is the item itself).
  static std::string edit(const Node& n, const Item& item) {
    const auto* i = std::get_if<int64_t>(&item.value);
    const auto* r = std::get_if<double>(&item.value);
    const auto* s = std::get_if<std::string_view>(&item.value);
    switch (n.kind) {
      case Kind::Int:
        return i != nullptr ? edit_i(*i, n.w) : stars(n.w);
      case Kind::Fixed:
        return r != nullptr ? edit_f(*r, n.w, n.d) : stars(n.w);
      case Kind::Exp:
        return r != nullptr ? edit_e(*r, n.w, n.d) : stars(n.w);
      default:
        return s != nullptr ? edit_a(*s, n.w) : stars(n.w < 0 ? 1 : n.w);
    }
  }

  const std::vector<Node>& nodes_;
  std::span<const Item> items_;
  std::size_t next_ = 0;
  std::vector<std::string> records_;
  std::string line_;
  std::size_t pending_ = 0;  // blanks asked for by X, not yet written
};

}  // namespace

Format::Format(std::string_view text) : nodes_(Parser(text).parse()) {
  // Reversion restarts at the last top-level group, with its repeat count, else at the
  // beginning, and runs on to the end of the format.
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].kind == Node::Kind::Group) {
      reversion_ = i;
      i = nodes_[i].match;
    }
  }
  for (std::size_t i = reversion_; i < nodes_.size(); ++i) {
    if (nodes_[i].is_data()) reversion_has_data_ = true;
  }
}

std::vector<std::string> Format::write(std::span<const Item> items) const {
  Writer out(nodes_, items);
  std::size_t begin = 0;
  // Each reversion consumes at least one item (reversion_has_data_), so this ends.
  while (out.run(begin, nodes_.size()) && out.items_left() && reversion_has_data_) {
    out.end_record();
    begin = reversion_;
  }
  out.end_record();
  return out.take();
}

namespace {

void append_kinds(const std::vector<Node>& nodes, std::size_t begin, std::size_t end,
                  std::string& out) {
  for (std::size_t i = begin; i < end; ++i) {
    const Node& n = nodes[i];
    if (n.kind == Kind::Group) {
      for (int r = 0; r < n.repeat; ++r) append_kinds(nodes, i + 1, n.match, out);
      i = n.match;
    } else if (n.is_data()) {
      const char c = n.kind == Kind::Int ? 'I' : n.kind == Kind::Chars ? 'A' : 'F';
      out.append(static_cast<std::size_t>(n.repeat), c);
    }
  }
}

}  // namespace

std::string Format::item_kinds() const {
  std::string out;
  append_kinds(nodes_, 0, nodes_.size(), out);
  return out;
}

// ---------------------------------------------------------------------------------------
// Edit descriptors. Real conversions go through std::to_chars with a precision, which
// rounds the exact binary value correctly, ties to even, in both fixed and scientific form.

std::string edit_i(int64_t v, int w) {
  if (w <= 0) return {};
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return fit(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), w);
}

std::string edit_f(double v, int w, int d) {
  if (w <= 0 || d < 0) return {};
  if (!std::isfinite(v)) return edit_non_finite(v, w);
  // At most 309 integer digits, a sign and a point.
  std::string s(static_cast<std::size_t>(d) + 320, '\0');
  const auto res = std::to_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed, d);
  s.resize(static_cast<std::size_t>(res.ptr - s.data()));
  // to_chars keeps the sign of a negative value that rounds to zero ("-0.00").
  if (d == 0) s.push_back('.');
  if (s.size() > static_cast<std::size_t>(w) && d > 0) {
    // The zero before the point is optional when digits follow the point.
    const std::size_t z = s[0] == '-' ? 1 : 0;
    if (s[z] == '0' && s[z + 1] == '.') s.erase(z, 1);
  }
  return fit(s, w);
}

std::string edit_e(double v, int w, int d) {
  if (w <= 0) return {};
  if (d <= 0) return stars(w);
  if (!std::isfinite(v)) return edit_non_finite(v, w);
  std::string digits;
  int exponent = 0;  // of the 0.ddd form
  if (v == 0) {
    digits.assign(static_cast<std::size_t>(d), '0');
  } else {
    // d significant digits as D.DDDe+XX, correctly rounded; the carry of a round-up
    // (9.99996 to 1.0000e+01) is already in the exponent.
    std::string s(static_cast<std::size_t>(d) + 16, '\0');
    const auto res = std::to_chars(s.data(), s.data() + s.size(), std::fabs(v),
                                   std::chars_format::scientific, d - 1);
    s.resize(static_cast<std::size_t>(res.ptr - s.data()));
    const std::size_t e = s.find('e');
    for (std::size_t k = 0; k < e; ++k) {
      if (s[k] != '.') digits.push_back(s[k]);
    }
    const char* first = s.data() + e + 1;
    if (*first == '+') ++first;
    int sci = 0;
    std::from_chars(first, s.data() + s.size(), sci);
    exponent = sci + 1;
  }
  // The leading 0 only when there is room for it: sign, "0.", the digits, E and sign,
  // three exponent characters.
  const std::size_t bare = (std::signbit(v) ? 1u : 0u) + 1u + digits.size() + 4u;
  const bool lead_zero = bare < static_cast<std::size_t>(w);
  std::string body;
  if (std::signbit(v)) body.push_back('-');
  if (lead_zero) body.push_back('0');
  body.push_back('.');
  body.append(digits);
  const int mag = std::abs(exponent);
  // Two exponent digits after E; beyond 99 the E gives way to a third digit.
  if (mag <= 99) body.push_back('E');
  body.push_back(exponent < 0 ? '-' : '+');
  if (mag > 99) body.push_back(static_cast<char>('0' + mag / 100));
  body.push_back(static_cast<char>('0' + mag / 10 % 10));
  body.push_back(static_cast<char>('0' + mag % 10));
  return fit(body, w);
}

std::string edit_a(std::string_view s, int w) {
  if (w < 0 || static_cast<std::size_t>(w) == s.size()) return std::string(s);
  if (static_cast<std::size_t>(w) < s.size()) return std::string(s.substr(0, static_cast<std::size_t>(w)));
  return fit(s, w);
}

}  // namespace corvane::fortran_format
