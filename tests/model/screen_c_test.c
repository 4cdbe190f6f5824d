/* corvane/screen.h compiles as C and works from a C program: the textbook NRTL screen through
 * the handles (shape, column names, name cells, values against the hand-derived formula, the
 * same table on several threads and in two ranges), a failing composition set as doubles with
 * its exact reason and state, a refused case and the NULL and range guards. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "corvane/screen.h"

static const char *const kCase =
    "{\"model\": \"nrtl\", \"parameters\": {\"NRTLPAR\": ["
    "{\"pair\": [\"a\", \"b\"], \"values\": [0, 300.0, 0.3]}, {\"pair\": [\"b\", \"a\"], \"values\": [0, -100.0, 0.3]},"
    "{\"pair\": [\"a\", \"c\"], \"values\": [0, 50.0, 0.3]}, {\"pair\": [\"c\", \"a\"], \"values\": [0, 80.0, 0.3]}]},"
    "\"screen\": {\"components\": [[\"a\", \"b\"], [\"b\", \"c\"]], \"T\": [300.0, 350]}}";

static int check(int ok, const char *what) {
  if (!ok) fprintf(stderr, "screen_c: %s\n", what);
  return ok ? 0 : 1;
}

int main(void) {
  char err[512];
  int failed = 0;
  corvane_screen *s = corvane_screen_from_json(kCase, err, sizeof err);
  if (s == NULL) {
    fprintf(stderr, "screen_c: %s\n", err);
    return 1;
  }
  failed |= check(corvane_screen_row_count(s) == 6 && corvane_screen_system_count(s) == 3 &&
                      corvane_screen_list_count(s) == 2 && corvane_screen_rows_per_system(s) == 2,
                  "shape");
  failed |= check(strcmp(corvane_screen_component(s, 2, 0), "b") == 0 &&
                      strcmp(corvane_screen_component(s, 2, 1), "c") == 0 &&
                      corvane_screen_component(s, 3, 0) == NULL && corvane_screen_component(s, 0, 2) == NULL,
                  "components");
  corvane_screen_table *t = NULL;
  if (corvane_screen_run(s, 0, 6, 2, &t, err, sizeof err) != CORVANE_MODEL_OK) {
    fprintf(stderr, "screen_c: run: %s\n", err);
    return 1;
  }
  failed |= check(corvane_screen_models_built(s) == 3, "models built");
  const char *names[] = {"solute", "solvent", "T", "ln_gamma_inf", "status"};
  failed |= check(corvane_screen_table_column_count(t) == 5 && corvane_screen_table_rows(t) == 6 &&
                      corvane_screen_table_column(t, 5) == NULL,
                  "columns");
  for (int j = 0; j < 5; ++j) failed |= check(strcmp(corvane_screen_table_column(t, j), names[j]) == 0, names[j]);
  double T[6], lng[6], st[6];
  failed |= check(corvane_screen_table_values(t, 2, T) == CORVANE_MODEL_OK &&
                      corvane_screen_table_values(t, 3, lng) == CORVANE_MODEL_OK &&
                      corvane_screen_table_values(t, 4, st) == CORVANE_MODEL_OK &&
                      corvane_screen_table_values(t, 0, T) == CORVANE_MODEL_BAD_INPUT &&
                      corvane_screen_table_values(t, 5, T) == CORVANE_MODEL_BAD_INPUT,
                  "values");
  /* Rows a-b, a-c, b-c at 300 and 350 K: ln gamma1 at x1 = 0 is tau21 + tau12 exp(-0.3 tau12). */
  const double b12[3] = {300, 50, 0}, b21[3] = {-100, 80, 0};
  const char *solute[3] = {"a", "a", "b"}, *solvent[3] = {"b", "c", "c"};
  for (int r = 0; r < 6; ++r) {
    const double temp = r % 2 ? 350.0 : 300.0, t12 = b12[r / 2] / temp, t21 = b21[r / 2] / temp;
    failed |= check(T[r] == temp && st[r] == 0.0, "T and status");
    failed |= check(fabs(lng[r] - (t21 + t12 * exp(-0.3 * t12))) < 1e-14, "ln gamma inf");
    failed |= check(strcmp(corvane_screen_table_text(t, r, 0), solute[r / 2]) == 0 &&
                        strcmp(corvane_screen_table_text(t, r, 1), solvent[r / 2]) == 0 &&
                        corvane_screen_table_text(t, r, 2) == NULL,
                    "name cells");
    failed |= check(strcmp(corvane_screen_table_error(t, r), "") == 0, "no error");
  }
  failed |= check(corvane_screen_table_first_failure(t) == 6 && corvane_screen_table_error(t, 6) == NULL,
                  "no failure");
  failed |= check(strcmp(corvane_screen_table_state(t, 3), "row 3 (solute a, solvent c, T = 350 K)") == 0,
                  "state");
  /* Rows 4..5 on one thread: the same bits. */
  corvane_screen_table *part = NULL;
  double tail[2];
  failed |= check(corvane_screen_run(s, 4, 10, 1, &part, err, sizeof err) == CORVANE_MODEL_OK &&
                      corvane_screen_table_first(part) == 4 && corvane_screen_table_rows(part) == 2 &&
                      corvane_screen_table_values(part, 3, tail) == CORVANE_MODEL_OK &&
                      tail[0] == lng[4] && tail[1] == lng[5],
                  "a range");
  corvane_screen_table_free(part);
  corvane_screen_table_free(t);
  failed |= check(corvane_screen_run(s, 7, 1, 1, &t, err, sizeof err) == CORVANE_MODEL_BAD_INPUT && t == NULL &&
                      strcmp(err, "first row 7 is beyond the screen's 6 rows") == 0,
                  err);
  const double x[2] = {0.5, 0.5};
  failed |= check(corvane_screen_set_compositions(s, 1, x, err, sizeof err) == CORVANE_MODEL_BAD_INPUT &&
                      strcmp(err, "\"x\" is for \"ln_gamma\"; \"infinite_dilution\" puts the solute at x = 0") == 0,
                  err);
  corvane_screen_free(s);

  /* ln gamma with a composition JSON cannot carry. */
  s = corvane_screen_from_json(
      "{\"model\": \"nrtl\", \"parameters\": {\"NRTLPAR\": []}, \"screen\": {\"components\": "
      "[[\"a\"], [\"b\"]], \"T\": [300], \"compute\": \"ln_gamma\", \"x\": [[0.5, 0.5]]}}",
      err, sizeof err);
  const double bad[4] = {0.5, 0.5, 0.5, NAN};
  failed |= check(s != NULL && corvane_screen_set_compositions(s, 2, bad, err, sizeof err) == CORVANE_MODEL_OK &&
                      corvane_screen_row_count(s) == 2 && corvane_screen_run(s, 0, 2, 0, &t, err, sizeof err) == 0,
                  err);
  int status[2] = {-1, -1};
  corvane_screen_table_status(t, status);
  failed |= check(status[0] == 0 && status[1] == CORVANE_MODEL_BAD_INPUT && corvane_screen_table_first_failure(t) == 1,
                  "statuses");
  failed |= check(strcmp(corvane_screen_table_error(t, 1),
                         "mole fraction of 'b' must be finite and not negative (got nan)") == 0,
                  corvane_screen_table_error(t, 1));
  failed |= check(strcmp(corvane_screen_table_state(t, 1), "row 1 (a + b, T = 300 K, x = [0.5, nan])") == 0,
                  corvane_screen_table_state(t, 1));
  corvane_screen_table_free(t);
  corvane_screen_free(s);

  failed |= check(corvane_screen_from_json("{\"model\": \"nrtl\"}", err, sizeof err) == NULL &&
                      strcmp(err, "the screening case needs a \"screen\" object") == 0,
                  err);
  failed |= check(corvane_screen_from_file("no-such-screen.json", err, sizeof err) == NULL &&
                      strncmp(err, "cannot open the file: ", 22) == 0,
                  err);
  failed |= check(corvane_screen_from_json(NULL, NULL, 0) == NULL && corvane_screen_row_count(NULL) == 0 &&
                      corvane_screen_run(NULL, 0, 1, 1, &t, err, sizeof err) == CORVANE_MODEL_BAD_INPUT,
                  "NULL");
  corvane_screen_free(NULL);
  corvane_screen_table_free(NULL);
  return failed;
}
