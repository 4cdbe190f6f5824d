/*
 * corvane: liquid-phase activity-coefficient models.
 *
 * C declarations of every exported routine. All arguments are passed by address; integers
 * are 64-bit signed, reals IEEE doubles, arrays column-major. No routine returns a value.
 * An array argument is written A[] (the same C type as a pointer), a scalar as a pointer; a
 * void * named UNUSEDnn is a position the routine does not read, any other void * one it
 * hands on to the host untouched; a crvn_ struct is passed by address. These declarations are the one list of the routines: the
 * Fortran interface module (cmake/fortran_module.cmake), the fuzz harnesses and the
 * documentation check are derived from them.
 * The frame arguments of the model routines are T, X, N, NROW, NCOL, IDX, IROW, ICOL; the
 * outputs GAMA, GPAIR, DGAMA, DGPAIR always follow each other in that order.
 */
#ifndef CORVANE_CORVANE_H
#define CORVANE_CORVANE_H

#include <stdint.h>

#if defined(_WIN32)
#define CORVANE_API __declspec(dllexport)
#elif defined(__GNUC__)
#define CORVANE_API __attribute__((visibility("default")))
#else
#define CORVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The frame arguments shared by the model routines.
 *
 * Preconditions. Keeping the arguments in range is the caller's duty; a library built with
 * the CMake option CORVANE_CHECK_PRECONDITIONS checks each routine's at entry and stops the
 * process with a one-line message naming the routine and the argument. "The frame's" are:
 * 0 <= N <= 2^30; IDX(i) in 1..NCC for i = 1..N (NCC: HOST_PRINT_BLOCK element 10 unless
 * the routine says otherwise); |NROW|, |NCOL| <= 2^30; when NCOL is not 0 and NROW is at
 * least 1, IROW(l) in 1..N for l = 1..NROW and ICOL(h) in 1..N for h = 1..NCOL. Arrays are
 * at least as long as their stated dimensions, GPAIR and DGPAIR NROW by NCOL. */
#define CRVN_FRAME_ARGS                                                                  \
  const double *T, const double X[], const int64_t *N, const int64_t *NROW,           \
      const int64_t *NCOL, const int64_t IDX[], const int64_t IROW[], const int64_t ICOL[]

/* ---- Host blocks of a thread ----------------------------------------------------------- */

/* The data blocks of host.h, one pointer each, every block at least as long as the host's
 * own (HOST_ERROR_TEXT 800 characters). */
typedef struct crvn_host_blocks {
  int64_t *print_block;      /* HOST_PRINT_BLOCK */
  int64_t *global_int;       /* HOST_GLOBAL_INT */
  int64_t *global_real;      /* HOST_GLOBAL_REAL */
  char *error_text;          /* HOST_ERROR_TEXT */
  int64_t *error_state;      /* HOST_ERROR_STATE */
  int64_t *work_array;       /* HOST_WORK_ARRAY */
  int64_t *offset_table_1;   /* HOST_OFFSET_TABLE_1 */
  int64_t *offset_table_4;   /* HOST_OFFSET_TABLE_4 */
  int64_t *component_block;  /* HOST_COMPONENT_BLOCK */
  int64_t *property_work;    /* HOST_PROPERTY_WORK */
  int64_t *property_table;   /* HOST_PROPERTY_TABLE */
  int64_t *property_globals; /* HOST_PROPERTY_GLOBALS */
} crvn_host_blocks;

/* Binds a set of host blocks to the calling thread: from now on every routine called on
 * this thread reads and writes these blocks in place of the HOST_* blocks (the gate is
 * handed the address of element 20 of BLOCKS->error_state as the error-state word), until
 * the thread binds another set or NULL, which goes back to the HOST_* blocks. The set is
 * copied (the blocks are not): they must stay valid while bound. Nothing is bound on a new
 * thread, so a host that never calls this sees the HOST_* blocks exactly as before. A host
 * that gives each thread blocks of its own lets threads report messages and set the
 * error-state word without seeing each other's; its services (the gate, the print, the
 * other HOST_* functions) then act on the calling thread's set too. Preconditions: BLOCKS
 * NULL or every pointer in it valid. */
CORVANE_API void CRVN_HBIND(const crvn_host_blocks *BLOCKS);

/* ---- Composition derivatives ---------------------------------------------------------- */

/* Asks the calling thread's next call of a model routine (one that returns GAMA) to write
 * also DGDN(N, N): d ln gamma_i / d n_j at constant T, P and the other mole numbers, for a
 * mixture of total amount 1 (so that it is also the derivative at the given mole fractions,
 * which are taken to sum to 1); element (i, j), list positions, at (i - 1) + N (j - 1).
 * Where the routine caps or floors a ln gamma the row of that component is 0.
 * STATUS is set to 0 here; the model routine takes the request at entry (no later call sees
 * it) and sets STATUS to 1 once DGDN is written. STATUS stays 0 when the call computes no
 * ln gamma (its KCAL) or returns before it does, and becomes -1 (DGDN not written) when the
 * routine's N differs from this N. The routine's own arguments and results are the same
 * with and without a request. Routines that return no GAMA (checks, estimators, the segment
 * solver and the exchange energies) leave the request to the next model routine. The
 * request belongs to the calling thread; DGDN and STATUS must stay valid until that call
 * returns. A null STATUS withdraws the thread's request. Where a host service gives a value
 * without its derivative, the routine differences it in each mole number (CRVN_GM05EN the
 * long-range term of HOST_MOLAR_VOLUME and HOST_ELEC_TERM_*, CRVN_GM05E1/E2 with IOPT(3)
 * other than 2 the solvent data of HOST_MOLAR_VOLUME and HOST_SOLVENT_INFO: 2 calls per
 * mole number after the routine's own, WORK restored). The host's long-range ion term of
 * CRVN_ECOSMO and CRVN_ECOSM2 likewise: central, step 1e-4 times the total mole fraction of
 * the component's kind (ions or neutral components), one-sided of second order below it,
 * 2 N more host evaluations, about 1e-8 relative. Preconditions: none. */
CORVANE_API void CRVN_XDGDN(const int64_t *N, double DGDN[], int64_t *STATUS);

/* ---- Binary-interaction models ------------------------------------------------------- */

/* Van Laar. VLPAR(6, NCC, NCC); argument 11 is not used.
 * Preconditions: the frame's. */
CORVANE_API void CRVN_GM04(CRVN_FRAME_ARGS, const double VLPAR[], const int64_t *KCAL,
                           const void *UNUSED11, double GAMA[], double GPAIR[], double DGAMA[],
                           double DGPAIR[]);

/* UNIQUAC. Per-component GMUQR, GMUQQ, GMUQQ1, LTERM, CTERM, CHKFLG, TAUONE (NCC);
 * UNIQ(7, NCC, NCC); PAIRSW(NCC, NCC); IDS two 8-byte words per component. Checks each
 * listed component once (CHKFLG) and writes defaults back. Work arrays WQX, WS, WDS, WT (N)
 * and WTAU(N, N). Preconditions: the frame's. */
CORVANE_API void CRVN_GM06(CRVN_FRAME_ARGS, const int64_t *KCAL, const int64_t *NSET,
                           const int64_t *IPRINT, double GMUQR[], double GMUQQ[], double GMUQQ1[],
                           double LTERM[], double CTERM[], const double UNIQ[], double CHKFLG[],
                           const int64_t IDS[], double WQX[], double WS[], double WDS[],
                           double WT[], double WTAU[], const double TAUONE[], const double PAIRSW[],
                           double GAMA[], double GPAIR[], double DGAMA[], double DGPAIR[]);

/* Wilson. WILPAR(7, NCC, NCC), WILNT(NCC, NCC) term counts, WILSW(NCC); argument 10 is not
 * used. Work arrays WS, WU, WT (N) and WLNL, WLAM, WDL (N, N). Preconditions: the frame's; with
 * N = 0 no pair element is written, so the positions are not read. */
