// The C interface of include/corvane/screen.h over corvane::ScreenCase. Nothing thrown
// crosses it: every failure becomes a status and a text.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "corvane/screen.h"
#include "corvane/screen.hpp"
#include "c_text.hpp"

struct corvane_screen {
  mutable std::mutex lock;  // guards `screen` against set_compositions on another thread
  corvane::ScreenCase screen;
  std::vector<std::vector<std::string>> systems;  // the same in every version of the case
};

struct corvane_screen_table {
  corvane::ScreenTable table;
  std::vector<std::string> states;  // row descriptions, made when first asked for
  std::once_flag states_once;
};

namespace {

using corvane::capi::set_text;

template <class F>
int guarded(char* err, size_t errlen, F&& f) {
  try {
    f();
    set_text(err, errlen, "");
    return CORVANE_MODEL_OK;
  } catch (const corvane::ModelError& e) {
    set_text(err, errlen, e.what());
    switch (e.kind()) {
      case corvane::ModelError::Kind::reported: return CORVANE_MODEL_REPORTED;
      case corvane::ModelError::Kind::not_finite: return CORVANE_MODEL_NOT_FINITE;
      default: return CORVANE_MODEL_BAD_INPUT;
    }
  } catch (const std::exception& e) {
    set_text(err, errlen, e.what());
    return CORVANE_MODEL_BAD_INPUT;
  } catch (...) {
    set_text(err, errlen, "unknown error");
    return CORVANE_MODEL_BAD_INPUT;
  }
}

template <class Make>
corvane_screen* make(char* err, size_t errlen, Make&& m) {
  corvane_screen* out = nullptr;
  guarded(err, errlen, [&] {
    corvane::ScreenCase c = m();
    auto systems = c.systems();
    out = new corvane_screen{{}, std::move(c), std::move(systems)};
  });
  return out;
}

corvane::ScreenCase current(const corvane_screen* s) {
  const std::lock_guard<std::mutex> g(s->lock);
  return s->screen;
}

}  // namespace

extern "C" {

corvane_screen* corvane_screen_from_json(const char* json_text, char* err, size_t errlen) {
  if (json_text == nullptr) {
    set_text(err, errlen, "no JSON text (NULL)");
    return nullptr;
  }
  return make(err, errlen, [&] { return corvane::ScreenCase::from_json(json_text); });
}

corvane_screen* corvane_screen_from_file(const char* path, char* err, size_t errlen) {
  if (path == nullptr) {
    set_text(err, errlen, "no file name (NULL)");
    return nullptr;
  }
  return make(err, errlen, [&] { return corvane::ScreenCase::from_file(path); });
}

void corvane_screen_free(corvane_screen* screen) { delete screen; }

int corvane_screen_set_compositions(corvane_screen* screen, int64_t count, const double* x,
                                    char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (screen == nullptr) throw corvane::ModelError("no screening case (NULL)", "");
    const std::lock_guard<std::mutex> g(screen->lock);
    const std::size_t k = screen->screen.lists().size();
    if (count < 1 || x == nullptr)
      throw corvane::ModelError("\"x\" must be a list of compositions of " + std::to_string(k) +
                                " mole fractions each", "x");
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(count));
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r].assign(x + r * k, x + (r + 1) * k);
    screen->screen = screen->screen.with_compositions(std::move(rows));
  });
}

int64_t corvane_screen_row_count(const corvane_screen* s) {
  return s ? static_cast<int64_t>(current(s).rows()) : 0;
}
int64_t corvane_screen_system_count(const corvane_screen* s) {
  return s ? static_cast<int64_t>(current(s).systems().size()) : 0;
}
int64_t corvane_screen_list_count(const corvane_screen* s) {
  return s ? static_cast<int64_t>(current(s).lists().size()) : 0;
}
int64_t corvane_screen_rows_per_system(const corvane_screen* s) {
  return s ? static_cast<int64_t>(current(s).per_system()) : 0;
}
const char* corvane_screen_component(const corvane_screen* s, int64_t system, int64_t i) {
  if (s == nullptr || system < 0 || i < 0) return nullptr;
  const auto& systems = s->systems;
  if (static_cast<std::size_t>(system) >= systems.size() ||
      static_cast<std::size_t>(i) >= systems[static_cast<std::size_t>(system)].size())
    return nullptr;
  return systems[static_cast<std::size_t>(system)][static_cast<std::size_t>(i)].c_str();
}
int64_t corvane_screen_models_built(const corvane_screen* s) {
  return s ? static_cast<int64_t>(current(s).models_built()) : 0;
}

