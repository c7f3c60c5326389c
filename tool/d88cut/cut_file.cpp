#include "cut_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "messages.h"
#include "output_file.h"
#include "program_state.h"
#include "read_error_report.h"
#include "span_read.h"

CutResult cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length) {
    const SpanRead span = readSpan(image, track, c, h, r, n, skip, length, transferBuffer);
    reportReadError();
    if (span.delivered == 0) {
        warn(name, "its first sector cannot be read; not written");
        return CutResult::NotRead;
    }
    writeOutputLine(kCuttingFormat, name);

    const int kept = span.kept;
    if (!span.whole()) {
        char shortfall[64];
        std::snprintf(shortfall, sizeof shortfall, "only %d of %d bytes could be read", kept, length);
        warn(name, shortfall);
    }
    int error = 0;
    const OutputResult result =
        writeOutputFile(name, transferBuffer + skip, static_cast<std::size_t>(kept), imageGuard, error);
    switch (result) {
        case OutputResult::Written:
            return CutResult::Written;
        case OutputResult::IsImage:
            warn(name, "is the image file itself; not written");
            return CutResult::Failed;
        case OutputResult::Failed:
            break;
    }
    warn(name, std::strerror(error));
    return CutResult::Failed;
}
