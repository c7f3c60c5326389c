#include "tool/d88info/run/collection_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/platform_file.h"
#include "tool/d88info/check/image_check.h"
#include "tool/d88info/identity/fingerprint_tap.h"
#include "tool/d88info/picture/map_files.h"
#include "tool/d88info/report/json_report.h"
#include "tool/d88info/report/summary_report.h"
#include "tool/d88info/report/text_report.h"
#include "tool/d88info/run/run_console.h"
#include "tool/d88info/text/text_forms.h"
#include "tool/d88info/walk/collection.h"

#ifdef D88INFO_THREADS
#include "tool/d88info/info_limits.h"
#include "tool/d88info/ordered_pool.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Task {
    long index = 0;
    Found found;
};

// What the check of one entry leaves to be written, in its turn.
struct Outcome {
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
class Direct {
public:
    virtual ~Direct() = default;
    virtual Console& reportConsole(bool textReport) = 0;
};

// Checks one entry. Its report and warnings go into the outcome, to be written
// in their turn, or, with `direct`, straight to the console as they are
// gathered (a run in one thread: a long listing goes out as it is made).
Outcome checkEntry(D88Image& reader, Task& task, const InfoOptions& options, Direct* direct = nullptr) {
    Outcome outcome;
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
    Console* chosen = &buffered;
    const bool textReport = !options.summary && !options.json;
    const std::string shown = shownChain(f.source);
    ImageSummary& summary = outcome.summary;
    summary.source = f.source;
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
    outcome.report = textReport && chosen == &buffered;
    outcome.damaged = result.damaged;
    outcome.dumpDamaged = result.verdict == DumpVerdict::Damaged;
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

ProgressWatcher progressWatcher = nullptr;

// Writes each outcome in its turn, through the run's console.
class Writer : public Direct {
public:
    Writer(const InfoOptions& options, Console& out) : options_(options), console_(out), start_(Clock::now()) {
        totals_.datsGiven = options.dats != nullptr;
        if (options.dats != nullptr) totals_.dats = options.dats->loaded();
    }

    void write(Outcome& o) {
        ++written_;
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
            if (o.report && reported_) console_.write("\n");
            reported_ = reported_ || o.report;
            console_.write(o.out);
        }
        console_.warnings(o.warnings);
        for (const std::string& error : o.mapErrors) {
            console_.warnings("d88info: " + shownText(error) + "\n");
            result_.anyUnwritten = true;
        }
        showProgress();
    }
    void found() {
        ++found_;
        if (progressWatcher != nullptr) progressWatcher(written_, found_, totals_.bytes);
    }
    CollectionResult finish() {
        console_.clearProgress();
        totals_.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        result_.images = totals_.images;
        if (options_.summary) console_.write(options_.json ? totalsJson(totals_) : totalsText(totals_));
        return result_;
    }
    bool stopped() const { return console_.failed(); }
    Console& reportConsole(bool textReport) override {
        Console& out = console_.out();
        if (textReport && reported_) out.write("\n");
        reported_ = reported_ || textReport;
        return out;
    }

private:
    void showProgress() {
        if (progressWatcher != nullptr) progressWatcher(written_, found_, totals_.bytes);
        console_.progress(totals_.images, found_, totals_.bytes);
    }

    const InfoOptions& options_;
    RunConsole console_;
    RunTotals totals_;
    CollectionResult result_;
    bool reported_ = false;
    Clock::time_point start_;
    long found_ = 0, written_ = 0;
};

// Checks each entry as the walk finds it, in this thread.
class SerialSink : public FoundSink {
public:
    SerialSink(D88Image& reader, const InfoOptions& options, Writer& writer)
        : reader_(reader), options_(options), writer_(writer) {}
    bool found(Found&& entry) override {
        Task task{index_++, std::move(entry)};
        writer_.found();
        Outcome outcome = checkEntry(reader_, task, options_, &writer_);
        writer_.write(outcome);
        return !writer_.stopped();
    }

private:
    D88Image& reader_;
    const InfoOptions& options_;
    Writer& writer_;
    long index_ = 0;
};

#ifdef D88INFO_THREADS

// Hands entries to workers, never more than a few a worker ahead of the one
// to be written next, and writes their outcomes in the order of the walk.
class ParallelSink : public FoundSink {
public:
    ParallelSink(D88Image& reader, const InfoOptions& options, Writer& writer, int jobs) : writer_(writer) {
        // Each worker reads with a reader of its own; the first, the run's.
        std::vector<D88Image*> readers{&reader};
        try {
            for (int i = 1; i < jobs; ++i) {
                readers_.push_back(std::make_unique<D88Image>());
                readers.push_back(readers_.back().get());
            }
        } catch (const std::bad_alloc&) {
        }
        pool_ = std::make_unique<Pool>(
            readers,
            [&options](D88Image& own, Task& task) {
                try {
                    return checkEntry(own, task, options);
                } catch (const std::bad_alloc&) {
                    // The run ends here, as it does with one worker: what
                    // came before this entry is written, and the run says
                    // why it ends.
                    own.close();
                    throw;
                }
            },
            [&writer](Outcome& outcome) {
                writer.write(outcome);
                return !writer.stopped();
            },
            static_cast<long>(jobs) * kEntriesAheadPerWorker);
    }
    bool working() const { return pool_->working(); }

