/*
 * Host interface imported by the corvane library.
 *
 * The simulator's property system (or the reference host, libcorvane_host) defines every
 * symbol declared here; libcorvane only references them. Data blocks are arrays of 64-bit
 * words; element e of a block (1-based in the model descriptions) is index e - 1 here. A
 * word holds a 64-bit integer, an IEEE double (same bits) or 8 characters, as the reader
 * decides. Every function argument is passed by address.
 *
 * Concurrent callers. The corvane routines keep their scratch per thread or in their
 * arguments, so threads may call them at the same time when each passes arguments of its
 * own. What they share is the host's, and a host that admits concurrent callers keeps to
 * these rules (the reference host does):
 *  - The blocks are set up before the calls and only read while they run; the routines
 *    that write defaults or checked flags back into host arrays (UNIQUAC, the UNIFAC forms)
 *    are called once on each component list first, or on arrays of each thread's own.
 *  - Regions of HOST_WORK_ARRAY a routine writes are the thread's own: CRVN_GM12R4 callers
 *    hand each thread a distinct scratch region (KWORK), the argument-array UNIFAC forms
 *    distinct scratch vectors.
 *  - HOST_ERROR_TEXT is one buffer: a message is formatted into it between the gate's
 *    non-zero answer and HOST_ERROR_PRINT, so the host serialises that span (the reference
 *    host's gate takes the writer's turn when it answers non-zero and HOST_ERROR_PRINT gives
 *    it back; a thread's next gate call answering 0, or its exit, gives back a turn that no
 *    print followed). Records of messages and of the other services are kept safe for
 *    concurrent use.
 *  - The error-state word (HOST_ERROR_STATE element 20) is one word for all threads; corvane
 *    reads and writes it atomically, and so does the reference host's gate. A routine that
 *    acts on it (the Dortmund form abandons while it is 0) sees the marks of other threads'
 *    messages.
 *  - The host's solver services keep their search state per thread.
 *
 * Blocks per thread. The library reads these blocks through one access layer: a thread that
 * bound a set of blocks of its own (CRVN_HBIND, corvane.h) has its routines read and write
 * that set in place of the symbols below, the message buffer and the error-state word
 * included, so that its messages and its error state are its own; the services must then
 * act on the calling thread's set too. A thread that binds nothing (every thread, unless
 * the host binds) uses the symbols below, as the rules above describe. The reference host
 * binds through its contexts (reference_host.h).
 */
#ifndef CORVANE_HOST_H
#define CORVANE_HOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Data blocks (data-management library) ---------------------------------------- */
extern int64_t HOST_PRINT_BLOCK[];     /* 1: missing marker (real), 8: gate word,        */
                                       /* 9: trace unit (low 32 bits), 10: NCC            */
extern int64_t HOST_GLOBAL_INT[];      /* 5: unit of console writes, 8: check gate word,  */
                                       /* 11: diagnostic level, 30: NRTL-SAC skip switch  */
extern int64_t HOST_GLOBAL_REAL[];     /* 1: large threshold (real)                       */
extern char HOST_ERROR_TEXT[800];      /* message buffer: 10 records of 80 columns        */
extern int64_t HOST_ERROR_STATE[];     /* 16: identifier delimiter, 20: error-state word  */
extern int64_t HOST_WORK_ARRAY[];      /* the large work array                            */
extern int64_t HOST_OFFSET_TABLE_1[];  /* base offsets of data sets in the work array     */
extern int64_t HOST_OFFSET_TABLE_4[];  /* 2: base of component identifiers                */
extern int64_t HOST_COMPONENT_BLOCK[]; /* 1: NCC, 13: number of groups                    */
extern int64_t HOST_PROPERTY_WORK[];   /* 1: base of the scratch regions                  */
extern int64_t HOST_PROPERTY_TABLE[];  /* 9: group record key                             */

/* ---- Property-utility library ---------------------------------------------------------- */
extern int64_t HOST_PROPERTY_GLOBALS[]; /* 3: gas constant (real)                         */

/* ---- Data-management functions ---------------------------------------------------------- */

/* Message gate. Returns 0 when nothing is to be written. `tag` is 16 characters (not
 * terminated). `state` is the address of the error-state word or of a constant the caller
 * owns; the host writes only to its own error-state word. */
