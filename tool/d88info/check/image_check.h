#ifndef TOOL_D88INFO_CHECK_IMAGE_CHECK_H
#define TOOL_D88INFO_CHECK_IMAGE_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "d88/byte_source.h"
#include "tool/d88info/check/entry_context.h"
#include "tool/d88info/check/info_options.h"
#include "tool/d88info/scan/report_writer.h"

class D88Image;
class FingerprintTap;

struct CheckResult {
    bool damaged = false;  // damage that --check counts (the cut's verdict)
    DumpVerdict verdict = DumpVerdict::Sound;
    CutVerdict cut = CutVerdict::None;
    int readError = 0;    // the reason of the first read that failed, or 0
    std::string changed;  // how the file changed while it was read, or nothing
    // With --map: why a disk's picture could not be written, one a disk.
    std::vector<std::string> mapErrors;
};

// Reads the open image as d88cut reads it, each disk's header once and each
// of its tracks once, and hands what it finds to `writer` as it goes: the
// image's own anomalies, then each disk (where it stands, its name and media
// type, its tracks and anomalies, its boot sum and what d88cut takes it for,
// and for a disk that d88cut cuts, the state of each file of its catalogue).
// With `tap` (the source the reader was opened on), the fingerprints of the
// image and of each disk go with them.
CheckResult checkImage(const SourceChain& source, D88Image& reader, const InfoOptions& options, ReportWriter& writer,
                       FingerprintTap* tap = nullptr, const EntryContext* entry = nullptr);
// The same for an image file at `path`.
CheckResult checkImage(const char* path, D88Image& reader, const InfoOptions& options, ReportWriter& writer);

// What is said of an image that cannot be opened, with the system's reason
// (`errno`, 0 for none).
std::string cannotOpenImage(int reason);

#endif
