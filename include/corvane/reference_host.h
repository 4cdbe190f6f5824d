/*
 * The reference host: a stand-in for the simulator's property system.
 *
 * libcorvane_host defines every HOST_* block and function that libcorvane imports, and
 * this C API sets up its state for standalone use: tests, the corvane command-line tool,
 * and programs in C, C++, Fortran or Python (ctypes).
 *
 * Contexts. A host state (the data blocks, the work array and its allocation, the gate
 * policy, the records of messages, units and services, the electrolyte, liquid-volume and
 * UNIFAC settings) is a context. There is one process-wide context, whose blocks are the
 * HOST_* symbols, and any number of contexts made by corvane_host_context_create, each with
 * blocks of its own. Each thread acts on one context: the one it bound with
 * corvane_host_bind, else the process-wide one (a new thread starts with that). Every
 * function below and every HOST_* service acts on the calling thread's context, and
 * binding one binds its blocks for libcorvane's routines on the thread too (CRVN_HBIND),
 * so that a routine reads that context's blocks, its messages go to that context's buffer
 * and records, and its error-state word is that context's. Threads with contexts of their
 * own share nothing of the host and need no lock between them.
 * Within one context, the services the library calls (HOST_*) and the functions that read
 * records may be called from several threads at once (host.h gives the rules); the set-up
 * functions (reset, blocks, work array, gate policy, UNIFAC layout) are called before those
 * threads start.
 */
#ifndef CORVANE_REFERENCE_HOST_H
#define CORVANE_REFERENCE_HOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Contexts ----------------------------------------------------------------------------- */
typedef struct corvane_host_context corvane_host_context;
/* A new context, as after corvane_host_reset(0); NULL when memory is short. Its work array
 * takes memory only as far as it is used. */
corvane_host_context *corvane_host_context_create(void);
/* Destroys a context made by corvane_host_context_create (closing files its units were
 * routed to); NULL and the process-wide context are ignored. It must not be bound on
 * another thread; bound on the calling thread, the thread goes back to the process-wide
 * context. */
void corvane_host_context_destroy(corvane_host_context *context);
/* Binds context (NULL: the process-wide one) to the calling thread, for this host and for
 * libcorvane's routines; returns the context bound before (NULL: the process-wide one). */
corvane_host_context *corvane_host_bind(corvane_host_context *context);
/* The calling thread's context (NULL: the process-wide one). */
corvane_host_context *corvane_host_bound(void);

/* Defaults set by corvane_host_reset. */
#define CORVANE_HOST_DEFAULT_MISSING 1.0e35        /* missing-value marker              */
#define CORVANE_HOST_DEFAULT_LARGE 1.0e35          /* large threshold                   */
#define CORVANE_HOST_DEFAULT_PRINT_UNIT 6          /* print block element 9             */
#define CORVANE_HOST_DEFAULT_GLOBAL_UNIT 6         /* global integers element 5         */
#define CORVANE_HOST_DEFAULT_PRINT_LEVEL 4         /* print block element 8             */
#define CORVANE_HOST_DEFAULT_DELIMITER '"'         /* error-state element 16            */
/* Gas constant in cal/(mol K), the unit of the energy parameters of the models that read
 * it (thermochemical calorie; 8.314462618 J/(mol K) / 4.184 J/cal). */
#define CORVANE_HOST_DEFAULT_GAS_CONSTANT 1.98720425864083
/* Words of the work array. */
#define CORVANE_HOST_WORK_WORDS (1 << 21)

/* Clears every block, the records and the work-array allocation, sets NCC (print block
 * element 10 and component block element 1) and the defaults above. Diagnostic level 0,
 * gate policy CORVANE_GATE_DEFAULT, print echo to standard error on. */
void corvane_host_reset(int64_t ncc);

int64_t corvane_host_ncc(void);
void corvane_host_set_missing_marker(double value);
double corvane_host_missing_marker(void);
void corvane_host_set_large_threshold(double value);
double corvane_host_large_threshold(void);
/* Global integers element 11. */
void corvane_host_set_diagnostic_level(int64_t level);
/* Print block element 8: the print level handed to the gate by the model routines as its
 * fifth argument; global integers element 8: the same for the parameter checks. */
