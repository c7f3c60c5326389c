/*
 * Checks one entry of the walk and gathers what came of it in an EntryOutcome: output, warnings
 * and flags. Entries that are no image return early; an image is opened as a ByteSource, wrapped
 * to take fingerprints where asked, handed to the reader and checked by checkImage, whose facts
 * pass through a SummaryCollector to the text or JSON report. Text gathers in the outcome unless a
 * DirectReport lends a console; EntryCheck, the way in for workers, passes none.
 */
#include "tool/d88info/run/entry_check.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "d88/byte_source.h"
#include "d88/d88_limits.h"
#include "platform/platform_file.h"
#include "tool/d88info/check/image_check.h"
#include "tool/d88info/identity/fingerprint_tap.h"
#include "tool/d88info/report/json_report.h"
#include "tool/d88info/report/text_report.h"
#include "tool/d88info/text/text_forms.h"

EntryOutcome checkEntry(D88Image& reader, EntryTask& task, const InfoOptions& options, DirectReport* direct) {
    EntryOutcome outcome;
    Found& f = task.found;
    if (f.kind == Found::Kind::Skipped) {
        outcome.skipped = true;
        return outcome;
    }
    Console buffered(outcome.out, outcome.warnings, "d88info");
    if (f.kind == Found::Kind::Nothing) {
        buffered.warn(shownChain(f.source).c_str(), f.reason.c_str());
        return outcome;
    }
    outcome.counted = true;
    // Stays the buffer until the image is open, so an entry that cannot be opened leaves its
    // warning in the outcome.
    Console* chosen = &buffered;
    const bool textReport = !options.summary && !options.json;
    const std::string shown = shownChain(f.source);
    ImageSummary& summary = outcome.summary;
    summary.source = f.source;
    // A text report has only the warning for such an entry; the summary and JSON forms also put
    // the failure in outcome.out.
    const auto unreadable = [&](const std::string& reason) {
        chosen->warn(shown.c_str(), reason.c_str());
        outcome.unreadable = true;
        summary.verdict = Verdict::Unreadable;
        summary.reason = reason;
        if (options.summary) outcome.out = options.json ? summaryJson(summary) : summaryText(summary);
        if (!options.summary && options.json) outcome.out = unreadableReportJson(f.source, reason);
    };
    if (f.kind == Found::Kind::Unreadable) {
        unreadable(f.reason);
        outcome.archive = f.archive;
        return outcome;
    }
    EntryContext entry;
    // Asked before the bytes are moved into the source below, which leaves f.bytes empty.
    if (f.kind == Found::Kind::ImageBytes && f.bytes != nullptr) {
        entry.cut = !f.bytes->holdsAll();
        entry.trueSize = f.bytes->trueSize();
    }
    errno = 0;
    std::unique_ptr<ByteSource> source =
        f.kind == Found::Kind::ImageFile ? fileSource(f.path.c_str(), kReadLimit) : std::move(f.bytes);
    // The fingerprints are taken from what the reader reads, as it reads; a
    // summary shows only the content's, which the scan takes.
    FingerprintTap* fingerprints = nullptr;
    // The tap is owned by source and then by the reader; fingerprints only borrows it, so it must
    // not be used once the reader has let go of it. If the tap cannot be allocated, source ends up
    // null and errno says why.
    if (source != nullptr && options.fileFingerprints()) {
        std::unique_ptr<FingerprintTap> tap(new (std::nothrow) FingerprintTap(std::move(source)));
        fingerprints = tap.get();
        source = std::move(tap);
        if (source == nullptr) errno = ENOMEM;
    }
    if (options.maps()) {
        entry.mapStem = f.mapStem;
        if (f.kind == Found::Kind::ImageFile) entry.imageFile = statusOfName(f.path.c_str(), true).file.identity;
    }
    // Borrowed before the move into the reader, which empties source.
    entry.source = source.get();
    if (const ReadStatus opened = reader.openSource(std::move(source)); !opened) {
        unreadable(cannotOpenImage(opened.reason()));
        return outcome;
    }
    reader.imageSize(summary.bytes);
    if (direct != nullptr && !options.summary) chosen = &direct->reportConsole(textReport);
    Console& console = *chosen;
    TextReport text(console);
    JsonReport json(console, options.listTracks);
    ReportWriter* full = options.summary ? nullptr : options.json ? static_cast<ReportWriter*>(&json) : &text;
    SummaryCollector collector(summary, full);
    CheckResult result = checkImage(f.source, reader, options, collector, fingerprints, &entry);
    reader.close();
    outcome.mapErrors = std::move(result.mapErrors);
    // Text already sent to a lent console is not in outcome.out, so it is not marked as a report
    // there.
    outcome.report = textReport && chosen == &buffered;
    outcome.damaged = result.damaged;
    outcome.dumpDamaged = result.verdict == DumpVerdict::Damaged;
    // Unlike a failure to open, this comes after the check: the entry is flagged unreadable, but
    // the summary's verdict is left as gathered. A read error is told in preference to a change.
    if (result.readError != 0) {
        console.warn(shown.c_str(), (std::string("read error: ") + std::strerror(result.readError)).c_str());
        outcome.unreadable = true;
    } else if (!result.changed.empty()) {
        console.warn(shown.c_str(), result.changed.c_str());
        outcome.unreadable = true;
    }
    if (options.summary) outcome.out = options.json ? summaryJson(summary) : summaryText(summary);
    return outcome;
}

EntryOutcome EntryCheck::operator()(D88Image& own, EntryTask& task) const {
    try {
        return checkEntry(own, task, options_);
    } catch (const std::bad_alloc&) {
        // The run ends here, as it does with one worker: what came before
        // this entry is written, and the run says why it ends.
        own.close();
        throw;
    }
}
