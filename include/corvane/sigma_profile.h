/*
 * Sigma profiles from files, for the COSMO-SAC models (the C form of sigma_profile.hpp,
 * whose comment describes the file forms). Nothing thrown crosses it; errors come back as a
 * text in a buffer the caller provides (truncated to its size). Every function may be
 * called from any number of threads at once.
 */
#ifndef CORVANE_SIGMA_PROFILE_H
#define CORVANE_SIGMA_PROFILE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CORVANE_SIGMA_POINTS 51

/* Reads a profile file: total[51] the segment areas (A^2) on sigma_k = (k - 26)/1000 e/A^2,
 * *area their sum, *volume the cavity volume (A^3; NaN when the header gives none) and, when
 * parts is not NULL, parts[51 * s + k] the three profiles of the three-profile form
 * (s = 0 non-hydrogen-bonding, 1 OH, 2 other hydrogen-bonding; zeros for a one-profile file).
 * Returns the number of profiles in the file (1 or 3), or 0 on failure with "FILE:LINE: what"
 * in err. volume, area and total must not be NULL. */
int corvane_sigma_profile_read(const char *path, double *volume, double *area, double *total,
                               double *parts, char *err, size_t errlen);

/* The profile file of component `name` in `folder` (a database by name: the one regular file
 * whose name without extension is `name`, else the one that matches it without regard to
 * case), written into path[pathlen]. Returns 1, or 0 with the reason in err (also when the
 * path does not fit). */
int corvane_sigma_profile_find(const char *folder, const char *name, char *path, size_t pathlen,
                               char *err, size_t errlen);

#ifdef __cplusplus
}
#endif

#endif