int64_t HOST_ERROR_GATE(const char *tag, const int64_t *level, const int64_t *number,
                        const int64_t *print_level, const int64_t *word, const int64_t *zero,
                        const int64_t *one, int64_t *state);

/* Prints the first *n records (80 columns each) of HOST_ERROR_TEXT. */
void HOST_ERROR_PRINT(const int64_t *n);

/* Position in HOST_WORK_ARRAY of the record named by *key. */
int64_t HOST_LOCATE(const int64_t *key);

/* Stores the reference-state basis code for ionic components in *code. */
void HOST_GAMMA_BASIS(int64_t *code);

/* Floating-point environment check; the result is not used. */
int64_t HOST_CHECK_FP(void);

/* Releases a storage handle the host's electrolyte services left in *word. */
int64_t HOST_RELEASE(int64_t *word);

/* Writes one sequential formatted record of *length characters to output unit *unit. */
void HOST_UNIT_WRITE(const int64_t *unit, const char *record, const int64_t *length);

/* ---- Property-base library ------------------------------------------------------------ */

/* Liquid molar volumes of the N listed components (global numbers idx) at *t: vl[i] and
 * their temperature derivatives dvl[i]. *code says what to compute (3: both). The pass
 * arguments are the caller's own, handed through untouched (their meaning is the host's):
 * positions 5 and 6, 7 to 14 and 17 to 22 of the call. */
void HOST_LIQUID_VOLUME(const double *t, const int64_t *n, const int64_t *idx,
                        const int64_t *code, const void *pass5, const void *pass6,
                        const void *pass7, const void *pass8, const void *pass9,
                        const void *pass10, const void *pass11, const void *pass12,
                        const void *pass13, const void *pass14, double *vl, double *dvl,
                        const void *pass17, const void *pass18, const void *pass19,
                        const void *pass20, const void *pass21, const void *pass22);

/* ---- Electrolyte-property library ------------------------------------------------------ */

/* *water = the global number of water when it is among the *n listed components idx, else
 * 0. pass4 is the caller's option value, handed through (the reference host ignores it). */
void HOST_WATER_INDEX(const int64_t *n, const int64_t *idx, int64_t *water, const void *pass4);

/* Molar volumes of the *n listed components (global numbers idx) at *t into volume[0..n-1],
 * m3/kmol. charge holds the charge of every global component (1..NCC); water is the global
 * number of water (0 when absent) and x the composition the caller is evaluating. The pass
 * arguments and the scratch cell are the caller's own, handed through (their meaning is the
 * host's). The reference host gives water from its density correlation, ions (non-zero
 * charge) 0, and the other components the liquid-volume correlation of HOST_LIQUID_VOLUME;
 * it reads neither x nor the pass arguments and leaves the cell untouched. Outside the range
 * of water's correlations (273.15 to 423.15 K, reference_host.h) water's volume is NaN; the
 * long-range services that would use it report that. */
void HOST_MOLAR_VOLUME(const double *t, const void *pass2, const int64_t *n, const int64_t *idx,
                       const void *pass5, const void *pass6, const void *pass7,
                       const void *pass8, const double *charge, const void *pass10,
                       const void *pass11, const void *pass12, const void *pass13,
                       const void *pass14, const void *pass15, const void *pass16,
                       const void *pass17, const void *pass18, const void *pass19,
                       const int64_t *water, const double *x, double *volume,
                       const void *pass23, const void *pass24, double *cell);

/* ---- Electrolyte-property library: NRTL-SAC solvent and long-range services ----------- */
/* Units: molar volumes V and v in cm3/mol (the unit of the library's Debye-Hueckel
 * parameter); the volume block handed in is HOST_MOLAR_VOLUME's, m3/kmol. The pass
 * arguments are the caller's own, handed through (their meaning is the host's). */

/* Solvent properties of the solvent composition xsolv (n listed components, global numbers
 * idx, charge per global component): *v the solvent molar volume, *eps its dielectric
 * constant, *epsw the dielectric constant of the reference solvent water, all at *t. The
 * reference host: *v = 1000 sum_i x_i v_i over the uncharged components (x normalised over
 * them, v_i from the volume block), *eps = sum_i x_i eps_i with eps_i from
 * corvane_host_set_dielectric (water's own correlation when not set; the mole-fraction
 * average of HOST_ELEC_RN too), *epsw = water's dielectric constant. When no uncharged
 * component is present, or one with a non-zero fraction has no dielectric constant or no
 * positive volume, *v = *eps = 0 (the caller then drops its long-range term). Outside the
 * range of water's correlations (273.15 to 423.15 K): water with a non-zero fraction gives
 * *v = *eps = 0 as well, and a listed water (*water != 0) *epsw = NaN (unless its
 * dielectric constant is set); the reference host reports either (one note per call,
 * corvane_host_electrolyte_problem). With no water listed *epsw is water's correlation, NaN
 * outside the range, without a report (no caller uses it then). work11 (mwork reals), the
 * cell and the pass arguments are not used. */
