/* The bare C cost of model evaluations, the baseline of bench/bench_python_calls.py: reads a
 * model description and a file of states (int64 m, int64 n, then T[m] and x[m * n] as
 * doubles) and times m single corvane_model_evaluate calls asking for ln gamma alone and for
 * ln gamma with d ln gamma/dT. Prints "lng NS" and "lng+dT NS": nanoseconds per call, best of
 * 7 rounds.
 *
 *   bench_model_calls MODEL.json STATES.bin
 */
#define _POSIX_C_SOURCE 199309L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "corvane/model.h"

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: bench_model_calls MODEL.json STATES.bin\n");
    return 1;
  }
  char err[1024];
  corvane_model *model = corvane_model_from_file(argv[1], err, sizeof err);
  if (model == NULL) {
    fprintf(stderr, "bench_model_calls: %s\n", err);
    return 1;
  }
  FILE *f = fopen(argv[2], "rb");
  int64_t m = 0, n = 0;
  if (f == NULL || fread(&m, sizeof m, 1, f) != 1 || fread(&n, sizeof n, 1, f) != 1 || m <= 0 ||
      n != corvane_model_size(model)) {
    fprintf(stderr, "bench_model_calls: cannot read the states of %s\n", argv[2]);
    return 1;
  }
  double *t = malloc(sizeof(double) * (size_t)m);
  double *x = malloc(sizeof(double) * (size_t)(m * n));
  double *lng = malloc(sizeof(double) * (size_t)(m * n));
  double *dlng = malloc(sizeof(double) * (size_t)(m * n));
  if (t == NULL || x == NULL || lng == NULL || dlng == NULL ||
      fread(t, sizeof(double), (size_t)m, f) != (size_t)m ||
      fread(x, sizeof(double), (size_t)(m * n), f) != (size_t)(m * n)) {
    fprintf(stderr, "bench_model_calls: cannot read the states of %s\n", argv[2]);
    return 1;
  }
  fclose(f);
  for (int mode = 0; mode < 2; ++mode) {
    double best = 1e300;
    for (int round = 0; round < 7; ++round) {
      const double t0 = now();
      for (int64_t k = 0; k < m; ++k) {
        const int st = corvane_model_evaluate(model, t[k], x + k * n, lng + k * n,
                                              mode ? dlng + k * n : NULL, NULL, NULL, NULL, err,
                                              sizeof err);
        if (st != CORVANE_MODEL_OK) {
          fprintf(stderr, "bench_model_calls: state %lld: %s\n", (long long)k, err);
          return 1;
        }
      }
      const double dt = now() - t0;
      if (dt < best) best = dt;
    }
    printf("%s %.1f\n", mode ? "lng+dT" : "lng", 1e9 * best / (double)m);
  }
  free(t);
  free(x);
  free(lng);
  free(dlng);
  corvane_model_free(model);
  return 0;
}