void corvane_host_set_gate_words(int64_t model_word, int64_t check_word);
/* Output units: print block element 9 and global integers element 5. */
void corvane_host_set_units(int64_t print_block_unit, int64_t global_unit);
/* Delimiter printed around identifiers (error-state element 16). */
void corvane_host_set_delimiter(char c);
/* Property globals element 3 (gas constant). */
void corvane_host_set_gas_constant(double r);
/* Any element of a block, for tests: which = 'P' print block, 'I' global integers,
 * 'R' global reals, 'S' error state, 'C' component block, 'W' property work,
 * 'T' property table, '1' offset table 1, '4' offset table 4, 'G' property globals. */
void corvane_host_set_word(char which, int64_t element, int64_t value);
int64_t corvane_host_word(char which, int64_t element);
void corvane_host_set_real(char which, int64_t element, double value);
double corvane_host_real(char which, int64_t element);

/* Component identifiers: packs up to 8 characters of name (blank padded) into the two
 * words of the identifier layout (4 characters at the start of each word, 4 blanks after). */
void corvane_host_pack_id(const char *name, int64_t out[2]);

/* Lays out the identifiers of global components 1..count (names[c - 1], packed as by
 * corvane_host_pack_id; a NULL list gives blank identifiers) in a fresh block of the work
 * array and sets HOST_OFFSET_TABLE_4 element 2 to its base B, so that component c's words
 * are work-array elements B + 2(c - 1) + 1 and B + 2(c - 1) + 2. Returns B, or -1 when the
 * work array is full or count is negative. */
int64_t corvane_host_set_component_ids(const char *const *names, int64_t count);

/* ---- The work array ---------------------------------------------------------------------- */
/* Reserves n words (zeroed) and returns the 1-based position of the first; 0 when the
 * array is full. */
int64_t corvane_host_work_alloc(int64_t n);
void corvane_host_set_work_real(int64_t position, double value);
double corvane_host_work_real(int64_t position);
void corvane_host_set_work_int(int64_t position, int64_t value);
int64_t corvane_host_work_int(int64_t position);
/* HOST_LOCATE(key) returns the position registered for key (0 when none). */
void corvane_host_set_locate(int64_t key, int64_t position);

/* ---- The message gate -------------------------------------------------------------------- */
enum corvane_gate_policy {
  /* Passes a message when its level is at most the print level the routine hands over
   * (its IPRINT or diagnostic level); answers 1 then, else 0. */
  CORVANE_GATE_DEFAULT = 0,
  CORVANE_GATE_ALWAYS = 1,  /* answers 1 */
  CORVANE_GATE_NEVER = 2,   /* answers 0 */
  CORVANE_GATE_SCRIPT = 3,  /* the scripted answers in turn, then 0 */
  CORVANE_GATE_CALLBACK = 4 /* the user's callback */
};
typedef int64_t (*corvane_gate_callback)(const char *tag16, int64_t level, int64_t number,
                                         int64_t print_level, void *user);
void corvane_host_set_gate_policy(int policy);
void corvane_host_set_gate_script(const int64_t *answers, int64_t count);
void corvane_host_set_gate_callback(corvane_gate_callback fn, void *user);
/* The value the gate stores into the error-state word when handed its address (on every
 * call, whatever it answers). Default 1; must not be 0. */
void corvane_host_set_gate_state_value(int64_t value);

struct corvane_gate_record {
  char tag[17]; /* NUL-terminated copy of the 16-character tag */
  int64_t level;
  int64_t number;
  int64_t print_level;
  int64_t word;      /* the value at argument 5 */
  int64_t answer;
  int state_is_word; /* 1 when argument 8 was the host's error-state word */
};
int64_t corvane_host_gate_count(void);
/* Copies record i (0-based); returns 0 when out of range. */
int corvane_host_gate_record(int64_t i, struct corvane_gate_record *out);

/* ---- Printed message records ------------------------------------------------------------ */
/* Records printed by HOST_ERROR_PRINT, in order: each 80 columns, NUL-terminated. With
 * concurrent callers the order is that of the prints, each message's records together; a
 * record's pointer stays valid until the records are cleared or further ones are added. */
