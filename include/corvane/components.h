/*
 * Bundled pure-component data from C (the C form of components.hpp): vapour pressures of
 * common solvents and process components by name. Every function may be called from any
 * number of threads at once; the texts live as long as the library.
 */
#ifndef CORVANE_COMPONENTS_H
#define CORVANE_COMPONENTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The number of bundled components. */
int64_t corvane_component_count(void);
/* Component i (0-based) as the JSON text of a "vapour_pressure" entry with its data:
 * {"name", "aliases", "CAS", "form": "dippr101", "A".."E", "T_range": [T_min, T_max] (K), or
 *  "form": "antoine", "A".."C", "P_unit": "bar", "T_unit": "C", "T_range" (degC); "source",
 *  "T_boil" (K), "T_boil_source"}; NULL out of range. */
const char *corvane_component_json(int64_t i);
/* The index of the component whose name, alias or CAS number is `name` (case ignored), or
 * -1. */
int64_t corvane_component_find(const char *name);

#ifdef __cplusplus
}
#endif

#endif
