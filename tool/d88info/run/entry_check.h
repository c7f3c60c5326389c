#ifndef TOOL_D88INFO_RUN_ENTRY_CHECK_H
#define TOOL_D88INFO_RUN_ENTRY_CHECK_H

#include <string>
#include <vector>

#include "d88/d88_image.h"
#include "tool/common/console.h"
#include "tool/d88info/check/info_options.h"
#include "tool/d88info/report/summary_report.h"
#include "tool/d88info/walk/found.h"

// The check of one entry that the walk found: an entry in, an outcome out.

struct EntryTask {
    long index = 0;
    Found found;
};

// What the check of one entry leaves to be written, in its turn.
struct EntryOutcome {
    std::string out, warnings;
    bool report = false;   // `out` is a text report, after which the next one is set apart by a blank line
    bool counted = false;  // an image or something unreadable: it counts in the totals
    bool archive = false;  // what is unreadable is an archive: counted apart from images
    bool skipped = false;
    bool damaged = false, unreadable = false;
    bool dumpDamaged = false;
    ImageSummary summary;
    std::vector<std::string> mapErrors;  // with --map: the pictures that could not be written
};

// Where a report goes as it is gathered, in its turn: the blank line before a
// text report that follows another is the caller's to write.
class DirectReport {
public:
    virtual ~DirectReport() = default;
    virtual Console& reportConsole(bool textReport) = 0;
};

// Checks one entry. Its report and warnings go into the outcome, to be written
// in their turn, or, with `direct`, straight to the console as they are
// gathered (a run in one thread: a long listing goes out as it is made).
EntryOutcome checkEntry(D88Image& reader, EntryTask& task, const InfoOptions& options, DirectReport* direct = nullptr);

// The check as a worker of a pool makes it, with a reader of its own. Where
// memory runs out, the reader is closed and the run ends, as with one worker.
class EntryCheck {
public:
    explicit EntryCheck(const InfoOptions& options) : options_(options) {}
    EntryOutcome operator()(D88Image& own, EntryTask& task) const;

private:
    const InfoOptions& options_;
};

#endif
