#ifndef TOOL_D88INFO_DISK_ANALYSIS_H
#define TOOL_D88INFO_DISK_ANALYSIS_H

#include <cstdint>
#include <string>
#include <vector>

#include "d88_image.h"

// What is odd about an image or one of its disks, each anomaly of a fixed kind
// and class: damage loses or spoils data, a note is only unusual.
enum class AnomalyClass { Note, Damage };

struct Anomaly {
    const char* kind;
    AnomalyClass anomalyClass;
    std::string particulars;   // where and what, for a person
    bool recordLevel = false;  // one of many of its kind on a disk, listed in full only with --tracks
};

const char* className(AnomalyClass anomalyClass);

// Image-level anomalies: not a D88 image at all, or bytes after the last disk.
std::vector<Anomaly> analyseImage(D88Image& reader);

// Anomalies of disk `index`, whose header the reader lists; leaves no disk
// selected that was not before (it selects `index`).
std::vector<Anomaly> analyseDisk(D88Image& reader, int index);

// What the dumping tool recorded about a record, as a sector of a file sees it.
struct RecordFlags {
    bool found = false;
    std::uint8_t status = 0;
    std::uint8_t deleted = 0;
};
// The first record of `track` of the current disk with ID (c, h, r, n), as a
// sector search finds it.
RecordFlags recordFlags(D88Image& reader, int track, int c, int h, int r, int n);

// "2D", "2DD", "2HD", "1D", "1DD", or kUnknownMedia for any other type.
inline constexpr char kUnknownMedia[] = "unknown";
const char* mediaName(int media);

// "data CRC error" for 0xB0 and the other known status values, else nullptr.
const char* statusMeaning(std::uint8_t status);

#endif
