#ifndef TOOL_INFO_REPORT_H
#define TOOL_INFO_REPORT_H

#include <cstdio>

class D88Image;

struct InfoOptions {
    bool listTracks = false;
    int forcedDisk = -1;  // as d88cut's letter: -1 none, else 0, 1, 2
};

// Writes one block per disk of the open image: where it stands, its name and
// media type, its tracks, its boot sum and what d88cut takes it for, and for a
// disk that d88cut cuts, the state of each file of its catalogue.
void writeInfoReport(std::FILE* out, const char* imageName, D88Image& reader, const InfoOptions& options);

#endif
