/*
 * Cuts one file out of the current disk: the span is read into the run's buffer, and the part
 * after `skip` goes to writeOutputFile. A span cut short is warned about but still written. Only a
 * span with nothing delivered stops before the output.
 */
#include "tool/d88cut/cut_file.h"

#include <cstdio>
#include <cstring>

#include "tool/common/messages.h"
#include "tool/common/span_read.h"
#include "tool/d88cut/output_file.h"

CutResult cutFile(CutRun& run, const char* name, int track, int c, int h, int r, int n, int skip, int length) {
    const SpanRead span = readSpan(run.image, track, c, h, r, n, skip, length, run.buffer);
    run.readErrors.report();
    if (span.delivered == 0) {
        run.console.warn(name, "its first sector cannot be read; not written");
        return CutResult::NotRead;
    }
    run.console.print(kCuttingFormat, name);

    // 0 when the read ended within the skipped bytes: with skip 256 and 256 delivered, an empty
    // file is written.
    const int kept = span.kept;
    if (!span.whole()) {
        char shortfall[64];
        std::snprintf(shortfall, sizeof shortfall, "only %d of %d bytes could be read", kept, length);
        run.console.warn(name, shortfall);
    }
    int error = 0;
    const OutputResult result =
        writeOutputFile(name, run.buffer + skip, static_cast<std::size_t>(kept), run.guard, run.calls, error);
    switch (result) {
        case OutputResult::Written:
            return CutResult::Written;
        case OutputResult::IsImage:
            run.console.warn(name, "is the image file itself; not written");
            return CutResult::Failed;
        case OutputResult::Failed:
            break;
    }
    run.console.warn(name, std::strerror(error));
    return CutResult::Failed;
}
