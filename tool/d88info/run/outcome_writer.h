#ifndef TOOL_D88INFO_RUN_OUTCOME_WRITER_H
#define TOOL_D88INFO_RUN_OUTCOME_WRITER_H

#include <chrono>
#include <cstdint>

#include "tool/common/console.h"
#include "tool/d88info/check/info_options.h"
#include "tool/d88info/report/summary_report.h"
#include "tool/d88info/run/collection_run.h"
#include "tool/d88info/run/entry_check.h"
#include "tool/d88info/run/run_console.h"

// Writes each outcome in its turn, through the run's console, and keeps the
// run's totals and its progress.
class OutcomeWriter : public DirectReport {
public:
    OutcomeWriter(const InfoOptions& options, Console& out);

    void write(EntryOutcome& o);
    // Writes `o`; false where the output has failed and the run ends.
    bool operator()(EntryOutcome& o) {
        write(o);
        return !stopped();
    }
    // An entry found, to be written in its turn.
    void found();
    CollectionResult finish();
    bool stopped() const { return console_.failed(); }
    Console& reportConsole(bool textReport) override;

private:
    using Clock = std::chrono::steady_clock;
    void showProgress();

    const InfoOptions& options_;
    RunConsole console_;
    RunTotals totals_;
    CollectionResult result_;
    bool reported_ = false;
    Clock::time_point start_;
    long found_ = 0, written_ = 0;
};

// Where the page is told how far a run has come, after each image found and
// each one written: images written, images found, bytes read. Set once,
// before any run; the console programs have none (their progress line is on
// standard error).
using ProgressWatcher = void (*)(long written, long found, std::uint64_t bytes);
void watchProgress(ProgressWatcher watcher);

#endif