int corvane_screen_run(const corvane_screen* screen, int64_t first, int64_t count, int threads,
                       corvane_screen_table** table, char* err, size_t errlen) {
  return guarded(err, errlen, [&] {
    if (screen == nullptr || table == nullptr)
      throw corvane::ModelError("no screening case or no place for the table (NULL)", "");
    *table = nullptr;
    if (first < 0 || count < 0 || threads < 0)
      throw corvane::ModelError("first, count and threads must not be negative", "");
    auto* t = new corvane_screen_table{
        corvane::screen(current(screen), static_cast<unsigned>(threads), static_cast<std::size_t>(first),
                        static_cast<std::size_t>(count)),
        {}, {}};
    *table = t;
  });
}

void corvane_screen_table_free(corvane_screen_table* table) { delete table; }

int64_t corvane_screen_table_first(const corvane_screen_table* t) {
  return t ? static_cast<int64_t>(t->table.first) : 0;
}
int64_t corvane_screen_table_rows(const corvane_screen_table* t) {
  return t ? static_cast<int64_t>(t->table.count) : 0;
}
int64_t corvane_screen_table_column_count(const corvane_screen_table* t) {
  return t ? static_cast<int64_t>(t->table.columns.size()) : 0;
}
const char* corvane_screen_table_column(const corvane_screen_table* t, int64_t j) {
  if (t == nullptr || j < 0 || static_cast<std::size_t>(j) >= t->table.columns.size()) return nullptr;
  return t->table.columns[static_cast<std::size_t>(j)].c_str();
}

int corvane_screen_table_values(const corvane_screen_table* t, int64_t j, double* values) {
  if (t == nullptr || values == nullptr || j < 0 ||
      static_cast<std::size_t>(j) >= t->table.columns.size() ||
      t->table.is_text(static_cast<std::size_t>(j)))
    return CORVANE_MODEL_BAD_INPUT;
  for (std::size_t r = 0; r < t->table.count; ++r) values[r] = t->table.value(r, static_cast<std::size_t>(j));
  return CORVANE_MODEL_OK;
}

const char* corvane_screen_table_text(const corvane_screen_table* t, int64_t row, int64_t j) {
  if (t == nullptr || row < 0 || j < 0 || static_cast<std::size_t>(row) >= t->table.count ||
      !t->table.is_text(static_cast<std::size_t>(j)))
    return nullptr;
  return t->table.text(static_cast<std::size_t>(row), static_cast<std::size_t>(j)).c_str();
}

void corvane_screen_table_status(const corvane_screen_table* t, int* status) {
  if (t == nullptr || status == nullptr) return;
  std::copy(t->table.status.begin(), t->table.status.end(), status);
}

const char* corvane_screen_table_error(const corvane_screen_table* t, int64_t row) {
  if (t == nullptr || row < 0 || static_cast<std::size_t>(row) >= t->table.count) return nullptr;
  return t->table.error[static_cast<std::size_t>(row)].c_str();
}

const char* corvane_screen_table_state(const corvane_screen_table* t, int64_t row) {
  if (t == nullptr || row < 0 || static_cast<std::size_t>(row) >= t->table.count) return nullptr;
  auto* m = const_cast<corvane_screen_table*>(t);
  try {
    std::call_once(m->states_once, [&] {
      m->states.reserve(t->table.count);
      for (std::size_t r = 0; r < t->table.count; ++r)
        m->states.push_back(t->table.input().describe(t->table.first + r));
    });
  } catch (...) {
    return nullptr;
  }
  return t->states[static_cast<std::size_t>(row)].c_str();
}

int64_t corvane_screen_table_first_failure(const corvane_screen_table* t) {
  return t ? static_cast<int64_t>(t->table.first_failure()) : 0;
}

}  // extern "C"
