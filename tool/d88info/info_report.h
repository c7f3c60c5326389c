#ifndef TOOL_INFO_REPORT_H
#define TOOL_INFO_REPORT_H

#include <cstdio>

class D88Image;

struct InfoOptions {
    bool listTracks = false;
    int forcedDisk = -1;  // as d88cut's letter: -1 none, else 0, 1, 2
    bool json = false;    // one JSON object a line, in place of the text
    bool check = false;   // the exit status says whether the images are sound
};

// Writes the report on the open image: its anomalies, then one block per disk
// (where it stands, its name and media type, its tracks and anomalies, its boot
// sum and what d88cut takes it for, and for a disk that d88cut cuts, the state
// of each file of its catalogue). Returns whether a check finds it damaged.
bool writeInfoReport(std::FILE* out, const char* imageName, D88Image& reader, const InfoOptions& options);

#endif