CORVANE_API void CRVN_GM03(CRVN_FRAME_ARGS, const int64_t *KCAL, const void *UNUSED10,
                           const double WILPAR[], const double WILNT[], const double WILSW[],
                           double WS[], double WU[], double WT[], double WLNL[], double WLAM[],
                           double WDL[], double GAMA[], double GPAIR[], double DGAMA[],
                           double DGPAIR[]);

/* NRTL. NRTLPAR(8, NCC, NCC), NRTLSW(NCC), NRTLPSW(NCC, NCC); argument 10 is not used. Work
 * arrays WS, WC, WDS, WDC (N), WG, WTAU (N, N) and WW (N). Preconditions: the frame's. */
CORVANE_API void CRVN_GM05(CRVN_FRAME_ARGS, const int64_t *KCAL, const void *UNUSED10,
                           const double NRTLPAR[], double WS[], double WC[], double WDS[],
                           double WDC[], double WG[], double WTAU[], double WW[],
                           const double NRTLSW[], const double NRTLPSW[], double GAMA[],
                           double GPAIR[], double DGAMA[], double DGPAIR[]);

/* ---- COSMO-SAC ------------------------------------------------------------------------ */

/* Segment exchange energy W (kcal/mol) and dW/dT of two charge densities (e/A^2) in the
 * variant ICSAC (2, 3 or other); ISTAT is set to 0. CRVN_CSACEX1 and CRVN_CSACEX2 are the
 * twins for the ion blocks of the electrolyte form (they differ in the default variant).
 * No preconditions: every value is accepted. */
CORVANE_API void CRVN_CSACEX(const double *SIGM, const double *SIGN, double *W, double *DWDT,
                             const double *T, int64_t *ISTAT, const int64_t *ICSAC);
CORVANE_API void CRVN_CSACEX1(const double *SIGM, const double *SIGN, double *W, double *DWDT,
                              const double *T, int64_t *ISTAT, const int64_t *ICSAC);
CORVANE_API void CRVN_CSACEX2(const double *SIGM, const double *SIGN, double *W, double *DWDT,
                              const double *T, int64_t *ISTAT, const int64_t *ICSAC);

/* Segment activity coefficients ln Gamma(m), m = ISTART..IEND (1 <= ISTART, IEND <= 51),
 * of the sigma profile PSIG on the charge densities SIGMA; with the lowest bit of LDERIV
 * set also d ln Gamma/dT. IERR = 1 when the iteration failed (or the range exceeds the
 * 51-point grid, then nothing is written). Preconditions: none beyond the array lengths
 * (51 each); a range outside the grid is refused by the routine itself. */
CORVANE_API void CRVN_SGAMMA(const int64_t *ISTART, const int64_t *IEND, const double *T,
                             const double SIGMA[], const double PSIG[], const int64_t *LDERIV,
                             double LNGSEG[], double DLNGSEG[], const double *TOL,
                             const int64_t *MAXIT, int64_t *IERR, const int64_t *ICSAC);

/* COSMO-SAC ln gamma and d ln gamma/dT. SGPRF(60, NCC): rows 1..51 the sigma profile as
 * segment areas (A^2); CSACVL(NCC): cavity volumes (A^3). AREA, VOL: work (N each).
 * Argument 9 is not used. IERR is set to 0.
 * Preconditions: 0 <= N <= 2^30 and IDX(i) in 1..NCC (no pair matrices). */
CORVANE_API void CRVN_GMCSAC(const double *T, const double X[], const int64_t *N,
                             const int64_t IDX[], const int64_t *KCAL, const int64_t *ICSAC,
                             const double CSACVL[], const double SGPRF[], const void *UNUSED9,
                             double GAMA[], double DGAMA[], int64_t *IERR, double AREA[],
                             double VOL[]);

/* Checks CSACVL and the first NSG profile elements (leading dimension LDSG) of every listed
 * component, reports missing values (IERR = 1, nothing computed), else calls the model.
 * IDS(2, NCC): component identifiers. Argument 9 is not used.
 * Preconditions: as CRVN_GMCSAC, and 0 <= NSG <= LDSG <= 2^30. */
CORVANE_API void CRVN_CSMOSG(const double *T, const double X[], const int64_t *N,
                             const int64_t IDX[], const int64_t *KCAL, const int64_t *ICSAC,
                             const double CSACVL[], const double SGPRF[], const void *UNUSED9,
                             const int64_t *LDSG, const int64_t *NSG, double AREA[],
                             double VOL[], const int64_t *NSET, const int64_t IDS[],
                             const int64_t *IPRINT, double GAMA[], double DGAMA[],
                             int64_t *IERR);
/* ---- Sigma-profile checks -------------------------------------------------------------- */
/*
 * A sigma profile is entered as consecutive parameter rows of 12 reals per component: row
 * r of global component c is R_r(1..12, c), and profile element k (k = 1, 2, ...) is
 * R_((k-1)/12+1)((k-1) mod 12 + 1, c). A value is absent when |value| >= RMISS (the large
 * threshold, HOST_GLOBAL_REAL element 1), present otherwise.
 *
 * Layout rule (both checks): the elements are inspected from the first on and the scan
 * stops at the first absent one. The profile is valid when that is element 52, 62, 72 or
 * 82: it then has 51, 61, 71 or 81 points. An absent element anywhere else makes the
 * layout invalid, and so does a present 82nd element (81 points is the longest layout; a
 * longer profile is reported, never given a count). Values after the end are not read.
 *
 * Messages go through the host's gate under the tag "SGPF    CK      ", with the address
 * of HOST_GLOBAL_INT element 11 as diagnostic level, HOST_GLOBAL_INT element 8 as gate word
 * and the error-state word; the first message written in a call has the long form.
 */

/* CRVN_SGPFCK: the single profile set of the molecular model (20 arguments).
 *
 *  Pos  Name      Type           In/out  Meaning
 *   1   N         integer        in      number of listed components
 *   2   IDX       integer(N)     in      global component numbers
 *   3   -                        -       not used
 *   4   X         real(N)        in      mole fractions; only their sign is used
 *   5   CHARGE    real(NCC)      in      charge per global component
 *   6-14 SGPRF1..SGPRF9 real(12,NCC) in  profile rows 1 to 9 (108 elements)
 *  15   CSACVL    real(NCC)      in      cavity volume (A^3)
 *  16   SGNEL     real(NCC)      in/out  layout word: > 0 checked (or given) point count;
 *                                        0 or less (also negative) not yet checked
 *  17   SGWORK    real(102)      out     work vector: the last processed profile's first
 *                                        min(E, 102) elements
 *  18   SGOUT     real(102,NCC)  out     processed profiles (leading dimension 102)
 *  19   LION      integer        out     1 when a listed component with X > 0 has a
 *                                        non-zero charge, else 0
 *  20   IERR      integer        out     1 when the summary message was written, else 0
 *
 * Each listed component whose SGNEL is 0 or less is checked: CSACVL <= 0 or >= RMISS gives
 * message V1/V2; an invalid layout P1/P2; a valid one sets SGNEL = 102 unless a volume
 * message was written for it. When a message was written, the summary (S1 when all were
 * volume messages, else S2) is offered, IERR = 1 when written, and no profile is processed
 * either way.
 * Otherwise column c of SGOUT is filled for every listed component, with E = SGNEL(c)
 * truncated (a negative or non-finite SGNEL counts as 0):
 *   E >= 101: SGOUT(k,c) = element k, k = 1..102, absent values among 52..102 set to 0
 *             (so a detected profile, SGNEL = 102, is left-aligned with zeros after it);
 *   1 <= E <= 100: centred: H = (102 - E)/2 zeros, the E elements, zeros to row 102;
 *   E = 0: all 0.
 * Preconditions: 0 <= N <= 2^30 and IDX(i) in 1..NCC.
 */
