#ifndef TOOL_D88INFO_INFO_RUN_H
#define TOOL_D88INFO_INFO_RUN_H

// d88info's entry routine: reads the options, reports on the image and returns
// the exit status (0 reported, 1 the image cannot be opened or standard output
// cannot be written, 2 a usage error).
int runD88Info(int argc, char** argv);

#endif
