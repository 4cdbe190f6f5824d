/* corvane/model.h compiles as C and works from a C program: a van Laar model from JSON text,
 * ln gamma against the closed form (one state and a batch of two on two threads), a refused
 * description with its message. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "corvane/model.h"

int main(void) {
  char err[256];
  const char *text =
      "{\"model\": \"vanlaar\", \"components\": [\"ethanol\", \"water\"], \"parameters\": "
      "{\"VLPAR\": [{\"pair\": [\"ethanol\", \"water\"], \"values\": [1.6798]}, "
      "{\"pair\": [\"water\", \"ethanol\"], \"values\": [0.9227]}]}}";
  corvane_model *m = corvane_model_from_json(text, err, sizeof err);
  if (m == NULL) {
    fprintf(stderr, "model: %s\n", err);
    return 1;
  }
  const double x[2] = {0.3, 0.7};
  double lng[2], inf[4];
  int available = 0;
  const int rc = corvane_model_evaluate(m, 351.0, x, lng, NULL, inf, NULL, &available, err,
                                        sizeof err);
  const double d = 1.6798 * 0.3 + 0.9227 * 0.7;
  const double expect = 1.6798 * pow(0.9227 * 0.7 / d, 2);
  int failed = rc != CORVANE_MODEL_OK || fabs(lng[0] - expect) > 1e-14 ||
               fabs(inf[1 * 2 + 0] - 0.9227) > 1e-15 || available != CORVANE_MODEL_HAS_PAIRS;
  /* The state above and a second one in a batch: the values of the single calls. */
  const double ts[2] = {351.0, 340.0}, xs[4] = {0.3, 0.7, 0.8, 0.2};
  double lngs[4], lng2[2];
  int status[2] = {-1, -1};
  const int rc2 = corvane_model_evaluate(m, ts[1], xs + 2, lng2, NULL, NULL, NULL, NULL, err,
                                         sizeof err);
  const int rcs = corvane_model_evaluate_many(m, 2, ts, xs, lngs, NULL, status, 2, err, sizeof err);
  if (rc2 != CORVANE_MODEL_OK || rcs != CORVANE_MODEL_OK || status[0] != 0 || status[1] != 0 ||
      lngs[0] != lng[0] || lngs[1] != lng[1] || lngs[2] != lng2[0] || lngs[3] != lng2[1] ||
      corvane_model_api_version() != 3) {
    fprintf(stderr, "batch: rc %d, status %d %d, ln gamma %.17g %.17g\n", rcs, status[0],
            status[1], lngs[0], lngs[2]);
    failed = 1;
  }
  corvane_model_free(m);
  if (corvane_model_from_json("{\"model\": \"vanlaar\"}", err, sizeof err) != NULL ||
      strcmp(err, "model: 'components' must be a non-empty list of names") != 0)
    failed = 1;
  if (failed) fprintf(stderr, "rc %d, ln gamma %.17g (expected %.17g), err '%s'\n", rc, lng[0], expect, err);
  return failed;
}
