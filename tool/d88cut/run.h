#ifndef TOOL_RUN_H
#define TOOL_RUN_H

// The tool's entry routine: checks the command line, opens the image through
// `image`, and recognises and cuts every disk. Returns the exit status: 0 after
// a run over all disks, 1 after a usage or open failure, when an output could
// not be written, or when a read of the image failed.
int runD88Cut(int argc, char** argv);

#endif
