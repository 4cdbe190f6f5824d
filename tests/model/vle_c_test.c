/* corvane/vle.h compiles as C and works from a C program: the bubble pressure of a van Laar
 * liquid over two Antoine correlations against the closed form written out here, a bubble
 * temperature that meets its pressure, the status of a pressure no temperature reaches, a dew
 * point that meets its equations, a liquid flash and the azeotrope count. */
#include <math.h>
#include <stdio.h>

#include "corvane/vle.h"

/* Antoine, log10(P/mmHg) = a - b/(t/degC + c), in Pa. */
static double antoine(double a, double b, double c, double t) {
  return 133.322387415 * pow(10.0, a - b / (t - 273.15 + c));
}

/* van Laar with A12 = 1.6798, A21 = 0.9227: ln gamma1, ln gamma2. */
static void vanlaar(double x1, double *l1, double *l2) {
  const double a12 = 1.6798, a21 = 0.9227, x2 = 1.0 - x1, d = a12 * x1 + a21 * x2;
  *l1 = a12 * pow(a21 * x2 / d, 2);
  *l2 = a21 * pow(a12 * x1 / d, 2);
}

int main(void) {
  char err[256];
  const char *text =
      "{\"model\": \"vanlaar\", \"components\": [\"ethanol\", \"water\"], \"parameters\": "
      "{\"VLPAR\": [{\"pair\": [\"ethanol\", \"water\"], \"values\": [1.6798]}, "
      "{\"pair\": [\"water\", \"ethanol\"], \"values\": [0.9227]}]}, \"vapour_pressure\": {"
      "\"ethanol\": {\"form\": \"antoine\", \"A\": 8.1122, \"B\": 1592.864, \"C\": 226.184, "
      "\"P_unit\": \"mmHg\", \"T_unit\": \"C\"}, "
      "\"water\": {\"form\": \"antoine\", \"A\": 8.07131, \"B\": 1730.63, \"C\": 233.426, "
      "\"P_unit\": \"mmHg\", \"T_unit\": \"C\"}}}";
  corvane_vle *v = corvane_vle_from_json(text, err, sizeof err);
  if (v == NULL) {
    fprintf(stderr, "vle: %s\n", err);
    return 1;
  }
  const double x[2] = {0.3, 0.7};
  double p = 0.0, y[2], lng[2], t = 0.0, l1, l2;
  int failed = corvane_vle_bubble_pressure(v, 351.0, x, &p, y, lng, err, sizeof err) != CORVANE_MODEL_OK;
  vanlaar(0.3, &l1, &l2);
  const double p1 = 0.3 * exp(l1) * antoine(8.1122, 1592.864, 226.184, 351.0);
  const double p2 = 0.7 * exp(l2) * antoine(8.07131, 1730.63, 233.426, 351.0);
  failed |= fabs(p / (p1 + p2) - 1.0) > 1e-13 || fabs(y[0] - p1 / (p1 + p2)) > 1e-13;
  failed |= corvane_vle_bubble_temperature(v, 101325.0, x, 0.0, &t, y, lng, err, sizeof err) != CORVANE_MODEL_OK;
  vanlaar(0.3, &l1, &l2);
  const double sum = 0.3 * exp(l1) * antoine(8.1122, 1592.864, 226.184, t) +
                     0.7 * exp(l2) * antoine(8.07131, 1730.63, 233.426, t);
  failed |= fabs(sum / 101325.0 - 1.0) > 1e-10;
  failed |= corvane_vle_bubble_temperature(v, 1e12, x, 0.0, &t, y, lng, err, sizeof err) != CORVANE_VLE_NO_SOLUTION;
  /* The dew point of the vapour x at 351 K: its liquid xd gives x_i gamma_i Psat_i = y_i P. */
  double xd[2], pd = 0.0;
  int64_t evaluations = 0;
  failed |= corvane_vle_dew_pressure(v, 351.0, x, &pd, xd, lng, &evaluations, err, sizeof err) != CORVANE_MODEL_OK;
  vanlaar(xd[0], &l1, &l2);
  failed |= fabs(xd[0] * exp(l1) * antoine(8.1122, 1592.864, 226.184, 351.0) / (0.3 * pd) - 1.0) > 1e-9;
  failed |= fabs(xd[1] * exp(l2) * antoine(8.07131, 1730.63, 233.426, 351.0) / (0.7 * pd) - 1.0) > 1e-9;
  failed |= evaluations < 1;
  /* A liquid above its bubble pressure does not flash. */
  int phase = -1;
  failed |= corvane_vle_flash(v, 351.0, 2.0 * p, x, &phase, NULL, NULL, NULL, NULL, NULL, NULL, NULL, err,
                              sizeof err) != CORVANE_MODEL_OK || phase != CORVANE_VLE_LIQUID;
  int64_t count = -1;
  failed |= corvane_vle_azeotropes(v, CORVANE_VLE_TXY, 101325.0, 0, NULL, NULL, NULL, NULL, &count, err,
                                   sizeof err) != CORVANE_MODEL_OK || count != 1;
  corvane_vle_free(v);
  if (failed) {
    fprintf(stderr, "vle from C: P = %.17g, T = %.17g, %s\n", p, t, err);
    return 1;
  }
  return 0;
}
