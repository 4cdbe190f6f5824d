/* corvane/sigma_profile.h and corvane/components.h compile as C and work from a C program: a
 * bundled profile file read with its volume and an area that is the sum of its segment areas,
 * the refusal of a missing file, and a bundled component found by an alias. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "corvane/components.h"
#include "corvane/sigma_profile.h"

int main(void) {
  double volume = 0.0, area = 0.0, total[CORVANE_SIGMA_POINTS], parts[3 * CORVANE_SIGMA_POINTS];
  double sum = 0.0;
  char err[512];
  int k;
  const int64_t mek = corvane_component_find("mek");
  const char *json;
  if (corvane_sigma_profile_read(CORVANE_SOURCE_DIR "/examples/profiles/polar.tsv", &volume, &area,
                                 total, parts, err, sizeof err) != 1) {
    fprintf(stderr, "polar.tsv: %s\n", err);
    return 1;
  }
  for (k = 0; k < CORVANE_SIGMA_POINTS; ++k) sum += total[k];
  if (volume != 25.7 || area != sum || total[0] != 0.0281 || parts[0] != 0.0) {
    fprintf(stderr, "polar.tsv: volume %g, area %g (sum %g), first %g\n", volume, area, sum, total[0]);
    return 1;
  }
  if (corvane_sigma_profile_read("no-such-profile.tsv", &volume, &area, total, NULL, err, sizeof err) != 0 ||
      strcmp(err, "no-such-profile.tsv: cannot open the file: No such file or directory") != 0) {
    fprintf(stderr, "missing file: '%s'\n", err);
    return 1;
  }
  if (corvane_sigma_profile_read(NULL, &volume, &area, total, NULL, err, sizeof err) != 0 ||
      strcmp(err, "a required argument is NULL") != 0) {
    fprintf(stderr, "NULL path: '%s'\n", err);
    return 1;
  }
  if (mek < 0 || corvane_component_count() < 60) {
    fprintf(stderr, "MEK not found, or %lld components\n", (long long)corvane_component_count());
    return 1;
  }
  json = corvane_component_json(mek);
  if (json == NULL || strstr(json, "\"name\":\"methyl ethyl ketone\"") == NULL ||
      strstr(json, "\"CAS\":\"78-93-3\"") == NULL) {
    fprintf(stderr, "MEK: %s\n", json == NULL ? "(null)" : json);
    return 1;
  }
  puts("ok");
  return 0;
}
