/* corvane/fit.h compiles as C and works from a C program: the bundled ethanol + water fit
 * through the handles (parameters, standard errors, a correlation matrix with a unit
 * diagonal, an objective below that of the starts, the result and case texts), the Jacobian
 * against central differences of the residuals, the area test and a refused case. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "corvane/fit.h"

static double sum_squares(const double *r, int64_t m) {
  double s = 0.0;
  for (int64_t i = 0; i < m; ++i) s += r[i] * r[i];
  return s;
}

int main(void) {
  char err[512];
  int failed = 0;
  corvane_fit *f = corvane_fit_from_file(CORVANE_SOURCE_DIR "/examples/fit_ethanol_water_nrtl.json", err, sizeof err);
  if (f == NULL) {
    fprintf(stderr, "fit: %s\n", err);
    return 1;
  }
  const int64_t p = corvane_fit_parameter_count(f), m = corvane_fit_residual_count(f);
  if (p != 2 || m != 28 || strcmp(corvane_fit_parameter_label(f, 0), "B12") != 0 ||
      corvane_fit_parameter_label(f, 2) != NULL || corvane_fit_set_count(f) != 1) {
    fprintf(stderr, "fit: counts or labels\n");
    failed = 1;
  }
  double start[2] = {corvane_fit_parameter_start(f, 0), corvane_fit_parameter_start(f, 1)};
  double *r = malloc(sizeof(double) * (size_t)m), *jac = malloc(sizeof(double) * (size_t)(m * p));
  double *ra = malloc(sizeof(double) * (size_t)m), *rb = malloc(sizeof(double) * (size_t)m);
  int64_t evals = 0;
  if (corvane_fit_residuals(f, start, r, jac, &evals, err, sizeof err) != CORVANE_MODEL_OK || evals <= 0) {
    fprintf(stderr, "residuals: %s\n", err);
    failed = 1;
  }
  const double at_start = sum_squares(r, m);
  for (int k = 0; k < 2; ++k) {
    double a[2] = {start[0], start[1]}, b[2] = {start[0], start[1]};
    const double h = 1e-4 * fabs(start[k]);
    a[k] += h, b[k] -= h;
    corvane_fit_residuals(f, a, ra, NULL, NULL, err, sizeof err);
    corvane_fit_residuals(f, b, rb, NULL, NULL, err, sizeof err);
    for (int64_t i = 0; i < m; ++i) {
      const double fd = (ra[i] - rb[i]) / (2 * h);
      if (fabs(jac[i * p + k] - fd) > 1e-5 * fmax(fabs(fd), 1e-2)) {
        fprintf(stderr, "jacobian[%ld][%d] = %g, differences %g\n", (long)i, k, jac[i * p + k], fd);
        failed = 1;
      }
    }
  }
  corvane_fit_result *res = NULL;
  if (corvane_fit_run(f, &res, err, sizeof err) != CORVANE_MODEL_OK || res == NULL) {
    fprintf(stderr, "run: %s\n", err);
    return 1;
  }
  double v[2], se[2], corr[4];
  corvane_fit_result_parameters(res, v, se, corr);
  if (!(corvane_fit_result_objective(res) < at_start) || !(se[0] > 0 && se[1] > 0) || corr[0] != 1.0 ||
      corr[3] != 1.0 || corr[1] != corr[2] || fabs(corr[1]) >= 1.0 || corvane_fit_result_evaluations(res) <= 0) {
    fprintf(stderr, "result: objective %g (start %g), evaluations %lld, se %g %g, corr %g %g %g %g\n", corvane_fit_result_objective(res), at_start, (long long)corvane_fit_result_evaluations(res),
            se[0], se[1], corr[0], corr[1], corr[2], corr[3]);
    failed = 1;
  }
  corvane_fit_residuals(f, v, r, NULL, NULL, err, sizeof err);
  if (fabs(sum_squares(r, m) - corvane_fit_result_objective(res)) > 1e-9 * sum_squares(r, m)) {
    fprintf(stderr, "objective is not that of the residuals at the values\n");
    failed = 1;
  }
  const char *json = corvane_fit_result_json(res);
  if (json == NULL || strstr(json, "\"standard_error\"") == NULL || corvane_fit_result_case(res, 0) == NULL ||
      strstr(corvane_fit_result_case(res, 1), "\"Txy\"") == NULL) {
    fprintf(stderr, "texts\n");
    failed = 1;
  }
  double area[4];
  int consistent = -1;
  if (corvane_fit_area_test(f, 0, area, &consistent, err, sizeof err) != CORVANE_MODEL_OK || consistent != 1 ||
      fabs(area[1] - 150.0 * (1730.63 / (8.07131 - log10(760.0)) - 233.426 + 273.15 - 351.3) / 351.3) > 1e-5 ||
      fabs(area[0] - 100.0 * fabs(area[2] - area[3]) / (area[2] + area[3])) > 1e-12) {
    fprintf(stderr, "area test: %s\n", err);
    failed = 1;
  }
  if (corvane_fit_area_test(f, 1, area, &consistent, err, sizeof err) != CORVANE_MODEL_BAD_INPUT ||
      strcmp(err, "no data set 1") != 0) {
    fprintf(stderr, "area test of a missing set: %s\n", err);
    failed = 1;
  }
  if (corvane_fit_from_json("{\"model\": \"nrtl\"}", err, sizeof err) != NULL ||
      strcmp(err, "fit case: 'components' must be a non-empty list of names") != 0) {
    fprintf(stderr, "refused case: %s\n", err);
    failed = 1;
  }
  corvane_fit_result_free(res);
  corvane_fit_free(f);
  free(r), free(jac), free(ra), free(rb);
  return failed;
}
