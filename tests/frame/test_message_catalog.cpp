// Every built-in message text: it parses, it takes the items its table lists, and written
// with representative items it fits the host's buffer of 10 records of 80 columns. Also
// what a broken text does: it stops a debug or precondition-checking build with one line,
// and writes nothing in a release build without any exception leaving the routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "corvane/host.h"
#include "corvane/reference_host.h"
#include "frame/format.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"

namespace {

namespace msg = corvane::msg;
using corvane::fortran_format::Format;
using corvane::fortran_format::FormatError;

// Items of the listed kinds, each as wide as it can be in a routine's message: a data-set
// number of three digits, an 8-character word, the 1-character delimiter.
struct Sample {
  std::vector<std::string> texts;
  std::vector<msg::Item> items;
  explicit Sample(std::string_view kinds) {
    texts.reserve(kinds.size());
    for (const char k : kinds) {
      if (k == 'W' || k == 'A') texts.emplace_back("WXYZ1234");
      if (k == 'D') texts.emplace_back("'");
    }
    std::size_t t = 0;
    for (const char k : kinds) {
      if (k == 'I') items.emplace_back(int64_t{999});
      else if (k == 'F') items.emplace_back(-1234.56);
      else items.emplace_back(std::string_view(texts[t++]));
    }
  }
};

std::string where(const msg::Table& t, std::size_t m, const msg::Form& f) {
  return std::string(t.file) + " message " + std::to_string(m + 1) + ": " + std::string(f.format);
}

TEST(MessageCatalog, EveryTextParsesTakesItsItemsAndFitsTheBuffer) {
  std::size_t forms = 0;
  for (const msg::Table* t : msg::catalog::all()) {
    ASSERT_FALSE(t->messages.empty()) << t->file;
    for (std::size_t m = 0; m < t->messages.size(); ++m) {
      const msg::Message& message = t->messages[m];
      EXPECT_GE(message.level, 0) << t->file;
      for (const msg::Form* f : {&message.long_form, &message.short_form}) {
        if (f->format.empty()) continue;  // a message of one form
        ++forms;
        const std::string at = where(*t, m, *f);
        std::vector<std::string> records;
        try {
          const Format format(f->format);
          EXPECT_TRUE(msg::kinds_match(*f, format))
              << at << "\n  listed " << f->items << ", takes " << format.item_kinds();
          const Sample sample(f->items);
          ASSERT_TRUE(msg::items_match(*f, sample.items)) << at;
          records = format.write(sample.items);
        } catch (const FormatError& e) {
          ADD_FAILURE() << at << "\n  " << e.what;
          continue;
        }
        ASSERT_FALSE(records.empty()) << at;
        EXPECT_LE(records.size(), static_cast<std::size_t>(msg::kRecords)) << at;
        for (const std::string& r : records)
          EXPECT_LE(r.size(), static_cast<std::size_t>(msg::kColumns)) << at << "\n  " << r;
        // No field of asterisks: every item was of the kind its descriptor writes.
        EXPECT_EQ(std::count(records[0].begin(), records[0].end(), '*'), 0) << at;
      }
    }
  }
  EXPECT_GT(forms, 0U);
}

// Trace texts: each parses, and the items of a typical call (the listed kinds) are the
// first the format takes; written with them a text gives at least one record.
TEST(MessageCatalog, EveryTraceTextParsesAndTakesItsItems) {
  std::size_t forms = 0;
  for (const msg::TraceTable* t : msg::catalog::traces()) {
    ASSERT_FALSE(t->forms.empty()) << t->file;
    for (std::size_t k = 0; k < t->forms.size(); ++k) {
      const msg::Form& f = t->forms[k];
      const std::string at = std::string(t->file) + " text " + std::to_string(k + 1) + ": " +
                             std::string(f.format);
      ++forms;
      try {
        const Format format(f.format);
        std::string listed(f.items);
        for (char& c : listed)
          if (c == 'W' || c == 'D') c = 'A';
        EXPECT_TRUE(format.item_kinds().starts_with(listed))
            << at << "\n  listed " << f.items << ", takes " << format.item_kinds();
        const Sample sample(f.items);
        const std::vector<std::string> records = format.write(sample.items);
        ASSERT_FALSE(records.empty()) << at;
        EXPECT_EQ(std::count(records.back().begin(), records.back().end(), '*'), 0) << at;
      } catch (const FormatError& e) {
        ADD_FAILURE() << at << "\n  " << e.what;
      }
    }
  }
  EXPECT_GT(forms, 0U);
}

// Each file that declares a message or trace table is in the catalog, each catalog entry
// names a file that declares one, and no routine file builds a format of its own.
TEST(MessageCatalog, ListsEveryFileWithTextsAndNoFormatIsBuiltElsewhere) {
  namespace fs = std::filesystem;
  const fs::path src = CORVANE_SOURCE_DIR;
  std::set<std::string> declaring, tracing;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const std::string file = e.path().lexically_relative(src).generic_string();
    if (text.find("constexpr msg::Message kMessages[]") != std::string::npos)
      declaring.insert(file);
    if (text.find("constexpr msg::Form kForms[]") != std::string::npos)
      tracing.insert(file);
    // Every text is written through a table: no format is built anywhere else.
    if (file.rfind("frame/", 0) != 0) {
      EXPECT_EQ(text.find("fortran_format::Format"), std::string::npos) << file;
    }
  }
  std::set<std::string> listed, listed_traces;
  for (const msg::Table* t : msg::catalog::all()) listed.insert(std::string(t->file));
  for (const msg::TraceTable* t : msg::catalog::traces())
    listed_traces.insert(std::string(t->file));
  EXPECT_EQ(listed, declaring);
  EXPECT_EQ(listed_traces, tracing);
}

