/*
 * Turns the outcomes of checked entries into console output, running totals and the flags of the
 * final result. An entry is announced through found(), its outcome passes through write(), and
 * finish() closes the run with the totals. Text reports share reported_, whether they come inside
 * an outcome or go straight out through reportConsole().
 */
#include "tool/d88info/run/outcome_writer.h"

#include <string>

#include "tool/d88info/identity/dat_catalog.h"
#include "tool/d88info/text/text_forms.h"

namespace {

ProgressWatcher progressWatcher = nullptr;

}  // namespace

OutcomeWriter::OutcomeWriter(const InfoOptions& options, Console& out)
    : options_(options), console_(out), start_(Clock::now()) {
    totals_.datsGiven = options.dats != nullptr;
    if (options.dats != nullptr) {
        totals_.dats = options.dats->loaded();
        totals_.datSeconds = options.dats->loadSeconds();
    }
}

void OutcomeWriter::write(EntryOutcome& o) {
    ++written_;
    // A skipped entry still counts in written_, but its flags, text and warnings are passed over
    // and no progress is shown.
    if (o.skipped) {
        ++totals_.skipped;
        return;
    }
    if (o.counted && o.archive) {
        ++totals_.unreadableArchives;
    } else if (o.counted) {
        totals_.add(o.summary);
    }
    result_.anyDamaged = result_.anyDamaged || o.damaged;
    result_.anyDumpDamaged = result_.anyDumpDamaged || o.dumpDamaged;
    result_.anyUnreadable = result_.anyUnreadable || o.unreadable;
    if (!o.out.empty()) {
        // The blank line goes between two text reports: the first gets none, and neither does
        // output that is no text report.
        if (o.report && reported_) console_.write("\n");
        reported_ = reported_ || o.report;
        console_.write(o.out);
    }
    console_.warnings(o.warnings);
    for (const std::string& error : o.mapErrors) {
        // One picture that could not be written is enough to make the run's exit status 1.
        console_.warnings("d88info: " + shownText(error) + "\n");
        result_.anyUnwritten = true;
    }
    showProgress();
}

void OutcomeWriter::found() {
    ++found_;
    if (progressWatcher != nullptr) progressWatcher(written_, found_, totals_.bytes);
}

CollectionResult OutcomeWriter::finish() {
    console_.clearProgress();
    totals_.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    result_.images = totals_.images;
    if (options_.summary) console_.write(options_.json ? totalsJson(totals_) : totalsText(totals_));
    return result_;
}

Console& OutcomeWriter::reportConsole(bool textReport) {
    Console& out = console_.out();
    if (textReport && reported_) out.write("\n");
    reported_ = reported_ || textReport;
    return out;
}

void OutcomeWriter::showProgress() {
    // The watcher gets written_, which includes skipped entries; the console line gets
    // totals_.images.
    if (progressWatcher != nullptr) progressWatcher(written_, found_, totals_.bytes);
    console_.progress(totals_.images, found_, totals_.bytes);
}

void watchProgress(ProgressWatcher watcher) { progressWatcher = watcher; }
