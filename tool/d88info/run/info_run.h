#ifndef TOOL_D88INFO_RUN_INFO_RUN_H
#define TOOL_D88INFO_RUN_INFO_RUN_H

#include "d88/d88_image.h"

// d88info's entry routine: reads the options, reports on each image through
// `reader` (which it closes after each) and returns the exit status: 0
// reported, 1 an image cannot be opened or read or standard output cannot be
// written, 2 a usage error, 3 with --check an image is damaged.
int runD88Info(int argc, char** argv, D88Image& reader);

#endif