int64_t corvane_host_printed_count(void);
const char *corvane_host_printed_record(int64_t i);
/* Number of HOST_ERROR_PRINT calls and the record count of call i. */
int64_t corvane_host_print_call_count(void);
int64_t corvane_host_print_call_records(int64_t i);
/* Echo printed records to standard error as text lines (default on). */
void corvane_host_set_print_echo(int on);
void corvane_host_clear_records(void);

/* ---- Output units ----------------------------------------------------------------------- */
/* Records written to a unit, captured in order. */
int64_t corvane_host_unit_count(int64_t unit);
const char *corvane_host_unit_record(int64_t unit, int64_t i);
/* Route a unit's records also to a file (path, appended; NULL stops) or to standard output
 * (to_stdout non-zero). Returns 0 when the file cannot be opened. */
int corvane_host_route_unit(int64_t unit, const char *path, int to_stdout);

/* ---- Liquid molar volumes (HOST_LIQUID_VOLUME) ------------------------------------------ */
/* DIPPR equation 105 for global component c (1..NCC):
 *   V(T) = B^(1 + (1 - T/C)^D) / A   [m3/kmol, with A in kmol/m3, C in K],
 *   dV/dT = -V ln(B) D (1 - T/C)^(D - 1) / C.
 * At and above T = C the volume is held at B/A (derivative 0). The Rackett equation is the
 * case A = Pc/(R Tc), B = Z_RA, C = Tc, D = 2/7. Components never set (and every component
 * after corvane_host_reset) have A = B = 1: a constant 1 m3/kmol. Returns 0 when c is out of
 * range or A or B is not positive (nothing is set then). */
int corvane_host_set_liquid_volume(int64_t c, double a, double b, double c_k, double d);
/* Calls of HOST_LIQUID_VOLUME (from every thread) since the last reset or
 * corvane_host_clear_records, and the addresses that the calling thread's last call
 * received at positions 1..22 (NULL outside that range). */
int64_t corvane_host_liquid_volume_calls(void);
const void *corvane_host_liquid_volume_argument(int64_t position);

/* ---- Electrolyte properties (HOST_WATER_INDEX, HOST_MOLAR_VOLUME, long-range terms) ---- */
/* Water is the global component c (0: no water). Returns 0 when c is outside 0..NCC. */
int corvane_host_set_water(int64_t c);
int64_t corvane_host_water(void);
/* Dielectric constant of global component c: eps(T) = a + b (1/T - 1/c_ref), c_ref in K.
 * Water has its own correlation (Bradley and Pitzer 1979, at 1.01325 bar) unless set here;
 * any other component's is unknown until set. Returns 0 when c is out of range, a or b is
 * not finite or c_ref is not positive. corvane_host_reset clears water and every setting.
 * Water's molar volume comes from its density at 1 atm (Kell 1975); the other components'
 * from corvane_host_set_liquid_volume.
 * Range: water's own correlations (density, dielectric constant) are those of the liquid at
 * 1 atm and hold from CORVANE_HOST_WATER_TMIN to CORVANE_HOST_WATER_TMAX (0 to 150 deg C,
 * the range of the density fit; at 1 atm the dielectric constant leaves the liquid's values
 * above it, falling to 1.85 at 628 K and below 0 at 629 K). Outside it they give no value
 * (NaN), and every electrolyte service that needs water's properties there reports the
 * problem (corvane_host_electrolyte_problem) instead of a value: see host.h for what each
 * then leaves. Every temperature a service is called at counts, the steps T (1 +- 1e-4) of
 * the routines' central differences included. */
#define CORVANE_HOST_WATER_TMIN 273.15 /* K */
#define CORVANE_HOST_WATER_TMAX 423.15 /* K */
int corvane_host_set_dielectric(int64_t c, double a, double b, double c_ref);
/* Calls of HOST_WATER_INDEX and HOST_MOLAR_VOLUME since the last reset or
 * corvane_host_clear_records. */