CORVANE_API void CRVN_SGPFCK(const int64_t *N, const int64_t IDX[], const void *UNUSED3,
                             const double X[], const double CHARGE[], const double SGPRF1[],
                             const double SGPRF2[], const double SGPRF3[], const double SGPRF4[],
                             const double SGPRF5[], const double SGPRF6[], const double SGPRF7[],
                             const double SGPRF8[], const double SGPRF9[], const double CSACVL[],
                             double SGNEL[], double SGWORK[], double SGOUT[], int64_t *LION,
                             int64_t *IERR);

/* The longest profile a set of seven rows holds, and the leading dimension of the processed
 * pair sets of CRVN_SGB2CK. */
#define CRVN_SG_MAXPOINTS 81

/* CRVN_SGB2CK: the two profile sets per neutral component and per cation-anion pair of the
 * electrolyte model, and its grid size (45 arguments).
 *
 *  Pos  Name      Type                 In/out  Meaning
 *   1   N         integer              in      number of listed components
 *   2   IDX       integer(N)           in      global component numbers
 *   3   NCC       integer              in      components of the simulation (pair extent)
 *   4   X         real(N)              in      mole fractions; only their sign is used
 *   5   CHARGE    real(NCC)            in      charge per global component
 *   6-12  SGA1..SGA7   real(12,NCC)    in      first profile set, rows 1 to 7
 *  13-19  SGB1..SGB7   real(12,NCC)    in      second profile set, rows 1 to 7
 *  20   CSACVL    real(NCC)            in      cavity volume (A^3)
 *  21   SGSTAT    real(3,NCC)          in/out  component status: (1) bit code as a real,
 *                                              1 volume checked and valid, 2 first set
 *                                              present, 4 second set present; (2), (3) point
 *                                              count (51, 61, 71, 81) of the first and second
 *                                              set, 1.0 when the set has an invalid layout
 *  22   NGRIDP    integer              in      grid size of the placement step (read after
 *                                              NGRID is set, so the same variable may be
 *                                              passed at 22 and 44)
 *  23   SGWORK    real(81)             out     work vector: the last placed profile
 *  24   SGOUTA    real(NGRIDP,NCC)     out     first processed set (neutral components)
 *  25   SGOUTB    real(NGRIDP,NCC)     out     second processed set
 *  26-32  SGPA1..SGPA7 real(12,NCC,NCC) in     first pair profile set, rows 1 to 7,
 *                                              element (k, cation, anion)
 *  33-39  SGPB1..SGPB7 real(12,NCC,NCC) in     second pair profile set
 *  40   SGPSTAT   real(3,NCC,NCC)      in/out  pair status (k, cation, anion): (1) bit code,
 *                                              1 first pair set present, 2 second; (2), (3)
 *                                              as for SGSTAT
 *  41   SGPOUTA   real(81,NCC,NCC)     out     first processed pair set, column (cation,
 *                                              anion), leading dimension 81
 *  42   SGPOUTB   real(81,NCC,NCC)     out     second processed pair set
 *  43   LION      integer              out     as for CRVN_SGPFCK
 *  44   NGRID     integer              out     grid size decided by the check
 *  45   IERR      integer              out     1 when the summary message was written, else 0
 *
 * Without a listed ion (X > 0, charge not 0): LION = 0, NGRID = 51, IERR = 0, nothing is
 * checked. Otherwise the status words record what has been checked, so a component or
 * pair checked once is not checked again (an invalid layout is looked at again on every
 * call). Messages: V1/V2 volume, M1/M2 no profile set, E1/E2 invalid set of a component,
 * Q1/Q2 no pair set, F1/F2 invalid pair set (a component or pair whose only set is
 * invalid has no set present and gets M or Q); then the summary S1 (IERR = 1 when written)
 * and the call returns: NGRID is not written and nothing is placed. Otherwise NGRID is the
 * longest point count of the listed neutral components when one exceeds 51, else the
 * longest of the listed pairs with X > 0, else 51.
 *
 * Placement, only when NGRID is above 51, for every listed neutral component with X > 0
 * and every listed cation-anion pair with X > 0, both sets: a set whose status holds a
 * point count E (a count above 81 is taken as 81) is placed as below; a set without one
 * (absent, or 1.0 for an invalid layout) gets a column of 0. NGRIDP below 1 places no
 * neutral set.
 *   Neutral sets (rows 1..NGRIDP of column c): H = (NGRIDP - E)/2; H >= 1: H zeros, the E
 *   points, zeros to row NGRIDP (the profile centred); H < 1: the first min(E, NGRIDP)
 *   points, zeros to row NGRIDP. With NGRIDP = NGRID (odd) row k is the charge density
 *   (k - (NGRID + 1)/2)/1000 e/A^2.
 *   Pair sets (rows 1..81 of column (cation, anion)): always centred in 81 rows, (81 - E)/2
 *   zeros first, so that no pair profile is cut whatever NGRID is: row k is the charge
 *   density (k - 41)/1000 e/A^2.
 * When NGRID is 51 nothing is placed: the model reads the profile rows directly.
 * Preconditions: 0 <= NCC (argument 3) <= 2^30, 0 <= N <= 2^30, IDX(i) in 1..NCC,
 * |NGRIDP| <= 2^30.
 */
CORVANE_API void CRVN_SGB2CK(
    const int64_t *N, const int64_t IDX[], const int64_t *NCC, const double X[],
    const double CHARGE[], const double SGA1[], const double SGA2[], const double SGA3[],
    const double SGA4[], const double SGA5[], const double SGA6[], const double SGA7[],
    const double SGB1[], const double SGB2[], const double SGB3[], const double SGB4[],
    const double SGB5[], const double SGB6[], const double SGB7[], const double CSACVL[],
    double SGSTAT[], const int64_t *NGRIDP, double SGWORK[], double SGOUTA[], double SGOUTB[],
    const double SGPA1[], const double SGPA2[], const double SGPA3[], const double SGPA4[],
    const double SGPA5[], const double SGPA6[], const double SGPA7[], const double SGPB1[],
    const double SGPB2[], const double SGPB3[], const double SGPB4[], const double SGPB5[],
    const double SGPB6[], const double SGPB7[], double SGPSTAT[], double SGPOUTA[],
    double SGPOUTB[], int64_t *LION, int64_t *NGRID, int64_t *IERR);

/* ---- Electrolyte COSMO-SAC ----------------------------------------------------------- */

/* LION = 1 when a listed component has X(i) != 0 and CHARGE(IDX(i)) != 0, else 0.
 * CHARGE(NCC) by global number; argument 4 is not used. Preconditions: 0 <= N <= 2^30 and
 * IDX(i) at least 1 and within CHARGE (the host's NCC is not read). */
CORVANE_API void CRVN_CHKIONS(const int64_t *N, const int64_t IDX[], const double X[],
                              const void *UNUSED4, const double CHARGE[], int64_t *LION);

/* The segment solver of the doubled grid: as CRVN_SGAMMA with grid indices up to 102. Points
 * 1..51 and 52..102 are two kinds of segments: a pair within 1..51 exchanges through
 * CRVN_CSACEX, within 52..102 through CRVN_CSACEX2, across the halves through CRVN_CSACEX1.
 * The residual takes -ln S only where S > 0 (else 0) and a magnitude at most 1e-14 as 0;
 * the nonlinear solver gets TOL/1e6. DLNGSEG is the exact derivative of LNGSEG.
 * Preconditions: as CRVN_SGAMMA (the arrays 102 long). */
CORVANE_API void CRVN_SGAMM1(const int64_t *ISTART, const int64_t *IEND, const double *T,
                             const double SIGMA[], const double PSIG[], const int64_t *LDERIV,
                             double LNGSEG[], double DLNGSEG[], const double *TOL,
                             const int64_t *MAXIT, int64_t *IERR, const int64_t *ICSAC);

