/*
 * Screening from C (and from Python through ctypes), over opaque handles: the C interface of
 * corvane/screen.hpp. Nothing but C types crosses it; errors come back as a status (the
 * CORVANE_MODEL_* codes of corvane/model.h) and a NUL-terminated text in a buffer the caller
 * provides (truncated to its size).
 *
 *   corvane_screen *s = corvane_screen_from_file("examples/screen_cosmosac_illustrative.json", err, n);
 *   corvane_screen_table *t = NULL;
 *   corvane_screen_run(s, 0, corvane_screen_row_count(s), 8, &t, err, n);   (every row, 8 threads)
 *   corvane_screen_table_values(t, 3, values);          (column 3 of every row: ln_gamma_inf)
 *   corvane_screen_table_status(t, status);  corvane_screen_table_error(t, row);
 *   corvane_screen_table_free(t); corvane_screen_free(s);
 *
 * A case's models are built on its first run that needs them and kept by the handle for its
 * later runs. Concurrency: every function may be called from any number of threads at once,
 * on the same or different handles, except that a handle must not be freed while another
 * thread uses it. A table does not need its case's handle.
 */
#ifndef CORVANE_SCREEN_H
#define CORVANE_SCREEN_H

#include <stddef.h>
#include <stdint.h>

#include "corvane/model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct corvane_screen corvane_screen;             /* a screening case and its models */
typedef struct corvane_screen_table corvane_screen_table; /* the rows of one run             */

/* A screening case from JSON text or from a file (docs/screening.md). NULL on failure, with
 * the reason in err (err may be NULL when errlen is 0). */
corvane_screen *corvane_screen_from_json(const char *json_text, char *err, size_t errlen);
corvane_screen *corvane_screen_from_file(const char *path, char *err, size_t errlen);
void corvane_screen_free(corvane_screen *screen); /* NULL is accepted */

/* Replaces the compositions of an ln_gamma case by count rows of k mole fractions (k =
 * corvane_screen_list_count), row-major; any doubles, NaN included (values JSON cannot
 * carry). The built models are kept. */
int corvane_screen_set_compositions(corvane_screen *screen, int64_t count, const double *x,
                                    char *err, size_t errlen);

/* The shape of the screen: rows, systems, lists (k: components per system), rows per
 * system; component i of system s (0-based; NULL out of range; lives as long as the handle);
 * the models built so far. */
int64_t corvane_screen_row_count(const corvane_screen *screen);
int64_t corvane_screen_system_count(const corvane_screen *screen);
int64_t corvane_screen_list_count(const corvane_screen *screen);
int64_t corvane_screen_rows_per_system(const corvane_screen *screen);
const char *corvane_screen_component(const corvane_screen *screen, int64_t system, int64_t i);
int64_t corvane_screen_models_built(const corvane_screen *screen);

/* Evaluates rows first .. first + count - 1 (clamped to the last row) on `threads` threads
 * (0: one per hardware core). On OK, *table is a new handle (free it with
 * corvane_screen_table_free); states that fail are kept in it with their status. */
int corvane_screen_run(const corvane_screen *screen, int64_t first, int64_t count, int threads,
                       corvane_screen_table **table, char *err, size_t errlen);
void corvane_screen_table_free(corvane_screen_table *table); /* NULL is accepted */

/* The table: its first row in the screen, its rows, its columns and the name of column j
 * (NULL out of range; lives as long as the handle). Columns 0 .. k-1 hold component names:
 * corvane_screen_table_text(table, row, j); the others numbers: corvane_screen_table_values
 * writes column j of every row into values[rows] (status as a double), and returns
 * CORVANE_MODEL_BAD_INPUT for a name column or j out of range. */
int64_t corvane_screen_table_first(const corvane_screen_table *table);
int64_t corvane_screen_table_rows(const corvane_screen_table *table);
int64_t corvane_screen_table_column_count(const corvane_screen_table *table);
const char *corvane_screen_table_column(const corvane_screen_table *table, int64_t j);
int corvane_screen_table_values(const corvane_screen_table *table, int64_t j, double *values);
const char *corvane_screen_table_text(const corvane_screen_table *table, int64_t row, int64_t j);

/* Per row: status[rows] (0 or a CORVANE_MODEL_* code), the reason of a failed row ("" for a
 * sound one, NULL out of range) and its description ("row r (solute a, solvent b, T = 300 K)",
 * NULL out of range), the first failed row (rows when none). The texts live as long as the
 * handle. */
void corvane_screen_table_status(const corvane_screen_table *table, int *status);
const char *corvane_screen_table_error(const corvane_screen_table *table, int64_t row);
const char *corvane_screen_table_state(const corvane_screen_table *table, int64_t row);
int64_t corvane_screen_table_first_failure(const corvane_screen_table *table);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_SCREEN_H */
