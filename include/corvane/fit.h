/*
 * Parameter fits to measured binary data and the consistency tests of VLE data from C (and
 * from Python through ctypes), over opaque handles: the C interface of corvane/fit.hpp.
 * Nothing but C types crosses it; errors come back as a status (the CORVANE_MODEL_* codes of
 * corvane/model.h) and a NUL-terminated text in a buffer the caller provides (truncated to
 * its size).
 *
 *   corvane_fit *f = corvane_fit_from_file("examples/fit_ethanol_water_nrtl.json", err, n);
 *   corvane_fit_result *r = NULL;
 *   corvane_fit_run(f, &r, err, n);
 *   corvane_fit_result_parameters(r, values, standard_errors, correlation);
 *   puts(corvane_fit_result_json(r));          (the form of `corvane fit --json`)
 *   corvane_fit_result_free(r); corvane_fit_free(f);
 *
 * Concurrency: every function may be called from any number of threads at once, on the same
 * or different handles, except that a handle must not be freed while another thread uses it.
 *
 * Units: T in K, P in Pa, HE in J/mol; parameters in the units of the model's arrays.
 */
#ifndef CORVANE_FIT_H
#define CORVANE_FIT_H

#include <stddef.h>
#include <stdint.h>

#include "corvane/model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct corvane_fit corvane_fit;               /* a fit case: model, parameters, data */
typedef struct corvane_fit_result corvane_fit_result; /* the outcome of a fit                */

/* A fit case from JSON text or from a file (docs/fit.md). NULL on failure, with the reason
 * in err (err may be NULL when errlen is 0). */
corvane_fit *corvane_fit_from_json(const char *json_text, char *err, size_t errlen);
corvane_fit *corvane_fit_from_file(const char *path, char *err, size_t errlen);
void corvane_fit_free(corvane_fit *fit); /* NULL is accepted */

/* The adjustable parameters: their number, label i (0-based; NULL out of range; lives as
 * long as the handle) and start; the number of measured values (residuals); the data sets. */
int64_t corvane_fit_parameter_count(const corvane_fit *fit);
const char *corvane_fit_parameter_label(const corvane_fit *fit, int64_t i);
double corvane_fit_parameter_start(const corvane_fit *fit, int64_t i);
int64_t corvane_fit_residual_count(const corvane_fit *fit);
int64_t corvane_fit_set_count(const corvane_fit *fit);

/* The weighted residuals (calculated - measured)/sigma at values[p] into r[m], and with
 * jacobian not NULL their derivatives, row-major m x p (m = corvane_fit_residual_count,
 * p = corvane_fit_parameter_count). *evaluations (may be NULL) receives the model
 * evaluations it took. */
int corvane_fit_residuals(const corvane_fit *fit, const double *values, double *r, double *jacobian,
                          int64_t *evaluations, char *err, size_t errlen);

/* Runs the fit. On OK, *result is a new handle (free it with corvane_fit_result_free). */
int corvane_fit_run(const corvane_fit *fit, corvane_fit_result **result, char *err, size_t errlen);
void corvane_fit_result_free(corvane_fit_result *result); /* NULL is accepted */

/* The best minimum: the objective (sum of squared weighted residuals), and values[p],
 * standard_errors[p] (NaN where undetermined) and correlation[p * p] (row-major), any of
 * which may be NULL. */
double corvane_fit_result_objective(const corvane_fit_result *result);
void corvane_fit_result_parameters(const corvane_fit_result *result, double *values,
                                   double *standard_errors, double *correlation);
/* Model evaluations of the whole fit. */
int64_t corvane_fit_result_evaluations(const corvane_fit_result *result);
/* Warnings (ill-determined parameters, a parameter at a bound, other minima): count and
 * text i (NULL out of range). */
int64_t corvane_fit_result_warning_count(const corvane_fit_result *result);
const char *corvane_fit_result_warning(const corvane_fit_result *result, int64_t i);
/* The whole result as JSON (the form of `corvane fit --json`: deviations per point, mean
 * absolute deviations, starts, minima, consistency tests, the fitted cases), and the fitted
 * case for `corvane eval` (vle = 0) or `corvane vle` (vle = 1; NULL when there is none).
 * The texts live as long as the handle. */
const char *corvane_fit_result_json(const corvane_fit_result *result);
const char *corvane_fit_result_case(const corvane_fit_result *result, int vle);

/* The area test of data set `set` (0-based; a Txy or Pxy set with y1): out[0] = D,
 * out[1] = J, out[2] = the area above zero, out[3] = the area below; *consistent receives
 * 1 or 0. */
int corvane_fit_area_test(const corvane_fit *fit, int64_t set, double out[4], int *consistent,
                          char *err, size_t errlen);
/* The point-to-point test of data set `set` with `terms` Redlich-Kister coefficients (1..6):
 * *mean_abs_dy receives the mean |y1 calc - y1 measured|, coefficients[terms] (may be NULL)
 * the expansion, *consistent 1 or 0. */
int corvane_fit_point_test(const corvane_fit *fit, int64_t set, int terms, double *mean_abs_dy,
                           double *coefficients, int *consistent, char *err, size_t errlen);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_FIT_H */