/* CRVN_CGMPDH: the long-range ion term LR(N) at T through the host: HOST_MOLAR_VOLUME into
 * VOLUME, then HOST_ELEC_RN into LR; computes nothing itself (35 arguments).
 *
 *  Pos    Name     Type         In/out  Meaning
 *   1     T        real         in      temperature, K
 *   2     N        integer      in      number of listed components
 *   3     IDX      integer(N)   in      global component numbers
 *   4     CHARGE   real(NCC)    in      charge per global component
 *   5     IWATER   integer      in      list position of water, 0 when absent
 *   6-8   XION, XMOL, XALL real(N) in   ion, molecular and total fractions (each normalised)
 *   9     IOPT     integer      in      option code, handed to both services
 *  10-25  H1..H16  any          in      host arguments, handed through
 *  26     VOLUME   real(N)      out     molar volumes (m3/kmol) from HOST_MOLAR_VOLUME
 *  27     LR       real(N)      out     long-range ln gamma term from HOST_ELEC_RN
 *  28     HANDLE   integer      in/out  storage-handle cell the long-range service may fill
 *  29-35  -                     -       not used
 *
 * HOST_MOLAR_VOLUME receives (T, H1, N, IDX, H2, H3, H4, H5, CHARGE, H6..H15, the global
 * number of water IDX(IWATER) or 0, XALL, VOLUME, IOPT, H16, a real cell of the library);
 * HOST_ELEC_RN (T, N, IDX, CHARGE, IWATER, XION, XMOL, XALL, VOLUME, IOPT, H1..H16, LR,
 * HANDLE). Preconditions: 0 <= N <= 2^30 and IDX(i) in 1..NCC. */
CORVANE_API void CRVN_CGMPDH(
    const double *T, const int64_t *N, const int64_t IDX[], const double CHARGE[],
    const int64_t *IWATER, const double XION[], const double XMOL[], const double XALL[],
    const int64_t *IOPT, const void *H1, const void *H2, const void *H3, const void *H4,
    const void *H5, const void *H6, const void *H7, const void *H8, const void *H9,
    const void *H10, const void *H11, const void *H12, const void *H13, const void *H14,
    const void *H15, const void *H16, double VOLUME[], double LR[], int64_t *HANDLE,
    const void *UNUSED29, const void *UNUSED30, const void *UNUSED31, const void *UNUSED32,
    const void *UNUSED33, const void *UNUSED34, const void *UNUSED35);

/* CRVN_ECOSMO: COSMO-SAC for liquids with ions: the short-range COSMO-SAC term on the doubled
 * segment grid plus the host's long-range ion term (38 arguments).
 *
 *  Pos    Name     Type                 In/out  Meaning
 *   1     T        real                 in      temperature, K
 *   2     ICSAC    integer              in      variant code (2, 3 or other, as CRVN_GMCSAC)
 *   3     X        real(N)              in      mole fractions
 *   4     N        integer              in      number of listed components
 *   5     NGRID    integer              in      points of the neutral sets (odd, 51..81):
 *                                               row k is sigma = (k - (NGRID+1)/2)/1000 e/A^2
 *   6     IDX      integer(N)           in      global component numbers
 *   7     KCAL     integer              in      1 or 3 ln gamma, 2 or more the derivative
 *   8     CSACVL   real(NCC)            in      cavity volume (A^3), ions included
 *   9     SGA      real(LDSG,NCC)       in      first profile set of the neutral components
 *                                               (segment areas, A^2): half 1 of the grid
 *  10     SGB      real(LDSG,NCC)       in      second profile set: half 2
 *  11     LDSG     integer              in      leading dimension of SGA, SGB (>= NGRID)
 *  12     SGPA     real(LDSGP,NCC,NCC)  in      first pair profile set, column (cation,
 *                                               anion): half 1
 *  13     SGPB     real(LDSGP,NCC,NCC)  in      second pair profile set: half 2
 *  14     WORK     real(12N)            out     work, 12 blocks of N (below)
 *  15     LDSGP    integer              in      leading dimension of SGPA, SGPB (>= NPAIR)
 *  16     NPAIR    integer              in      points of the pair sets (odd, 51..81), row k
 *                                               at sigma = (k - (NPAIR+1)/2)/1000
 *  17     IOPT     integer              in      option code: 1 leaves the long-range term
 *                                               out; handed to the host's services
 *  18-31  H1..H14  any                  in      host arguments, handed to CRVN_CGMPDH
 *  32     CHARGE   real(NCC)            in      charge per global component
 *  33     GAMA     real(N)              out     ln gamma, within -170 .. 80.5905
 *  34     DGAMA    real(N)              out     d ln gamma/dT
 *  35     IERR     integer              out     0; 1 when NGRID, NPAIR or a leading
 *                                               dimension is out of range (nothing computed);
 *                                               2 when the long-range term could not be
 *                                               formed (below)
 *  36     SWITCH   real(NCC)            in      a neutral component with 1.0 is left out of
 *                                               the molecular and total fractions
 *  37, 38 H15, H16 any                  in      host arguments, handed to CRVN_CGMPDH
 *
 * With the arrays of CRVN_SGB2CK: NGRID its grid size; when it is above 51, SGA/SGB its
 * processed sets (LDSG = NGRID) and SGPA/SGPB its processed pair sets (LDSGP = NPAIR =
 * CRVN_SG_MAXPOINTS); when it is 51 (nothing placed), the profile rows themselves, each set
 * laid out per component (per pair) as consecutive elements from its first row on, so that
 * element k is point k (NPAIR = 51, LDSG and LDSGP the element count of a column).
 *
 * Short-range term. Half 1 of the doubled grid holds the first sets, half 2 the second
 * sets. A neutral component's profile is its two sets. An ion of charge z takes |z|/2 times
 * the average of the pair profiles it forms with its listed counter-ions (opposite charge),
 * weighted by |z_j| X_j (by |z_j| when every counter-ion has X = 0); a pair profile is the
 * surface of one charge equivalent of the salt (1/z+ cation with 1/|z-| anion; for a 1:1
 * salt one ion pair). Both halves are normalised together (the area A of a component is
 * the sum over both). ln gamma_i = (A_i/a_eff) sum_m p_i(m) [ln Gamma_S(m) - ln Gamma_i(m)]
 * plus the Staverman-Guggenheim term with the cavity volumes, over the total fractions,
 * constants as CRVN_GMCSAC; the segment equations are those of CRVN_SGAMM1. A solve takes
 * the charge densities where its profile has area (the mixture's: where any listed profile
 * has), the first half's placed to end at point 51 and the second half's from point 52 on,
 * so that a half may hold up to 51 charge densities anywhere within -0.040..0.040 e/A^2;
 * more are solved on a grid of 2 x 81 points with the same block rule (halves 1..81 and
 * 82..162). No profile area is left out. Without ions and
 * second sets the short-range term is CRVN_GMCSAC's on the first sets (to the solver
 * tolerance). Its derivative is exact; the long-range term (IOPT not 1, an ion with X != 0
 * present) is added from CRVN_CGMPDH at T, its derivative as the central difference at
 * T +- 1e-4 T. A value held at a bound of GAMA has derivative 0. The value is formed
 * whenever KCAL asks for anything, so KCAL = 2 also evaluates the long-range term at T
 * (three host evaluations, as KCAL = 3); KCAL <= 0 computes nothing (GAMA and DGAMA as
 * passed). N = 1: GAMA(1) = 0 and DGAMA(1) = 0 as asked. HOST_CHECK_FP is called before
 * the short-range term and twice after it; a storage handle the long-range service leaves
 * is released (HOST_RELEASE) before the routine returns.
 *
 * Long-range failure: when a value the host's service leaves (at T, T + h or T - h) is not
 * finite, it could not form the term (no solvent properties: the ions alone, every solvent
 * at X = 0 or switched out, or a solvent property outside its range; the reference host
 * notes why on its console unit): IERR = 2, the term is left out (LR and DLR blocks 0) and
 * GAMA, DGAMA hold the short-range term alone, as with IOPT = 1, within the same bounds.
 *
 * WORK, blocks of N reals, block k from element kN + 1 (N = 1 and IERR = 1 leave it as
 * passed):
 *   0, 1, 2  ion, molecular and total fractions (each normalised): always;
 *   3        LR, the long-range term at T: when KCAL >= 1 and the term is added, else 0;
 *   4        DLR, its central difference: when KCAL >= 2 and the term is added, else 0;
 *   5, 6     LR at T + h and at T - h: when KCAL >= 2 and the term is evaluated (IOPT not 1,
 *            an ion present; as the host left them, also on a failure), else as passed;
 *   7        molar volumes (m3/kmol) of HOST_MOLAR_VOLUME's last call (at T - h when KCAL >=
 *            2): when KCAL >= 1 and the term is evaluated, else as passed;
 *   8, 9     areas (A^2, both halves) and cavity volumes (A^3): when KCAL >= 1, else as
 *            passed;
 *   10, 11   not used (as passed).
 * Preconditions: 0 <= N <= 2^30 and IDX(i) in 1..NCC (checked); the profile arrays as laid
 * out above. */