void HOST_SOLVENT_INFO(const double *t, const int64_t *water, const int64_t *n,
                       const int64_t *mwork, const int64_t *idx, const double *xsolv,
                       const double *charge, const void *pass8, const void *pass9,
                       const double *volume, double *work11, double *v, double *eps,
                       double *epsw, const void *pass15, const int64_t *iprint,
                       const int64_t *iopt4, const int64_t *iopt5, double *cell);

/* Properties of the *nseg molecular segments X, Y-, Y+, Z (nseg = 4) at *t: weights w
 * (g/mol), molar volumes v (cm3/mol) and dielectric constants e of the solvent that
 * represents each segment. The reference host: n-hexane (X), dimethyl sulfoxide (Y-),
 * acetonitrile (Y+) and water (Z); water's volume and dielectric constant from its
 * correlations at *t, the others at 25 deg C (values and sources in host/elec_nrtl.cpp,
 * overridable through corvane_host_set_segment_property). nseg other than 4 writes nothing.
 * Outside the range of water's correlations (273.15 to 423.15 K) the Z segment's v and e are
 * NaN (unless set), and the reference host reports it (corvane_host_electrolyte_problem). */
void HOST_SEGMENT_PROPERTIES(const double *t, const void *pass2, const int64_t *iprint,
                             const int64_t *nseg, double *w, double *v, double *e);

/* Long-range (Pitzer-Debye-Hueckel) term of the electrolyte NRTL-SAC model with the ions
 * referred to infinite dilution in the solvent (*iopt1 = 1) or in water (other values):
 * lr[i] for the n listed components. On the segment basis with the segment fractions sf[6]
 * (X, Y-, Y+, Z, cation, anion) of the mixture: I = (sf5 + sf6)/2, D = 1 + 14.9 sqrt(I),
 *   P(1..4) = 2 A I^(3/2) / D,
 *   P(5) = P(6) = -A [(2/14.9) ln(D / (1 + 14.9 sqrt(I0))) + (1 - 2I) sqrt(I) / D] + Born,
 *   lr[i] = sum_{m<=4} XYZE(m,c) P(m) + XYZE(5,c) P(5) (cation) or P(6) (anion),
 * with A the mole-fraction-basis Debye-Hueckel parameter (CODATA 2018 constants) of the
 * solvent mixture of xall (as HOST_SOLVENT_INFO forms it), I0 = 1/2 for *iopt1 = 2 and 0
 * otherwise, and the Born term e^2/(8 pi eps0 k T r) (1/eps - 1/eps_water), r = 3 Angstrom,
 * only for the aqueous reference (*iopt1 neither 1 nor 2). No solvent properties (no
 * uncharged component, an unknown dielectric constant) or I = 0 give lr = 0. So does water
 * needed outside the range of its correlations (273.15 to 423.15 K: water in the solvent,
 * or a listed water as the Born reference), which the reference host reports
 * (corvane_host_electrolyte_problem). xyze is
 * XYZE(5, NCC); *nmol = 4 and *nspecies = 6 (other values: lr = 0); lngmix, work5 and the
 * pass arguments are not used. */
void HOST_ELEC_TERM_SOLVREF(const double *t, const int64_t *water, const int64_t *n,
                            const int64_t *mwork, const int64_t *idx, const double *xall,
                            const double *charge, const void *pass8, const void *pass9,
                            const double *volume, double *work5, double *lr,
                            const void *pass13, const int64_t *iopt1, const double *xyze,
                            const int64_t *nmol, const int64_t *nspecies, const double *sf,
                            const double *lngmix);

