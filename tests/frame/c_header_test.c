/* corvane.h stands alone and compiles as C: declare a call of every routine shape. */
#include "corvane/corvane.h"

#include <stdio.h>

#include "corvane/reference_host.h"

int main(void) {
  const double t = 300.0, x[2] = {0.4, 0.6};
  const int64_t n = 2, nrow = 2, ncol = 2, idx[2] = {1, 2}, pos[2] = {1, 2}, kcal = 3;
  double vlpar[24] = {0};
  double gama[2], dgama[2], gpair[4], dgpair[4];
  vlpar[0 + 6 * 2] = 1.0; /* a(1,2): component 1 with partner 2 */
  vlpar[6] = 0.5;         /* a(2,1) */
  corvane_host_reset(2);
  CRVN_GM04(&t, x, &n, &nrow, &ncol, idx, pos, pos, vlpar, &kcal, 0, gama, gpair, dgama, dgpair);
  if (gpair[2] != 0.5 || gpair[1] != 1.0) {
    fprintf(stderr, "unexpected pair matrix %g %g\n", gpair[2], gpair[1]);
    return 1;
  }
  printf("ok %.6f %.6f\n", gama[0], gama[1]);
  return 0;
}