CORVANE_API void CRVN_ECOSMO(
    const double *T, const int64_t *ICSAC, const double X[], const int64_t *N,
    const int64_t *NGRID, const int64_t IDX[], const int64_t *KCAL, const double CSACVL[],
    const double SGA[], const double SGB[], const int64_t *LDSG, const double SGPA[],
    const double SGPB[], double WORK[], const int64_t *LDSGP, const int64_t *NPAIR,
    const int64_t *IOPT, const void *H1, const void *H2, const void *H3, const void *H4,
    const void *H5, const void *H6, const void *H7, const void *H8, const void *H9,
    const void *H10, const void *H11, const void *H12, const void *H13, const void *H14,
    const double CHARGE[], double GAMA[], double DGAMA[], int64_t *IERR, const double SWITCH[],
    const void *H15, const void *H16);

/* CRVN_ECOSM2: the long-range term alone, for the aqueous reference state (57 arguments).
 *
 *  Pos    Name     Type         In/out  Meaning
 *   1     T        real         in      temperature, K
 *   2     -                     -       not used
 *   3     X        real(N)      in      mole fractions
 *   4     N        integer      in      number of listed components
 *   5     -                     -       not used
 *   6     IDX      integer(N)   in      global component numbers
 *   7     KCAL     integer      in      1 or 3 ln gamma, 2 or more the derivative
 *   8     -                     -       not used
 *   9     IOPT     integer      in      option code: 1 no long-range term; 1 or 2 no
 *                                       water required
 *  10     CHARGE   real(NCC)    in      charge per global component
 *  11     SWITCH   real(NCC)    in      as position 36 of CRVN_ECOSMO
 *  12     WORK     real(12N)    out     work, blocks 0 to 7 of CRVN_ECOSMO's (below)
 *  13-18  -                     -       not used
 *  19     IWSW     integer      in      water switch: non-zero requires water
 *  20-35  H1..H16  any          in      host arguments, handed to CRVN_CGMPDH
 *  36     -                     -       not used
 *  37     IPRINT   integer      in      diagnostic level handed to the message gate
 *  38-55  -                     -       not used
 *  56     GAMA     real(N)      out     ln gamma: the long-range term (0 without ions)
 *  57     DGAMA    real(N)      out     its central difference at T +- 1e-4 T
 *
 * N = 1: zeros as asked. With IWSW non-zero, water absent and IOPT neither 1 nor 2 the
 * message "WATER MUST BE PRESENT ..." (tag "ESOS    M2      ", level 0, number 1) is
 * offered and the routine returns without touching GAMA or DGAMA. Otherwise it evaluates,
 * with or without water: IWSW = 0, or IOPT 1 or 2, evaluates the term in whatever solvent
 * is listed (IOPT 2 included; IOPT = 1 gives zeros). The long-range term (IOPT not 1, an ion
 * with X != 0 present; else 0) is evaluated at T only when ln gamma is asked for (KCAL 1 or
 * 3), at T +- h only for the derivative (KCAL >= 2); KCAL <= 0 evaluates nothing.
 * When a value the host's service leaves is not finite (it could not form the term, as for
 * CRVN_ECOSMO's IERR = 2), the message (level 0, number 2, 2 lines)
 *   "(6X,'LONG-RANGE ION TERM NOT AVAILABLE: THE HOST GAVE NO',/,6X,'SOLVENT PROPERTIES
 *   FOR IT IN COSMOSAC')"
 * is offered (the error-state word cleared before the gate and after the message) and the
 * routine returns without touching GAMA or DGAMA; the LR and DLR blocks are then 0.
 * WORK (N >= 2, past the water check), blocks of N as for CRVN_ECOSMO: 0 to 2 the
 * fractions; 3 LR at T when KCAL is 1 or 3 and the term applies, else 0; 4 DLR when KCAL
 * >= 2 and the term applies, else 0; 5, 6 LR at T + h and T - h when KCAL >= 2 and the term
 * applies; 7 the molar volumes of the last host call when the term is evaluated; 8 to 11
 * not used. Blocks not written keep what was passed. Preconditions: 0 <= N <= 2^30 and
 * IDX(i) in 1..NCC. */
CORVANE_API void CRVN_ECOSM2(
    const double *T, const void *UNUSED2, const double X[], const int64_t *N,
    const void *UNUSED5, const int64_t IDX[], const int64_t *KCAL, const void *UNUSED8,
    const int64_t *IOPT, const double CHARGE[], const double SWITCH[], double WORK[],
    const void *UNUSED13, const void *UNUSED14, const void *UNUSED15, const void *UNUSED16,
    const void *UNUSED17, const void *UNUSED18, const int64_t *IWSW, const void *H1,
    const void *H2, const void *H3, const void *H4, const void *H5, const void *H6,
    const void *H7, const void *H8, const void *H9, const void *H10, const void *H11,
    const void *H12, const void *H13, const void *H14, const void *H15, const void *H16,
    const void *UNUSED36, const int64_t *IPRINT, const void *UNUSED38, const void *UNUSED39,
    const void *UNUSED40, const void *UNUSED41, const void *UNUSED42, const void *UNUSED43,
    const void *UNUSED44, const void *UNUSED45, const void *UNUSED46, const void *UNUSED47,
    const void *UNUSED48, const void *UNUSED49, const void *UNUSED50, const void *UNUSED51,
    const void *UNUSED52, const void *UNUSED53, const void *UNUSED54, const void *UNUSED55,
    double GAMA[], double DGAMA[]);

/* ---- Margules, composition polynomial, fixed activity coefficients ------------------------ */

/* Three-suffix Margules. MARGPAR(3, NCC, NCC): a(c1,c2) = P1/T + P2 + P3 ln T. GAMFIX(NCC):
 * a value below the missing-value marker fixes gamma. Arguments 9 and 11-13 are not used;
 * GPAIR and DGPAIR are not written. No analytic derivative: DGAMA gets the marker.
 * Preconditions: the frame's. */
CORVANE_API void CRVN_GM21(CRVN_FRAME_ARGS, const void *UNUSED9, const int64_t *KCAL,
                           const void *UNUSED11, const void *UNUSED12, const void *UNUSED13,
                           const double GAMFIX[], const double MARGPAR[], double GAMA[],
                           double GPAIR[], double DGAMA[], double DGPAIR[]);

/* ln gamma as a fourth-degree polynomial in the component's own mole fraction.
 * POLYPAR(15, NCC): p_k = P(3k+1)/T + P(3k+2) + P(3k+3) ln T, k = 0..4. Otherwise as GM21.
 * Preconditions: the frame's. */