/* The same term with the ions referred to the ions-only mixture xion (*iopt1 = 2): with P
 * the segment values of xall's segment fractions and P' those of xion's (I0 = 1/2 in both),
 * lr[i] = sum_m XYZE(m,c) P(m) (+ E term), minus the same sum over P' for the components
 * with ionref[c-1] != 0. The reference host reads the segment numbers XYZE(5, NCC) from
 * pass17 (the caller's argument 38 of CRVN_GM05EN); a NULL pass17 gives lr = 0. The work
 * blocks and M x M areas and the other pass arguments are not used. Water in the solvent
 * outside the range of its correlations: lr = 0 and a report, as above. */
void HOST_ELEC_TERM_IONREF(const double *t, const int64_t *water, const int64_t *n,
                           const int64_t *mwork, const int64_t *idx, const double *xall,
                           const double *charge, const void *pass8, const void *pass9,
                           const double *volume, double *work5, double *work6, double *work7,
                           double *lr, const double *xion, double *work11, const void *pass17,
                           const int64_t *iopt1, const int64_t *ionref, const void *pass20,
                           const void *pass21, double *area1, double *area2);

/* ---- Electrolyte-property library: long-range term of electrolyte COSMO-SAC ---------- */

/* Long-range ion term lr[0..n-1] (ln gamma contributions) of the *n listed components
 * (global numbers idx) at *t. charge: per global component (1..NCC). water: list position
 * (1-based) of water, 0 when absent. xion, xmol, xall: the ion, molecular (solvent) and
 * total fractions by list position, each normalised; volume: the molar volumes HOST_MOLAR_VOLUME
 * left (m3/kmol). option: the caller's option code, handed through. The pass arguments are
 * the caller's own, handed through. *handle: a storage handle; the service may leave one
 * there (non-zero), which the caller hands to HOST_RELEASE once it is done; a handle left
 * by an earlier call of the same evaluation is reused.
 * The reference host computes the Pitzer-Debye-Hueckel term in mole-fraction form,
 *   lr_i = -A_x [ (2 z_i^2 / rho) ln(1 + rho I^1/2) + (z_i^2 I^1/2 - 2 I^3/2) / (1 + rho I^1/2) ],
 * I = (1/2) sum_j z_j^2 xall_j, rho = 14.9, with A_x of the solvent (the molecular
 * fractions): molar volume sum xmol_j v_j and dielectric constant sum xmol_j eps_j.
 * When it cannot form A_x it writes NaN into every lr[i] and notes why on the console unit
 * (global integers element 5): water in the solvent outside the range of its correlations
 * (273.15 to 423.15 K), a solvent without a dielectric constant, or no solvent with a
 * positive molar volume and dielectric constant (the ions alone, or every solvent at
 * xmol = 0: a molten salt). CRVN_ECOSMO then reports IERR = 2, CRVN_ECOSM2 its message. */
void HOST_ELEC_RN(const double *t, const int64_t *n, const int64_t *idx, const double *charge,
                  const int64_t *water, const double *xion, const double *xmol,
                  const double *xall, const double *volume, const int64_t *option,
                  const void *pass11, const void *pass12, const void *pass13,
                  const void *pass14, const void *pass15, const void *pass16,
                  const void *pass17, const void *pass18, const void *pass19,
                  const void *pass20, const void *pass21, const void *pass22,
                  const void *pass23, const void *pass24, const void *pass25,
                  const void *pass26, double *lr, int64_t *handle);

/* ---- Numerics library ---------------------------------------------------------------- */

/* Reverse-communication root finder on an interval: finds x in [ctrl[0], ctrl[1]] (either
 * order) with f(x) = ctrl[5].
 * ctrl[0], ctrl[1]: interval ends; ctrl[2]: tolerance on x; ctrl[3]: tolerance on f;
 * ctrl[4]: direction word: +1.0 sweeps the interval from the start value towards the upper
 * end first, -1.0 towards the lower end first (the other side follows if the first holds no
 * sign change), so it picks the root nearest the start on that side; ctrl[5]: the target
 * value (0 for a plain zero); *f is always the function value itself.
 * Start with *iflag = 1, *x = start value, *f = f(*x). On return: 0 = *x is the root (the
 * sign change bracketed within 2 ctrl[2] and |f - ctrl[5]| <= ctrl[3]); 2 or 3 = evaluate
 * *f = f(*x) and call again; -1 = no sign change in the interval, -2 = the sign change is a
 * jump (pole or discontinuity) or f is not finite there, -3 = evaluation limit, -4 = invalid
 * ctrl or start, -5 = no search in progress. The search state is thread-local and read from
 * ctrl only at the start; *iflag = 1 starts a new search. */
