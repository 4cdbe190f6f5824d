// The message protocol shared by every routine that reports parameter problems: one
// Messenger per call holds the routine tag, the gate arguments and the message counter,
// asks the host's gate, formats the long or short form into the host's 10-record buffer
// and asks the host to print it.
//
// A routine file keeps its messages in one table of msg::Message: the gate level and
// number, and the long and short forms, each a format text and the kinds of the items it
// is written with. The table is listed in the catalog (frame/message_catalog.hpp), whose
// test parses and renders every text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/format.hpp"

namespace corvane::msg {

using fortran_format::Item;

inline constexpr int kRecords = 10;
inline constexpr int kColumns = 80;

// Whether a broken built-in text stops the process (a build that checks preconditions, or
// a debug build) rather than writing no record (a release build).
#if defined(NDEBUG) && !(defined(CORVANE_CHECK_PRECONDITIONS) && CORVANE_CHECK_PRECONDITIONS)
inline constexpr bool kStopOnBrokenText = false;
#else
inline constexpr bool kStopOnBrokenText = true;
#endif

// One form of a message: its format text and the items it takes, one letter per item in
// order: I an integer, F a real, W an 8-character word (an identifier word, a tag half, a
// model name), D the host's 1-character delimiter, A text of any length.
struct Form {
  std::string_view format;
  std::string_view items;
};

// One message of a routine. A message with one form leaves short_form empty.
struct Message {
  int64_t level = 0;
  int64_t number = 0;
  Form long_form;
  Form short_form{};
  [[nodiscard]] constexpr const Form& second() const {
    return short_form.format.empty() ? long_form : short_form;
  }
};

// A routine file's table, as the catalog lists it: the file (relative to src/) and its
// messages.
struct Table {
  std::string_view file;
  std::span<const Message> messages;
};
// A file's trace texts, as the catalog lists them: the kinds of each form are those of
// a typical call, a prefix of the format's (or more when it reverts).
struct TraceTable {
  std::string_view file;
  std::span<const Form> forms;
};

// Records of a form written with the items. A format that does not parse, a format whose
// items differ from the form's kinds, or items that do not match those kinds, stop the
// process with one line on standard error where kStopOnBrokenText; otherwise the form
// writes no record (items of other kinds write asterisks). Never throws but for allocation
// failure.
std::vector<std::string> render(const Form& form, std::span<const Item> items);
// The same without checking the items against the form's kinds, for trace records, whose
// items may stop short of the format's or make it revert.
std::vector<std::string> render_any(const Form& form, std::span<const Item> items);
// True when the items are of the kinds the form lists.
bool items_match(const Form& form, std::span<const Item> items);
// True when the form's kinds are those its format takes in one pass (W, D and A all
// written by an A descriptor).
bool kinds_match(const Form& form, const fortran_format::Format& format);

// Writes records into HOST_ERROR_TEXT from record 1: each record is cut or padded to 80
// columns; at most 10 records are kept. Returns the record count written.
int64_t fill_buffer(std::span<const std::string> records);
// The same for a form written with the items.
int64_t fill_buffer(const Form& form, std::span<const Item> items);

struct GateSetup {
  const char* tag = nullptr;              // 16 characters
  const int64_t* print_level = nullptr;   // IPRINT or the diagnostic level's address
  const int64_t* word = nullptr;          // gate argument 5
  int64_t* state = nullptr;               // gate argument 8: error-state word or a constant
  bool positive_only = false;             // write only for a positive gate result
  bool clear_state_before = false;        // protocol step 1
  bool clear_state_after = true;          // protocol step 7
};

class Messenger {
 public:
  explicit Messenger(const GateSetup& setup) : setup_(setup) {}

  // Runs the protocol for one message. The long form, with long_items, is used when this
  // is the first message written in the call; the short form takes short_items. Returns
  // true when the message was written.
  bool send(const Message& m, std::span<const Item> long_items,
            std::span<const Item> short_items);
  // Both forms with the same items.
  bool send(const Message& m, std::span<const Item> items = {}) {
    return send(m, items, items);
  }

  // Asks the gate only (protocol steps 1-3) with the message's level and number. True
  // when the caller should write.
  bool ask(const Message& m) { return ask(m.level, m.number); }
  bool ask(int64_t level, int64_t number);
  // Counts, formats and prints a message the gate let through (steps 4-7).
  void write(const Message& m, std::span<const Item> long_items,
             std::span<const Item> short_items);
  // Counts and prints records already formatted (steps 4-7); no records, as a broken text
  // gives in a release build, are not printed.
  void write(std::span<const std::string> records);

  [[nodiscard]] int count() const { return count_; }
  [[nodiscard]] const GateSetup& setup() const { return setup_; }

 private:
  GateSetup setup_;
  int count_ = 0;
};

// The constant some routines hand the gate in place of the error-state word.
int64_t* constant_two_state();

}  // namespace corvane::msg