CORVANE_API void CRVN_GM22(CRVN_FRAME_ARGS, const void *UNUSED9, const int64_t *KCAL,
                           const void *UNUSED11, const void *UNUSED12, const void *UNUSED13,
                           const double GAMFIX[], const double POLYPAR[], double GAMA[],
                           double GPAIR[], double DGAMA[], double DGPAIR[]);

/* Fixed activity coefficients GAMVAL(NCC). Arguments 10 and 11 are not used.
 * Preconditions: the frame's. */
CORVANE_API void CRVN_GM19(CRVN_FRAME_ARGS, const int64_t *KCAL, const void *UNUSED10,
                           const void *UNUSED11, double GAMA[], double GPAIR[], double DGAMA[],
                           double DGPAIR[], const double GAMVAL[]);

/* ---- Redlich-Kister ------------------------------------------------------------------------ */

/* RKPAR(10, NCC, NCC): A_k = P(2k+1)/T + P(2k+2), k = 0..4, read for the listed pair in list
 * order. RKWORK(NCC, NCC, 5) is caller work. GAMFIX(NCC): a value below the large threshold
 * fixes gamma. Arguments 11, 12 are not used; GPAIR and DGPAIR are not written; DGAMA gets
 * the large threshold (no analytic derivative). Preconditions: the frame's, and N <= NCC
 * (RKWORK is indexed by list position). */
CORVANE_API void CRVN_GM20(CRVN_FRAME_ARGS, double RKWORK[], const int64_t *KCAL,
                           const void *UNUSED11, const void *UNUSED12, double GAMA[],
                           double GPAIR[], double DGAMA[], double DGPAIR[], const double RKPAR[],
                           const double GAMFIX[]);

/* ---- Wagner interaction parameters ------------------------------------------------------- */

/* One solvent (GMWIPS(c) > 0) with solutes. WIPEPS(3, NCC, NCC), WIPINF(3, NCC): each
 * P1/T + P2 + P3 ln T. GAMFIX(NCC): 0 < value < marker fixes gamma. IDS(2, N): identifier
 * words by list position. Arguments 9, 11 and 13 are not used. Pair matrices are set to 0;
 * DGAMA gets the marker (no analytic derivative). Preconditions: the frame's. */
CORVANE_API void CRVN_GM23(CRVN_FRAME_ARGS, const void *UNUSED9, const int64_t *KCAL,
                           const void *UNUSED11, const int64_t *IPRINT, const void *UNUSED13,
                           const double WIPEPS[], const double WIPINF[], const double GMWIPS[],
                           const double GAMFIX[], const int64_t IDS[], double GAMA[],
                           double GPAIR[], double DGAMA[], double DGPAIR[]);

/* ---- NRTL with energy parameters ----------------------------------------------------------- */

/* For the pair (cm acting on cl): tau = P2/T + P1 + (F (T - 273.15) + E + H/T) / (R T),
 * alpha = P3 + P4 (T - 273.15), P = SHPAR(1..8, cm, cl), E, F, H = SHE, SHF, SHH(cm, cl);
 * R is the host's gas constant. SHWORK(4N) is caller work. Arguments 11, 12 not used.
 * Preconditions: the frame's. */
CORVANE_API void CRVN_GMSHLL(CRVN_FRAME_ARGS, double SHWORK[], const int64_t *KCAL,
                             const void *UNUSED11, const void *UNUSED12, double GAMA[],
                             double GPAIR[], double DGAMA[], double DGPAIR[], const double SHPAR[],
                             const double SHE[], const double SHF[], const double SHH[]);

/* ---- Wilson with liquid molar volumes ------------------------------------------------------ */

/* Lambda(i,j) = exp(A(ci,cj)) V(j)/V(i), A = P1 + P2/T + P3 ln T + P4 T + P5/T^2 with
 * P = WVPAR(1..7, ci, cj). The volumes VL(N) and dV/dT DVL(N) come from HOST_LIQUID_VOLUME,
 * called once per evaluation; the VOLn arguments are passed on to it untouched. Work arrays
 * by list position: WDVR(N,N), WLAM(N,N), WS(N), WU(N). Preconditions: the frame's. */
CORVANE_API void CRVN_GM03VL(CRVN_FRAME_ARGS, const int64_t *KCAL, const void *VOL10,
                             const void *VOL11, const double WVPAR[], const void *VOL13,
                             const void *VOL14, const void *VOL15, const void *VOL16,
                             const void *VOL17, const void *VOL18, const void *VOL19,
                             const void *VOL20, double VL[], double DVL[], double WDVR[],
                             double WLAM[], double WS[], double WU[], double GAMA[], double GPAIR[],
                             double DGAMA[], double DGPAIR[], const void *VOL31,
                             const void *VOL32, const void *VOL33, const void *VOL34,
                             const void *VOL35, const void *VOL36);

/* ---- Chien-Null model ---------------------------------------------------------------- */

/* Chien-Null generalized multicomponent equation. CNWORK: caller's work array of at least
 * 6N + 4N(N - 1) reals (pair records are left there). ICHNUL(NCC, NCC): sub-model codes as
 * reals, repaired in place by the symmetry rule. Parameter arrays by global number with NCC
 * from the component block: CNPAR6(6,NCC,NCC), NRTLPAR(8,NCC,NCC), CNRS(NCC,NCC),
 * CNPAR3(3,NCC,NCC), CNPAR4(5,NCC,NCC); DELTA(N), VMOL(N) by list position. IDS: two
 * identifier words per global component. Arguments 11, 12, 14, 16 and 25 are not used; no
 * derivative output is written. Preconditions: the frame's, with NCC from the component
 * block (element 1). */
CORVANE_API void CRVN_GM24(CRVN_FRAME_ARGS, double CNWORK[], const int64_t *KCAL,
                           const void *UNUSED11, const void *UNUSED12, double GAMA[],
                           void *UNUSED14, double GPAIR[], void *UNUSED16, const int64_t IDS[],
                           double ICHNUL[], const double CNPAR6[], const double NRTLPAR[],
                           const double CNRS[], const double CNPAR3[], const double CNPAR4[],
                           const double DELTA[], const void *UNUSED25, const double VMOL[]);

/* ---- Reference-state option check --------------------------------------------------- */

/* Compares the form of an electrolyte model (IFORM = 2 symmetric, otherwise unsymmetric;
 * MODEL 1..8) with the host's reference-state basis for ions; IERR = 1 when a conflict
 * message was written, else 0. Argument 4 is not used. No preconditions: every value is
 * accepted. */
CORVANE_API void CRVN_CHKOPT(const int64_t *IFORM, int64_t *IERR, const int64_t *MODEL,
                             const void *UNUSED4);
/* ---- NRTL-SAC ----------------------------------------------------------------------- */
/* NRTL-SAC for molecular liquids. XYZE(5, NCC) segment numbers (X, Y-, Y+, Z, E; E is not
 * read); IOPT(2) = 1 switches the combinatorial term off. RTOT(N) and LNGPURE(4, N) are
 * work arrays. GAMA and GPAIR are computed for every KCAL; KCAL >= 2 zeroes DGAMA and
 * DGPAIR. The pair matrices are filled only when NCOL and NROW are at least 1; otherwise
 * IROW and ICOL are not read. Arguments 10, 11 and 18 to 20 are not used. Preconditions:
 * the frame's; with N = 0 no pair element is written, so the positions are not read. */
CORVANE_API void CRVN_GM05N(CRVN_FRAME_ARGS, const int64_t *KCAL, const void *UNUSED10,
                            const void *UNUSED11, double GAMA[], double GPAIR[], double DGAMA[],
                            double DGPAIR[], const int64_t IOPT[], const double XYZE[],
                            const void *UNUSED18, const void *UNUSED19, const void *UNUSED20,
                            double RTOT[], double LNGPURE[]);
