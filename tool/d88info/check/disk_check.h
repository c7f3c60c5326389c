#ifndef TOOL_D88INFO_CHECK_DISK_CHECK_H
#define TOOL_D88INFO_CHECK_DISK_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "tool/d88info/check/entry_context.h"
#include "tool/d88info/check/info_options.h"
#include "tool/d88info/scan/disk_scan.h"
#include "tool/d88info/scan/report_writer.h"

class D88Image;
class FingerprintTap;

// What the check of one image works with, disk after disk.
struct ImageRun {
    D88Image& reader;
    std::uint64_t readable;  // the bytes the reader reads of the image
    const InfoOptions& options;
    ReportWriter& writer;
    const std::string& imageName;  // the chain, joined
    const EntryContext* entry;     // where the run gave one
    ListedRecords listed;          // of this report, over all its disks
    // With --map: why a disk's picture could not be written, one a disk.
    std::vector<std::string>& mapErrors;
};

// The check of disk `index` of the image: its head, then its tracks, its
// boot sum and what d88cut takes it for, the files of its catalogue where
// d88cut cuts it, its picture and (with `tap`) its fingerprint, each handed
// to the run's writer as it is found, from beginDisk to endDisk. The facts
// are given back for the image's verdicts.
DiskFacts checkDisk(ImageRun& run, int index, FingerprintTap* tap);

#endif
