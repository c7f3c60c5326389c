#ifndef TOOL_D88CUT_CUT_FILE_H
#define TOOL_D88CUT_CUT_FILE_H

#include "tool/d88cut/cut_run.h"

enum class CutResult {
    NotRead,  // the first sector could not be read: not announced or written; warned
    Written,  // announced and written (short when the span ended early)
    Failed,   // announced, but the output could not be written; reported
};

// Reads skip + length bytes from sector (c, h, r, n) of `track` of the current
// disk of the run's image into its buffer and writes bytes skip onwards to the
// file `name` in the current directory.
CutResult cutFile(CutRun& run, const char* name, int track, int c, int h, int r, int n, int skip, int length);

#endif
