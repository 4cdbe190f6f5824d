/*
 * corvane model objects from C (and from Python through ctypes): a small interface over
 * opaque handles. Nothing but C types crosses it; errors come back as a status and a
 * NUL-terminated text in a buffer the caller provides (truncated to its size).
 *
 * Concurrency: every function may be called from any number of threads at once, on the same
 * or on different handles, except that a handle must not be freed while another thread
 * uses it. Each thread evaluates on reference-host contexts of its own (reference_host.h),
 * so threads do not wait for each other and concurrent evaluations give the results of
 * serial ones, bit for bit. Evaluations leave the process-wide reference host alone.
 *
 * Units: T in K; d ln gamma/dT in 1/K; GE and HE in J/mol; SE in J/(mol K).
 */
#ifndef CORVANE_MODEL_H
#define CORVANE_MODEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 3: corvane_model_evaluate_many, corvane_model_gas_constant. 2: corvane_model_evaluate_dn. */
#define CORVANE_MODEL_API_VERSION 3

/* Status codes. */
#define CORVANE_MODEL_OK 0
#define CORVANE_MODEL_BAD_INPUT 1   /* the description, T, x or an argument is unusable   */
#define CORVANE_MODEL_REPORTED 2    /* the routine reported a problem (its message text)  */
#define CORVANE_MODEL_NOT_FINITE 3  /* a requested value is not finite                     */

/* Bits of *available after an evaluation. */
#define CORVANE_MODEL_HAS_DERIVATIVE 1 /* the model gives d ln gamma/dT                    */
#define CORVANE_MODEL_HAS_PAIRS 2      /* the model gives the infinite-dilution matrices   */
#define CORVANE_MODEL_HAS_DN 4         /* the composition derivatives were computed        */

typedef struct corvane_model corvane_model;

/* CORVANE_MODEL_API_VERSION of the library (a caller compares it with its header's). */
int corvane_model_api_version(void);
/* The library version, "major.minor.patch" (static storage). */
const char *corvane_model_library_version(void);
/* The molar gas constant of GE and HE, J/(mol K) (8.31446261815324, exact). (Since interface
 * version 3.) */
double corvane_model_gas_constant(void);

/* Models of the registry: count, and the name of model i (0-based; NULL out of range;
 * static storage). */
int64_t corvane_model_registry_count(void);
const char *corvane_model_registry_name(int64_t i);

/* A model from the JSON text of a model description or case file, or from a file (a regular
 * file of at most 64 MiB; anything else is refused at once). NULL on failure, with the
 * reason in err (err may be NULL when errlen is 0). */
corvane_model *corvane_model_from_json(const char *json_text, char *err, size_t errlen);
corvane_model *corvane_model_from_file(const char *path, char *err, size_t errlen);
/* Frees a handle (NULL is accepted). */
void corvane_model_free(corvane_model *model);

/* The number of components, their names (0-based; NULL out of range) and the model's
 * registry name; the strings live as long as the handle. */
int64_t corvane_model_size(const corvane_model *model);
const char *corvane_model_component(const corvane_model *model, int64_t i);
const char *corvane_model_name(const corvane_model *model);

/* Evaluates at T and mole fractions x[n] (n = corvane_model_size). Outputs, any of which
 * may be NULL (not computed then):
 *   ln_gamma[n], dln_gamma_dt[n],
 *   ln_gamma_inf[n * n], dln_gamma_inf_dt[n * n]: solute j infinitely dilute in solvent i
 *   at [j * n + i] (a row per solute).
 * *available (may be NULL) receives the CORVANE_MODEL_HAS_* bits; outputs the model does not
 * give are filled with NaN. Returns a status; on any status but OK, err holds the reason
 * (for REPORTED, the routine's message records joined by newlines). */
int corvane_model_evaluate(const corvane_model *model, double t, const double *x,
                           double *ln_gamma, double *dln_gamma_dt, double *ln_gamma_inf,
                           double *dln_gamma_inf_dt, int *available, char *err, size_t errlen);

/* The same, and with dln_gamma_dn[n * n] not NULL also the composition derivatives
 * d ln gamma_i / d n_j at constant T, P and the other mole numbers (total amount 1, so also
 * the derivative at the given mole fractions) at [j * n + i]. They need ln gamma: with
 * dln_gamma_dn given, ln gamma is computed even when ln_gamma is NULL. (Since interface
 * version 2.) */
int corvane_model_evaluate_dn(const corvane_model *model, double t, const double *x,
                              double *ln_gamma, double *dln_gamma_dt, double *ln_gamma_inf,
                              double *dln_gamma_inf_dt, double *dln_gamma_dn, int *available,
                              char *err, size_t errlen);

/* Evaluates count states of one model: t[count], x[count * n] row-major (n =
 * corvane_model_size). Outputs row-major count * n, NULL when not wanted; status[count] (may
 * be NULL) gets each state's CORVANE_MODEL_* code. threads: 0 = one per hardware core, 1 =
 * the calling thread only, k = at most k threads. Returns CORVANE_MODEL_OK when every state
 * succeeded, otherwise the code of the first failing state, with err naming its index and
 * reason.
 * Each state's values are those corvane_model_evaluate gives for it, bit for bit, whatever
 * the number of threads; a failed state's rows, and dln_gamma_dt's row of a state without
 * the derivative, are NaN, and the other states are still evaluated. err reads
 * "state k: reason" (k 0-based). count 0 returns OK; a negative count or threads, a NULL
 * model, t or x (with count > 0) return CORVANE_MODEL_BAD_INPUT with every status word
 * BAD_INPUT and nothing evaluated. With both outputs NULL nothing is computed and every
 * state is OK. (Since interface version 3.) */
int corvane_model_evaluate_many(const corvane_model *model, int64_t count, const double *t,
                                const double *x, double *ln_gamma, double *dln_gamma_dt,
                                int *status, int threads, char *err, size_t errlen);

/* Excess properties at T and x: out[0] = GE/RT, out[1] = GE (J/mol), out[2] = HE (J/mol),
 * out[3] = SE (J/(mol K)); HE and SE are NaN when the model has no derivative. */
int corvane_model_excess(const corvane_model *model, double t, const double *x, double out[4],
                         char *err, size_t errlen);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_MODEL_H */
