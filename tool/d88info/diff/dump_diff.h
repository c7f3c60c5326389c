#ifndef TOOL_D88INFO_DIFF_DUMP_DIFF_H
#define TOOL_D88INFO_DIFF_DUMP_DIFF_H

#include "tool/common/console.h"
#include "tool/d88info/check/info_options.h"

// d88info --diff A B: two dumps compared record by record, each an image or
// IMAGE:N for its disk N. The disks are paired by index (or the two named),
// the tracks by number, and the records of a track by ID in stored order (the
// second copy of an ID with the second). What differs is said record by
// record, and for each file of the catalogue which reading holds each of its
// sectors without an error. The status is 0 where the disks' content
// fingerprints are equal, 3 where they differ, 1 where a dump cannot be read.
int runDiff(const char* a, const char* b, const InfoOptions& options, Console& out);

#endif