// Broken texts: one that does not parse, one whose format takes other items than its table
// lists, and a call with items of other kinds than listed.
struct Broken {
  msg::Form form;
  std::vector<msg::Item> items;
  const char* line;  // the start of the line a stopping build writes
};

std::vector<Broken> broken_texts() {
  return {
      {{"(6X,'MISSING FOR ',2A4", "WW"},
       {std::string_view("ABCDEFGH"), std::string_view("IJKLMNOP")},
       "^corvane: message text \"\\(6X,'MISSING FOR ',2A4\" \\(items \"WW\"\\): malformed format"},
      {{"(6X,'DATA SET ',I3,' FOR ',2A4)", "IW"},
       {int64_t{3}, std::string_view("ABCDEFGH")},
       "^corvane: message text .* \\(items \"IW\"\\): the text takes other items than listed"},
      {{"(6X,'DATA SET ',I3)", "I"},
       {std::string_view("ABCDEFGH")},
       "^corvane: message text .* \\(items \"I\"\\): items do not match the text's kinds"},
  };
}

TEST(MessageCatalog, ABrokenTextStopsACheckingBuildWithOneLine) {
  if (!msg::kStopOnBrokenText) GTEST_SKIP() << "a release build writes no record instead";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Broken& b : broken_texts())
    EXPECT_DEATH((void)msg::render(b.form, b.items), b.line) << b.form.format;
}

// A release build does not check the items (the catalog test does); a text that does not
// parse writes no record, and the routine carries on.
TEST(MessageCatalog, AnUnparsableTextWritesNothingInAReleaseBuild) {
  if (msg::kStopOnBrokenText) GTEST_SKIP() << "a checking build stops instead";
  corvane_host_reset(2);
  corvane_host_set_print_echo(0);
  corvane_host_set_gate_policy(CORVANE_GATE_ALWAYS);
  const Broken b = broken_texts()[0];
  const int64_t iprint = 4;
  msg::GateSetup g;
  g.tag = "TEST    MS      ";
  g.print_level = &iprint;
  g.word = &iprint;
  g.state = msg::constant_two_state();
  msg::Messenger m(g);
  const msg::Message broken{1, 1, b.form};
  const msg::Message good{1, 2, {"(6X,'DATA SET ',I3)", "I"}};
  const msg::Item three[] = {int64_t{3}};
  bool threw = false;
  try {
    EXPECT_TRUE(m.send(broken, b.items));
    EXPECT_TRUE(m.send(good, three));
  } catch (...) {
    threw = true;
  }
  EXPECT_FALSE(threw);
  EXPECT_TRUE(msg::render(b.form, b.items).empty());
  // The broken message is counted and printed as nothing; the next one gets the short
  // form (here the same) and is printed.
  EXPECT_EQ(m.count(), 2);
  ASSERT_EQ(corvane_host_print_call_count(), 1);
  EXPECT_EQ(corvane_host_print_call_records(0), 1);
  EXPECT_EQ(std::string(corvane_host_printed_record(0)).substr(0, 18), "      DATA SET   3");
}

}  // namespace