int64_t corvane_host_water_index_calls(void);
int64_t corvane_host_molar_volume_calls(void);
/* Water's properties at t (K) as the electrolyte services use them: density (kg/m3),
 * dielectric constant, and the Debye-Hueckel osmotic parameter A_phi on the molality basis
 * (kg^1/2 mol^-1/2), A_phi = (1/3) sqrt(2 pi N_A rho) (e^2 / (4 pi eps0 eps k T))^(3/2).
 * NaN outside CORVANE_HOST_WATER_TMIN .. CORVANE_HOST_WATER_TMAX. */
double corvane_host_water_density(double t);
double corvane_host_water_dielectric(double t);
double corvane_host_water_aphi(double t);
/* Problems the electrolyte services met (water's properties needed outside their range; for
 * HOST_ELEC_RN also no solvent or an unknown dielectric constant), in order, since the last
 * reset or corvane_host_clear_records: each the text of the note the service wrote to the
 * console unit (global integers element 5) without its leading blank, the service named
 * first. A text stays valid until the records are cleared; NULL when i is out of range. */
int64_t corvane_host_electrolyte_problem_count(void);
const char *corvane_host_electrolyte_problem(int64_t i);

/* ---- NRTL-SAC electrolyte services (HOST_SOLVENT_INFO, HOST_SEGMENT_PROPERTIES,
 *      HOST_ELEC_TERM_SOLVREF, HOST_ELEC_TERM_IONREF; host/elec_nrtl.cpp) --------------- */
/* The services, numbered for the records below. */
#define CORVANE_HOST_SOLVENT_INFO 1
#define CORVANE_HOST_SEGMENT_PROPERTIES 2
#define CORVANE_HOST_ELEC_TERM_SOLVREF 3
#define CORVANE_HOST_ELEC_TERM_IONREF 4
/* Replaces the weight w (g/mol), molar volume v (cm3/mol) and dielectric constant e that
 * HOST_SEGMENT_PROPERTIES gives for segment k (1 X, 2 Y-, 3 Y+, 4 Z) by constants until the
 * next corvane_host_reset. Returns 0 when k is outside 1..4 or a value is not positive. */
int corvane_host_set_segment_property(int64_t k, double w, double v, double e);
/* Calls of a service since the last reset or corvane_host_clear_records, the temperature of
 * call k (0-based, 0.0 when out of range), and the address the last call received at
 * argument position (NULL outside the service's argument count). */
int64_t corvane_host_elec_nrtl_calls(int service);
double corvane_host_elec_nrtl_temperature(int service, int64_t k);
const void *corvane_host_elec_nrtl_argument(int service, int64_t position);

/* ---- Long-range term of electrolyte COSMO-SAC (HOST_ELEC_RN, host/elec_cosmo.cpp) ---- */
/* HOST_ELEC_RN leaves a storage handle in the caller's cell on its first call of an
 * evaluation; HOST_RELEASE of that cell closes it. Handles open now, handles opened and
 * calls of HOST_ELEC_RN since the last reset. A mixed solvent's dielectric constant is the
 * mole-fraction average of its components' (corvane_host_set_dielectric). */
int64_t corvane_host_open_handles(void);
int64_t corvane_host_opened_handles(void);
int64_t corvane_host_elec_rn_calls(void);

/* ---- Other services --------------------------------------------------------------------- */
/* The basis code HOST_GAMMA_BASIS returns. */
void corvane_host_set_gamma_basis(int64_t code);
/* Calls recorded for HOST_CHECK_FP and HOST_RELEASE. */
int64_t corvane_host_check_fp_count(void);
int64_t corvane_host_release_count(void);

