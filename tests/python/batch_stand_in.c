/* A stand-in for corvane_model_evaluate_many for the Python tests when the model library has
 * none: the states one after another through corvane_model_evaluate, with the batch
 * function's contract (rows of n outputs, a status per state, the first failure's status
 * returned and its index named in err). The tests hand it to the package in place of the
 * library's function, so the package's batch path runs either way. */
#include <stdio.h>
#include <string.h>

#include "corvane/model.h"

int corvane_test_evaluate_many(const corvane_model *model, int64_t count, const double *t,
                               const double *x, double *ln_gamma, double *dln_gamma_dt,
                               int *status, int threads, char *err, size_t errlen) {
  (void)threads;
  const int64_t n = corvane_model_size(model);
  int first = CORVANE_MODEL_OK;
  char reason[1024];
  if (err != NULL && errlen > 0) err[0] = '\0';
  for (int64_t k = 0; k < count; ++k) {
    const int st = corvane_model_evaluate(model, t[k], x + k * n,
                                          ln_gamma ? ln_gamma + k * n : NULL,
                                          dln_gamma_dt ? dln_gamma_dt + k * n : NULL, NULL, NULL,
                                          NULL, reason, sizeof reason);
    if (status != NULL) status[k] = st;
    if (st != CORVANE_MODEL_OK && first == CORVANE_MODEL_OK) {
      first = st;
      if (err != NULL && errlen > 0) snprintf(err, errlen, "state %lld: %s", (long long)k, reason);
    }
  }
  return first;
}
