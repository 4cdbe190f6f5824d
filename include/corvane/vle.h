/*
 * Vapour-liquid equilibrium from C (and from Python through ctypes): bubble and dew points,
 * binary sweeps, azeotropes and isothermal flashes with an ideal-gas vapour over a model of
 * corvane/model.h. See corvane/vle.hpp
 * for the equations, the vapour-pressure correlations and the case-file keys.
 *
 * Handles are immutable; every function may be called from any number of threads at once,
 * except that a handle must not be freed while another thread uses it. A handle made from a
 * model handle shares the model: the model handle may be freed first.
 *
 * Every function but the accessors returns a status: CORVANE_MODEL_OK and the others of
 * corvane/model.h, or CORVANE_VLE_NO_SOLUTION. On a status other than OK, err holds the
 * reason; on OK it holds the warnings of the result (correlations used outside their stated
 * range), one per line, or the empty string.
 *
 * Units: T in K, P in Pa.
 */
#ifndef CORVANE_VLE_H
#define CORVANE_VLE_H

#include <stddef.h>
#include <stdint.h>

#include "corvane/model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* No solution (bubble or dew point, azeotrope, flash) in the searched range, or the search
 * did not converge. */
#define CORVANE_VLE_NO_SOLUTION 10

typedef struct corvane_vle corvane_vle;

/* From the JSON text or the file of a VLE case (a model description with "vapour_pressure";
 * a "vle" request is checked and ignored). NULL on failure, the reason in err. */
corvane_vle *corvane_vle_from_json(const char *json_text, char *err, size_t errlen);
corvane_vle *corvane_vle_from_file(const char *path, char *err, size_t errlen);
/* From a model and the JSON text of a "vapour_pressure" object (one correlation per
 * component name). */
corvane_vle *corvane_vle_from_model(const corvane_model *model, const char *vapour_pressure_json,
                                    char *err, size_t errlen);
void corvane_vle_free(corvane_vle *vle);

/* The number of components and their names (0-based; NULL out of range). */
int64_t corvane_vle_size(const corvane_vle *vle);
const char *corvane_vle_component(const corvane_vle *vle, int64_t i);

/* Psat (Pa) and d ln Psat/dT (1/K) of every component at T; either output may be NULL. */
int corvane_vle_vapour_pressure(const corvane_vle *vle, double t, double *p_sat,
                                double *dln_p_sat_dt, char *err, size_t errlen);

/* The bubble pressure at T of the liquid x[n]: *p (Pa), y[n], ln_gamma[n] (outputs but p
 * may be NULL). */
int corvane_vle_bubble_pressure(const corvane_vle *vle, double t, const double *x, double *p,
                                double *y, double *ln_gamma, char *err, size_t errlen);
/* The bubble temperature at P of the liquid x[n]: *t (K), y[n], ln_gamma[n]. t_guess (K)
 * starts the search; pass 0 (or any non-positive value) to let the search choose. */
int corvane_vle_bubble_temperature(const corvane_vle *vle, double p, const double *x,
                                   double t_guess, double *t, double *y, double *ln_gamma,
                                   char *err, size_t errlen);

/* A sweep of a binary over m liquid compositions x1[m] (x2 = 1 - x1): at fixed T (Pxy,
 * fixed = T in K) or at fixed P (Txy, fixed = P in Pa). Outputs, any of which may be NULL:
 * t[m] (K), p[m] (Pa), y1[m], ln_gamma[2 m] (point k at [2 k], [2 k + 1]). */
#define CORVANE_VLE_PXY 0
#define CORVANE_VLE_TXY 1
int corvane_vle_sweep(const corvane_vle *vle, int kind, double fixed, int64_t m,
                      const double *x1, double *t, double *p, double *y1, double *ln_gamma,
                      char *err, size_t errlen);