/* NRTL-SAC parameter check: builds XYZEFF(5, NCX) from XYZE(5, NCX) and, when LBXYZE is not
 * 0, the salt parameters BXYZE(5, NCC, NCC) (cation first) averaged over the listed
 * counter-ions with weights |z| X (equal weights when every counter-ion has X = 0: the
 * limit as the salts vanish in equal charge equivalents) and scaled by the ion's |z|;
 * reports present components without a positive segment total. IERR = 1 when
 * the summary message was written. Arguments 1, 7, 8 and 13 are not used.
 * Preconditions: 0 <= N <= 2^30, IDX(i) in 1..NCC (CHARGE(NCC) is read for every listed
 * component; one beyond NCX gets no column), 0 <= NCX <= 2^30. */
CORVANE_API void CRVN_GM05CK(const void *UNUSED1, const int64_t *N, const int64_t IDX[],
                             const int64_t *NCX, const double X[], const double XYZE[],
                             const void *UNUSED7, const void *UNUSED8, const double CHARGE[],
                             int64_t *IERR, double XYZEFF[], const int64_t *LBXYZE,
                             const void *UNUSED13, const double BXYZE[]);

/* Electrolyte NRTL-SAC. XYZE(5, NCC): X, Y-, Y+, Z and the electrolyte segment E (a cation's
 * E counts as cation segment, an anion's as anion segment); CHARGE(NCC); IONREF(NCC): non-zero
 * refers a component's combinatorial term (and, with IOPT(1) = 2, its long-range term) to
 * the ions' reference composition. IOPT(1..5): 1 the ions' reference (1 the solvent
 * mixture, 2 the ions alone, other values water), 2: 1 drops the combinatorial term, 3: 1
 * drops the long-range term, 4 and 5 are handed to HOST_MOLAR_VOLUME. IELEC > 0: ions take
 * part (0: no ion handling, no water lookup, no long-range term). Solutes are the uncharged
 * components named by the pair-matrix columns ICOL; ICOL is read, and the pair matrices are
 * filled, only when NCOL and NROW are at least 1. The ions-only composition XION is that
 * of the listed ions; with every ion at X = 0 it is its limit as the salts vanish in equal
 * charge equivalents, X_i proportional to 1 / (|z_i| n), n the number of listed ions of
 * that sign (one salt: its stoichiometry). RTOT(N), LNGPURE(5, N) and
 * WORK((2 MWORK + 12) MWORK) are work arrays: WORK is cleared and holds, in blocks of
 * MWORK reals, XSOLV, XALL, XWAT, XION, the molar volumes, host work (3 blocks), LC, COMB,
 * LR, host work, then two MWORK x MWORK host areas.
 *   Preconditions: the frame's (N = 0 allowed, as for CRVN_GM05N), and MWORK >= N (a
 * smaller MWORK is refused: GAMA is 0 and nothing else is written, no host service is
 * called, WORK is never written past its end).
 *   GAMA and GPAIR are computed for every KCAL (clamped to -170 .. 80.5905). KCAL >= 2 also
 * gives DGAMA: the segment terms do not depend on T, the long-range term LR (the host's) is
 * differentiated by a central difference with h = 1e-4 T (HOST_MOLAR_VOLUME and the
 * long-range service are then called at T + h, T - h and T, in that order; WORK holds the
 * values at T on return). A clamped GAMA, and every GAMA without LR, has DGAMA 0; DGPAIR is
 * 0 (no pair value depends on T).
 *   Water missing with the aqueous reference (IELEC != 0, IOPT(1) neither 1 nor 2): GAMA is
 * 0 and nothing else is written.
 *   Positions 10, 11, 25 to 38, 40, 41 and 43 are handed to the host services (see host.h);
 * 19 and 24 are not used. */
CORVANE_API void CRVN_GM05EN(
    CRVN_FRAME_ARGS, const int64_t *KCAL, const void *PASS10, const void *PASS11, double GAMA[],
    double GPAIR[], double DGAMA[], double DGPAIR[], const int64_t IOPT[], const double XYZE[],
    double WORK[], const void *UNUSED19, const int64_t *MWORK, double RTOT[], double LNGPURE[],
    const double CHARGE[], const void *UNUSED24, const void *PASS25, const void *PASS26,
    const void *PASS27, const void *PASS28, const void *PASS29, const void *PASS30,
    const void *PASS31, const void *PASS32, const void *PASS33, const void *PASS34,
    const void *PASS35, const void *PASS36, const void *PASS37, const void *PASS38,
    const int64_t IONREF[], const void *PASS40, const void *PASS41, const int64_t *IELEC,
    const void *PASS43);

/* Aqueous electrolyte NRTL-SAC, two variants on one evaluation. The frame is shifted by
 * one: argument 2 is handed to the host services. The long-range term is the library's
 * own: Pitzer-Debye-Hueckel on the segment ionic strength (plus a Born term for the
 * aqueous reference) from the solvent molar volume (cm3/mol) and dielectric constants the
 * host gives (IOPT(3) = 2: from HOST_SEGMENT_PROPERTIES; otherwise HOST_MOLAR_VOLUME and
 * HOST_SOLVENT_INFO; V or EPS = 0 drops the term, EPSW = 0 drops the Born term).
 * ISOLUTE(NCC) = 1 marks solutes: no pure-component reference and no long-range term (the
 * latter also for a flagged ion); they are left out of XALL and XSOLV when uncharged.
 * Without ion segments in the liquid (I = 0) the long-range values are their limit
 * I -> 0, so that an ion at infinite dilution keeps its value; XION is formed as for
 * CRVN_GM05EN. The
 * variants differ in tau(Z,E), tau(E,Z) (E1: 8.8861, -4.5491; E2: 10.09, -5.2121), in the
 * options read (E1: IOPT(1..5); E2: IOPT(1..3), 0 for 4 and 5) and in the combinatorial
 * switch C2, which drops the term when 1 (E1: IOPT(2) - 10, held at INT64_MIN where that
 * difference would fall below it; E2: IOPT(2)). HOST_WATER_INDEX is called at entry with C2
 * as its fourth argument.
 *   KCAL: 1 GAMA and GPAIR; 3 those and DGAMA, DGPAIR; 2 or above 3 the derivatives only;
 * 0 or below nothing: no output or work array is written, no host service is called and
 * no message is sent. Derivatives are central differences of the evaluation at
 * T -/+ 1e-4 T, whose results land in GAMAM, GPAIRM and GAMAP, GPAIRP (N and NROW x NCOL work); only
 * the long-range part depends on T, so DGPAIR is 0 and the rest is formed once per call.
 * No result is clamped. GPAIR(l,h) = sum_{m<=4} XYZE(m,c) ln Gamma_m(pure row) + the
 * Flory-Huggins term: the column component's own pure-component terms are not subtracted
 * (the solute convention). RTOT(N) and WORK(10 MWORK) are work (WORK is cleared: XSOLV,
 * XALL, XWAT, XION, LC, LR, COMB, the reference combinatorial term, molar volumes, host
 * work).
 *   Preconditions: the frame's (N = 0 allowed, as for CRVN_GM05N), and MWORK >= N (a
 * smaller MWORK is refused after the N = 1 case: nothing is written, no host service is
 * called).
 *   Water missing with the aqueous reference (IELEC != 0, IOPT(1) neither 1 nor 2): the
 * message "WATER MUST BE PRESENT FOR USING INFINITE DILUTION" / "AQUEOUS SOLUTION IN
 * NRTL-SAC" (tag "GM05    E1      " for both variants, level 0, number 1, IPRINT) and a
 * return with no output written.
 *   Positions 2, 30 to 41 and 43 are handed to the host services; 11, 20 and 42 are not
 * used. */
