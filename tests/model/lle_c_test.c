/* corvane/lle.h compiles as C and works from a C program: the split of a symmetric
 * two-suffix Margules binary (ln gamma1 = A x2^2) into the liquids x and 1 - x with
 * A = ln((1 - x)/x)/(1 - 2x), and the status of a feed that does not sum to 1. */
#include <math.h>
#include <stdio.h>

#include "corvane/lle.h"

int main(void) {
  char err[256];
  const double xs = 0.2, a = log((1.0 - xs) / xs) / (1.0 - 2.0 * xs);
  char text[512];
  snprintf(text, sizeof text,
           "{\"model\": \"margules\", \"components\": [\"a\", \"b\"], \"parameters\": {\"MARGPAR\": "
           "[{\"pair\": [\"a\", \"b\"], \"values\": [0, %.17g, 0]}, "
           "{\"pair\": [\"b\", \"a\"], \"values\": [0, %.17g, 0]}]}}", a, a);
  corvane_model *m = corvane_model_from_json(text, err, sizeof err);
  if (m == NULL) {
    fprintf(stderr, "lle: %s\n", err);
    return 1;
  }
  const double z[2] = {0.5, 0.5}, bad[2] = {0.5, 0.4};
  int64_t phases = 0;
  double x[4], fraction[2];
  int failed = corvane_lle_flash(m, 300.0, z, &phases, x, fraction, NULL, NULL, NULL, NULL, err, sizeof err) != CORVANE_MODEL_OK;
  failed |= phases != 2 || fabs(x[0] - (1.0 - xs)) > 1e-10 || fabs(x[2] - xs) > 1e-10 || fabs(fraction[0] - 0.5) > 1e-10;
  failed |= corvane_lle_flash(m, 300.0, bad, &phases, x, fraction, NULL, NULL, NULL, NULL, err, sizeof err) != CORVANE_MODEL_BAD_INPUT;
  corvane_model_free(m);
  if (failed) {
    fprintf(stderr, "lle from C: %lld liquids, x = %.17g, %.17g: %s\n", (long long)phases, x[0], x[2], err);
    return 1;
  }
  return 0;
}