/* Sweep as corvane_vle_sweep, then refined (see VleSystem::refine in corvane/vle.hpp): bubble
 * points added where the curves bend by more than tolerance (a fraction of the axes, e.g.
 * 2e-3), up to capacity points in all (capacity >= m). *count is the number of points;
 * x1_out, t, p, y1 and ln_gamma (2 per point) receive them sorted by x1 and must hold
 * capacity (ln_gamma 2 capacity) values; any of them may be NULL. */
int corvane_vle_sweep_refined(const corvane_vle *vle, int kind, double fixed, int64_t m,
                              const double *x1, double tolerance, int64_t capacity,
                              double *x1_out, double *t, double *p, double *y1, double *ln_gamma,
                              int64_t *count, char *err, size_t errlen);

/* A sweep with the liquids of its points: as corvane_vle_sweep (tolerance <= 0) or
 * corvane_vle_sweep_refined (tolerance > 0; capacity >= m in both), with split[k] 1 for a
 * point whose liquid splits (its vapour over two liquids) and the first component's mole
 * fractions in the two liquids x1_a[k], x1_b[k] (NaN where it does not); each output holds
 * capacity values (ln_gamma 2 capacity) and may be NULL. */
int corvane_vle_sweep_liquids(const corvane_vle *vle, int kind, double fixed, int64_t m,
                              const double *x1, double tolerance, int64_t capacity,
                              double *x1_out, double *t, double *p, double *y1, double *ln_gamma,
                              int *split, double *x1_a, double *x1_b, int64_t *count, char *err,
                              size_t errlen);

/* The dew pressure at T of the vapour y[n]: *p (Pa), the liquid x[n] and its ln_gamma[n],
 * and the number of activity evaluations it took; any output may be NULL. */
int corvane_vle_dew_pressure(const corvane_vle *vle, double t, const double *y, double *p,
                             double *x, double *ln_gamma, int64_t *evaluations, char *err,
                             size_t errlen);
/* The dew temperature at P of the vapour y[n]: *t (K), x[n], ln_gamma[n], evaluations.
 * t_guess (K) starts the search; pass 0 (or any non-positive value) to let it choose. */
int corvane_vle_dew_temperature(const corvane_vle *vle, double p, const double *y,
                                double t_guess, double *t, double *x, double *ln_gamma,
                                int64_t *evaluations, char *err, size_t errlen);

/* The azeotropes of a binary or a ternary at fixed T (kind CORVANE_VLE_PXY, fixed
 * = T in K) or fixed P (CORVANE_VLE_TXY, fixed = P in Pa). *count is the number found; the
 * first min(count, capacity) fill t[] (K), p[] (Pa), x[] (n per azeotrope: azeotrope k at
 * [k n]) and kinds[] (CORVANE_VLE_MINIMUM_BOILING, ...). capacity 0 with NULL outputs asks
 * for the count only. */
#define CORVANE_VLE_MINIMUM_BOILING 0
#define CORVANE_VLE_MAXIMUM_BOILING 1
#define CORVANE_VLE_SADDLE 2
#define CORVANE_VLE_TANGENT 3
/* A vapour over two liquids (x is the vapour's composition; the liquids from
 * corvane_vle_azeotrope_liquids): a binary's, or a ternary's with the vapour on the tie line
 * of its liquids (corvane/vle.hpp: what the search finds and may miss). Found only for a
 * system made from a model. */
#define CORVANE_VLE_HETEROGENEOUS 4
int corvane_vle_azeotropes(const corvane_vle *vle, int kind, double fixed, int64_t capacity,
                           double *t, double *p, double *x, int *kinds, int64_t *count,
                           char *err, size_t errlen);

/* The isothermal flash of the feed z[n] at T and P: *phase (CORVANE_VLE_LIQUID, ...), the
 * vapour fraction, the liquid x[n] with its ln_gamma[n] and the vapour y[n] (NaN for a phase
 * that is not present), the feed's bubble and dew pressures at T (Pa; the dew pressure is NaN
 * for a liquid feed), and the number of activity evaluations. Any output may be NULL. */