#define CRVN_GM05E_ARGS                                                                     \
  const double *T, const void *A2, const double X[], const int64_t *N,                   \
      const int64_t *NROW, const int64_t *NCOL, const int64_t IDX[],                     \
      const int64_t IROW[], const int64_t ICOL[], const int64_t *KCAL,                   \
      const void *UNUSED11, const int64_t *IPRINT, double GAMA[], double GPAIR[],        \
      double DGAMA[], double DGPAIR[], const int64_t IOPT[], const double XYZE[],        \
      double WORK[], const void *UNUSED20, const int64_t *MWORK, double RTOT[],          \
      const double CHARGE[], const int64_t *IELEC, const int64_t ISOLUTE[],              \
      double GAMAP[], double GAMAM[], double GPAIRP[], double GPAIRM[], const void *A30, \
      const void *A31, const void *A32, const void *A33, const void *A34,                \
      const void *A35, const void *A36, const void *A37, const void *A38,                \
      const void *A39, const void *A40, const void *A41, const void *UNUSED42,           \
      const void *A43
CORVANE_API void CRVN_GM05E1(CRVN_GM05E_ARGS);
CORVANE_API void CRVN_GM05E2(CRVN_GM05E_ARGS);

/* ---- UNIFAC group-contribution models ------------------------------------------------ */

/* UNIFAC, standard form. All UNIFAC data are read from the host's work array behind the
 * offsets of HOST_OFFSET_TABLE_1 for data set *NSET; KWORK is the offset of the scratch
 * region (NG*NG + 12*NG reals) from HOST_PROPERTY_WORK element 1. KCAL: 1 GAMA and GPAIR,
 * 2 DGAMA and DGPAIR, 3 both, other values neither. KSTAT: probe switch (1000 asks for a
 * probe return, which sets it to -1). Preconditions: the frame's, with NCC from the
 * component block (element 1); NSET in 1..the data sets the host laid out; the scratch
 * region lies inside the work array (with concurrent callers, one region per thread). */
CORVANE_API void CRVN_GM12R4(CRVN_FRAME_ARGS, const int64_t *KWORK, const int64_t *KCAL,
                             const int64_t *NSET, const int64_t *IPRINT, double GAMA[],
                             double GPAIR[], double DGAMA[], double DGPAIR[], int64_t *KSTAT);

/* Dortmund modified UNIFAC. Every array is resolved for the data set in use: group
 * parameters GMUFDR, GMUFDQ (NG); per global component UFR (r), UFRP (r'), UFQ (q), UFN,
 * UFLNR (ln r), UFLNRP (ln r'), UFLNQ (ln q), UFCHK (checked flags) (NCC); UFW, UFNU
 * (NG x NCC); UFABC (3 x NG x NG: a, b, c of group pair (n, m)); CNAME (2 x NCC identifier
 * words). XQ..DTP are scratch (NG each, DPSI and PSI NG x NG). KCAL: 1 GAMA and GPAIR,
 * 2 DGAMA and DGPAIR, 3 both, other values neither. NG is set to 1 when it is 0; KSTAT as
 * for CRVN_GM12R4. Preconditions: the frame's; 0 <= NG <= 2^30 with the group arrays NG
 * long (at least 1), PSI and DPSI NG x NG. */
CORVANE_API void CRVN_GM14G(CRVN_FRAME_ARGS, const int64_t *KCAL, const int64_t *NSET,
                            const int64_t *IPRINT, double GMUFDR[], double GMUFDQ[], double UFR[],
                            const double UFRP[], double UFQ[], const double UFW[], double UFN[],
                            const double UFNU[], double UFLNR[], const double UFLNRP[],
                            const double UFLNQ[], const double UFABC[], double UFCHK[],
                            const int64_t CNAME[], double XQ[], double PQ[], double SM[],
                            double SP[], double TM[], double TP[], double LGM[], double DPSI[],
                            double PSI[], double DSM[], double DSP[], double DTM[], double DTP[],
                            int64_t *NG, double GAMA[], double GPAIR[], double DGAMA[],
                            double DGPAIR[], int64_t *KSTAT);

/* UNIFAC for the PSRK (KMODEL = 1: combinatorial and residual parts) and VTPR (KMODEL = 2:
 * residual part only) mixing rules, with psi(n,m) = exp(-max(-3, a/T + b + c T)). Arrays
 * as for CRVN_GM14G, with UFL (l) and UFC (pure-component combinatorial constant) per
 * component. Preconditions: as CRVN_GM14G. */
CORVANE_API void CRVN_GM12PS(CRVN_FRAME_ARGS, double GMUFR[], double GMUFQ[], double UFR[],
                             double UFQ[], const double UFW[], double UFN[], const double UFNU[],
                             double UFL[], double UFC[], const double UFABC[], double UFCHK[],
                             int64_t *NG, const int64_t CNAME[], double XQ[], double PQ[],
                             double SM[], double SP[], double TM[], double TP[], double LGM[],
                             double DPSI[], double PSI[], double DSM[], double DSP[], double DTM[],
                             double DTP[], const int64_t *KCAL, const int64_t *NSET,
                             const int64_t *IPRINT, const int64_t *KMODEL, double GAMA[],
                             double GPAIR[], double DGAMA[], double DGPAIR[], int64_t *KSTAT);

/* Lyngby modified UNIFAC: interactions referred to 298.15 K, combinatorial part from r'
 * alone (the published model has r' = r^(2/3)). UFRP (r') and UFLNRP (ln r') per
 * component; other arrays as for CRVN_GM14G. Preconditions: as CRVN_GM14G. */
CORVANE_API void CRVN_GM14L(CRVN_FRAME_ARGS, const int64_t *KCAL, double GMUFLR[],
                            double GMUFLQ[], double UFRP[], const double UFW[], double UFN[],
                            const double UFNU[], double UFLNRP[], const double UFABC[],
                            double UFCHK[], const int64_t CNAME[], double XQ[], double PQ[],
                            double SM[], double SP[], double TM[], double TP[], double LGM[],
                            double DPSI[], double PSI[], double DSM[], double DSP[], double DTM[],
                            double DTP[], const int64_t *NSET, const int64_t *IPRINT,
                            int64_t *NG, double GAMA[], double GPAIR[], double DGAMA[],
                            double DGPAIR[], int64_t *KSTAT);
/* ---- Binary parameters from infinite-dilution activity coefficients ------------------ */
/* Column p of TINF, LNGINF and BPAIR (each real(2, NPAIR)) holds the temperatures D1, D2
 * (K), the values ln gamma1(inf), ln gamma2(inf) and receives B12, B21, clamped to
 * -30000..30000. Preconditions of all three: 0 <= NPAIR <= 2^30. */

/* NRTL, tau12 = B12/D1, tau21 = B21/D2. C12, C21: nonrandomness factor; both are
 * overwritten by the value used (C12, else C21, else 0.3). */
CORVANE_API void CRVN_PCRENB(const double TINF[], const double LNGINF[], const int64_t *NPAIR,
                             double BPAIR[], double *C12, double *C21);

/* Wilson, A12 = exp(B12/T), A21 = exp(B21/T). */
CORVANE_API void CRVN_PCWSNB(const double TINF[], const double LNGINF[], const int64_t *NPAIR,
                             double BPAIR[]);

/* UNIQUAC, tau12 = exp(B12/T), tau21 = exp(B21/T), for the pair of global components
 * IDPAIR(1), IDPAIR(2). UQR, UQQ: r and q per global component (real(NCC)); UQRALT,
 * UQQALT: the values used where those are 0 or less or at or above the large threshold.
 * IERR = 1 (and BPAIR all 0) when a structural parameter is still unusable.
 * Preconditions: also IDPAIR(1), IDPAIR(2) at least 1 and within UQR..UQQALT. */
CORVANE_API void CRVN_PCUNQB(const double TINF[], const double LNGINF[], const int64_t *NPAIR,
                             const int64_t IDPAIR[], const double UQR[], const double UQQ[],
                             const double UQRALT[], const double UQQALT[], double BPAIR[],
                             int64_t *IERR);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_CORVANE_H */