void HOST_ROOT_FIND(int64_t *iflag, double *x, double *f, double *ctrl);

/* Solves A y = b for a dense n x n matrix (leading dimension *lda); b is overwritten by y.
 * A and work (at least *n reals) may be overwritten. A singular matrix (an exactly zero
 * pivot), non-finite factors or solution, *n <= 0 or *lda < *n leave b unchanged. */
void HOST_LINEAR_SOLVE(double *a, const int64_t *n, const int64_t *lda, double *b,
                       double *work);

/* Minimum size, in reals, of each work area (positions 10 and 22 to 28) of
 * HOST_NONLINEAR_SOLVE for k unknowns. */
#define HOST_NLS_WORK_REALS(k) ((k) * (k) + 8 * (k) + 8)
/* Size, in 8-byte words, of each of the six save areas of HOST_NONLINEAR_SAVE. */
#define HOST_NLS_SAVE_WORDS 64

/* Reverse-communication Newton solver with bounds and scale factors (the reference host
 * keeps its LU factors across steps with Broyden updates).
 * Positions: 1 number of unknowns; 2 number of non-zero Jacobian entries; 6 unknowns
 * (in: start, out: new point); 7 upper bounds; 8 lower bounds; 9 scale factors (typical
 * magnitudes of the unknowns); 10 work area; 11 residuals; 14 Jacobian (k x k,
 * column-major); 22-28 work areas; 29 tolerance on |F|_2 / sqrt(k); 30-32 real controls;
 * 35 the global-reals block; 36-39, 41-54 integer controls (37: limit on Newton steps);
 * 55 the flag (1 before the first call; on return 0 converged, < 0 failed, 1..5 residuals
 * wanted, >= 6 residuals and Jacobian wanted). Scalar areas (3-5, 12, 13, 15-21, 33, 34,
 * 40) are one 8-byte word each; the caller keeps every area untouched between calls of one
 * solve. Every call hands over the residuals at the unknowns returned last, and the
 * Jacobian there too when the flag returned last was >= 6; the first call (flag 1) has the
 * residuals at the start only and returns 6 (or 0 if the start already converged).
 * Failures: -1 step limit, -2 no progress possible (damping exhausted), -3 singular Jacobian,
 * -4 invalid arguments, -5 call out of protocol, -6 non-finite start residuals, -7 stuck at
 * a minimum of |F| that is not a root. The reference host keeps the vectors of a solve in
 * the work areas at positions 22 and 23 and its control state in thread-local storage;
 * positions 2-5, 10, 12, 13, 15-21, 24-28, 30-36 and 38-54 are accepted and not used. */
void HOST_NONLINEAR_SOLVE(
    const int64_t *n, const int64_t *nnz, double *s3, double *s4, double *s5, double *x,
    const double *upper, const double *lower, const double *scale, double *work10,
    const double *f, double *s12, double *s13, const double *jac, double *s15, double *s16,
    double *s17, double *s18, double *s19, double *s20, double *s21, double *w22, double *w23,
    double *w24, double *w25, double *w26, double *w27, double *w28, const double *tol,
    const double *r30, const double *r31, const double *r32, double *s33, double *s34,
    const int64_t *global_real, const int64_t *i36, const int64_t *maxit, const int64_t *i38,
    const int64_t *i39, double *s40, const int64_t *i41, const int64_t *i42,
    const int64_t *i43, const int64_t *i44, const int64_t *i45, const int64_t *i46,
    const int64_t *i47, const int64_t *i48, const int64_t *i49, const int64_t *i50,
    const int64_t *i51, const int64_t *i52, const int64_t *i53, const int64_t *i54,
    int64_t *flag);

/* Saves (*mode = 1) or restores (*mode = 2) the nonlinear solver's internal state into or
 * from six caller-owned areas of HOST_NLS_SAVE_WORDS words each, so that a complete nested
 * solve between the two calls leaves a solve in progress undisturbed. The reference host
 * writes areas 1 and 2 only; restoring from areas never saved leaves no solve in progress. */
void HOST_NONLINEAR_SAVE(int64_t *a1, int64_t *a2, int64_t *a3, int64_t *a4, int64_t *a5,
                         int64_t *a6, const int64_t *mode);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_HOST_H */