    bool found(Found&& entry) override {
        writer_.found();
        return pool_->add(Task{index_++, std::move(entry)});
    }
    void finish() { pool_->finish(); }
    bool outOfMemory() const { return pool_->outOfMemory(); }

private:
    using Pool = OrderedPool<Task, Outcome, D88Image>;
    Writer& writer_;
    std::vector<std::unique_ptr<D88Image>> readers_;
    std::unique_ptr<Pool> pool_;
    long index_ = 0;
};

#endif

// Checks in this thread until a second entry is found, and from then on in
// workers: a run over one image starts none.
class Sink : public FoundSink {
public:
    Sink(D88Image& reader, const InfoOptions& options, Writer& writer, int jobs)
        : serial_(reader, options, writer),
          options_(options)
#ifdef D88INFO_THREADS
          ,
          reader_(reader),
          writer_(writer),
          jobs_(jobs)
#endif
    {
        (void)jobs;
    }

    bool found(Found&& entry) override {
        // Names are given in the order of the walk, whatever the workers.
        if (options_.maps() && (entry.kind == Found::Kind::ImageFile || entry.kind == Found::Kind::ImageBytes)) {
            entry.mapStem = options_.mapFolder->reserve(entry.source);
        }
#ifdef D88INFO_THREADS
        if (jobs_ > 1 && !started_) {
            if (held_ == nullptr) {
                held_ = std::make_unique<Found>(std::move(entry));
                return true;
            }
            started_ = true;
            parallel_ = std::make_unique<ParallelSink>(reader_, options_, writer_, jobs_);
            if (!parallel_->working()) parallel_.reset();
            const bool goOn = target().found(std::move(*held_));
            held_.reset();
            if (!goOn) return false;
        }
#endif
        return target().found(std::move(entry));
    }
    void finish() {
#ifdef D88INFO_THREADS
        if (held_ != nullptr) {
            serial_.found(std::move(*held_));
            held_.reset();
        }
        if (parallel_ != nullptr) {
            parallel_->finish();
            if (parallel_->outOfMemory()) throw std::bad_alloc();
        }
#endif
    }

private:
    FoundSink& target() {
#ifdef D88INFO_THREADS
        if (parallel_ != nullptr) return *parallel_;
#endif
        return serial_;
    }

    SerialSink serial_;
    const InfoOptions& options_;
#ifdef D88INFO_THREADS
    D88Image& reader_;
    Writer& writer_;
    int jobs_;
    std::unique_ptr<Found> held_;
    bool started_ = false;
    std::unique_ptr<ParallelSink> parallel_;
#endif
};

}  // namespace

CollectionResult checkCollection(const std::vector<const char*>& paths, const InfoOptions& options, int jobs,
                                 D88Image& reader, Console& out) {
    Writer writer(options, out);
    Sink sink(reader, options, writer, jobs);
    for (const char* path : paths) {
        if (writer.stopped()) break;
        walkPath(path, sink, options.maps() ? &options.mapFolder->identity() : nullptr, jobs);
    }
    sink.finish();
    return writer.finish();
}

void watchProgress(ProgressWatcher watcher) { progressWatcher = watcher; }