/* ---- UNIFAC group-contribution data (host/unifac_data.cpp) --------------------------- */
/* The host prepares the UNIFAC data as the simulator does: from each component's group
 * structure (UFGRP: subgroups and counts), the subgroup parameters R and Q (GMUFR, GMUFQ)
 * and the main-group interaction parameters, it derives per component and data set
 *   n = sum_g nu(g), r = sum_g nu(g) R(g), q = sum_g nu(g) Q(g),
 *   l = 5 (r - q) - (r - 1), C = ln r + 5 q ln(q/r) + l,
 *   nu(g) = the count of subgroup g, w(g) = nu(g) / n (the group mole fraction),
 * expands a(n,m) from main groups to subgroups, and lays everything out in HOST_WORK_ARRAY
 * behind the offsets of HOST_OFFSET_TABLE_1 (B(217) C, B(219) l, B(220) Q, B(221) q,
 * B(222) R, B(223) r, B(224) n, B(225) w, B(233) nu, B(579) a, B(631) checked flags), one
 * copy per data set. A component without groups gets n = r = q = 0 and l = C = the missing
 * marker; one with a missing R (Q) of a group it contains gets r = 0 (q = 0) and l = C =
 * the marker, so that the model routine's defaults apply. For the other forms of the model
 * it also lays out r' = r^p, ln r, ln r', ln q and the a, b, c triples per subgroup pair. */
#define CORVANE_HOST_UNIFAC_GROUP_KEY 9 /* property table element 9: the group record key */

typedef struct corvane_unifac_set {
  int64_t ng;                /* subgroups 1..ng; the same in every data set */
  const int64_t *main_group; /* ng: main group (1..nmain) of each subgroup */
  const double *R;           /* ng: subgroup volume parameters; the marker = missing */
  const double *Q;           /* ng: subgroup surface parameters; the marker = missing */
  int64_t nmain;             /* main groups 1..nmain */
  const double *a;           /* nmain x nmain, a(n,m) at a[(m-1)*nmain + n-1], K */
  const double *b;           /* the same for b (dimensionless), or NULL for zeros */
  const double *c;           /* the same for c (1/K), or NULL for zeros */
  const double *counts;      /* ng x NCC: counts[(k-1)*ng + g-1], subgroup g in component k */
  double r_exponent;         /* r' = r^p (0.75 Dortmund, 2/3 Lyngby); 0 means r' = r */
} corvane_unifac_set;

/* The derived arrays of one data set, as pointers into HOST_WORK_ARRAY (element k-1 for
 * global component k, g-1 for subgroup g); the UNIFAC forms that take their arrays as
 * arguments are handed these. */
typedef struct corvane_unifac_arrays {
  int64_t ng;
  double *R, *Q;                       /* ng */
  double *n, *r, *q, *l, *c, *checked; /* NCC */
  double *rp, *lnr, *lnrp, *lnq;       /* NCC: r', ln r, ln r', ln q (marker if r or q is 0) */
  double *nu, *w;                      /* ng x NCC, (g, k) at [(k-1)*ng + g-1] */
  double *a;                           /* ng x ng: a(n,m) of subgroups at [(m-1)*ng + n-1] */
  double *abc;                         /* 3 x ng x ng: a, b, c of (n,m) adjacent */
  int64_t *component_ids;              /* 2 x NCC identifier words */
} corvane_unifac_arrays;

/* Lays out nsets data sets (set s = sets[s-1]) for the NCC components of the last reset,
 * with subgroup names (up to 8 characters, or NULL) where HOST_LOCATE finds them and
 * component names (or NULL) behind HOST_OFFSET_TABLE_4 element 2; sets HOST_COMPONENT_BLOCK
 * element 13 (NG) and HOST_PROPERTY_TABLE element 9, and reserves the scratch region of
 * the model routines (see corvane_host_unifac_kwork). Clears the checked flags. Returns 0
 * when the input is inconsistent or the work array is full, else 1. */
int corvane_host_unifac_setup(int64_t nsets, const corvane_unifac_set *sets,
                              const char *const *group_names,
                              const char *const *component_names);
/* The arrays of data set s (1-based); returns 0 when there is no such set. */
int corvane_host_unifac_arrays(int64_t set, corvane_unifac_arrays *out);
/* KWORK of the scratch region reserved by the last setup (NG*NG + 12*NG reals after
 * WORK(HOST_PROPERTY_WORK(1) + KWORK)). */
int64_t corvane_host_unifac_kwork(void);

/* LU factorisations of the Jacobian made by HOST_NONLINEAR_SOLVE on the calling thread, a
 * running count over all its solves (for tests and benchmarks: take differences). */
int64_t corvane_host_nls_factorisations(void);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_REFERENCE_HOST_H */
