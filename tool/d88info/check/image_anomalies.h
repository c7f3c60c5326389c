#ifndef TOOL_D88INFO_CHECK_IMAGE_ANOMALIES_H
#define TOOL_D88INFO_CHECK_IMAGE_ANOMALIES_H

#include <cstdint>

#include "tool/d88info/scan/anomaly_tally.h"

class D88Image;

// What the open image holds beside its disks, into `found`: a file that is no
// D88 image, the bytes after the last disk (padding, a disk the directory
// does not reach, more than 64 disks), and for a member kept only in part
// (`cut`), what is left unread. `size` is the image's length as the reader
// tells it, `readable` the bytes of it the reader reads, and `memberSize` a
// member's size as the archive says it (MemberNeed::kUnknown where it does
// not).
void imageAnomalies(D88Image& reader, std::uint64_t size, std::uint64_t readable, bool cut, std::uint64_t memberSize,
                    AnomalyTally& found);

#endif