#define CORVANE_VLE_LIQUID 0
#define CORVANE_VLE_VAPOUR 1
#define CORVANE_VLE_TWO_PHASE 2
/* Two liquids without vapour, and a vapour over two liquids (a system made from a model
 * only): x is then the liquids' sum, ln_gamma that of the first; the liquids from
 * corvane_vle_flash_liquids. */
#define CORVANE_VLE_LIQUID_LIQUID 3
#define CORVANE_VLE_THREE_PHASE 4
int corvane_vle_flash(const corvane_vle *vle, double t, double p, const double *z, int *phase,
                      double *vapour_fraction, double *x, double *y, double *ln_gamma,
                      double *p_bubble, double *p_dew, int64_t *evaluations, char *err,
                      size_t errlen);

/* Where a liquid splits (a system made from a model; see BubbleOptions in corvane/vle.hpp).
 * The bubble point of the liquid x[n] at fixed T (kind CORVANE_VLE_PXY, fixed = T in K: the
 * bubble pressure) or at fixed P (CORVANE_VLE_TXY, fixed = P in Pa: the bubble temperature,
 * t_guess as above); check_stability 0 skips the stability test, as corvane_vle_bubble_pressure
 * and corvane_vle_bubble_temperature do not: they give this point too. Outputs, any of which
 * may be NULL: *t (K), *p (Pa), y[n], ln_gamma[n] (the first liquid's when split), *split (1
 * when the liquid splits, else 0), the two liquids x_a[n], x_b[n] and the share of the liquid
 * in the first, *fraction_a (NaN when not split). */
int corvane_vle_bubble_point(const corvane_vle *vle, int kind, double fixed, const double *x,
                             double t_guess, int check_stability, double *t, double *p, double *y,
                             double *ln_gamma, int *split, double *x_a, double *x_b,
                             double *fraction_a, char *err, size_t errlen);
/* The dew point of the vapour y[n] at fixed T (kind CORVANE_VLE_PXY, fixed = T in K: the dew
 * pressure) or at fixed P (CORVANE_VLE_TXY, fixed = P in Pa: the dew temperature, t_guess as
 * above), with the incipient liquid tested for stability as corvane_vle_dew_pressure and
 * corvane_vle_dew_temperature test it (check_stability 0 skips the test). Outputs, any of
 * which may be NULL: *t (K), *p (Pa), the liquid x[n] and its ln_gamma[n] (liquid a's when
 * split), *split (1 when the vapour condenses into two liquids at once, else 0) and those
 * liquids x_a[n], x_b[n] (NaN when not split), and the number of activity evaluations. */
int corvane_vle_dew_point(const corvane_vle *vle, int kind, double fixed, const double *y,
                          double t_guess, int check_stability, double *t, double *p, double *x,
                          double *ln_gamma, int *split, double *x_a, double *x_b,
                          int64_t *evaluations, char *err, size_t errlen);
/* The search of corvane_vle_azeotropes, with for azeotrope k its vapour y[k n] and, for a
 * heterogeneous one, its two liquids x_a[k n], x_b[k n] and the share of the azeotropic liquid
 * in the first, fraction_a[k] (NaN for a homogeneous one). */
int corvane_vle_azeotrope_liquids(const corvane_vle *vle, int kind, double fixed, int64_t capacity,
                                  double *y, double *x_a, double *x_b, double *fraction_a,
                                  int64_t *count, char *err, size_t errlen);
/* The flash of corvane_vle_flash, with its *phase and, for CORVANE_VLE_LIQUID_LIQUID and
 * CORVANE_VLE_THREE_PHASE, the two liquids x_a[n], x_b[n], their ln_gamma_a[n], ln_gamma_b[n]
 * and their moles per mole of feed *fraction_a, *fraction_b (NaN otherwise). */
int corvane_vle_flash_liquids(const corvane_vle *vle, double t, double p, const double *z, int *phase,
                              double *x_a, double *x_b, double *ln_gamma_a, double *ln_gamma_b,
                              double *fraction_a, double *fraction_b, char *err, size_t errlen);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_VLE_H */
