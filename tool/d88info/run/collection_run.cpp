#include "tool/d88info/run/collection_run.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "tool/d88info/picture/map_files.h"
#include "tool/d88info/run/entry_check.h"
#include "tool/d88info/run/outcome_writer.h"
#include "tool/d88info/walk/collection.h"

#ifdef D88INFO_THREADS
#include <functional>

#include "tool/d88info/info_limits.h"
#include "tool/d88info/ordered_pool.h"
#endif

namespace {

// Checks each entry as the walk finds it, in this thread.
class SerialSink : public FoundSink {
public:
    SerialSink(D88Image& reader, const InfoOptions& options, OutcomeWriter& writer)
        : reader_(reader), options_(options), writer_(writer) {}
    bool found(Found&& entry) override {
        EntryTask task{index_++, std::move(entry)};
        writer_.found();
        EntryOutcome outcome = checkEntry(reader_, task, options_, &writer_);
        return writer_(outcome);
    }

private:
    D88Image& reader_;
    const InfoOptions& options_;
    OutcomeWriter& writer_;
    long index_ = 0;
};

#ifdef D88INFO_THREADS

// Hands entries to workers, never more than a few a worker ahead of the one
// to be written next, and writes their outcomes in the order of the walk.
class ParallelSink : public FoundSink {
public:
    ParallelSink(D88Image& reader, const InfoOptions& options, OutcomeWriter& writer, int jobs) : writer_(writer) {
        // Each worker reads with a reader of its own; the first, the run's.
        std::vector<D88Image*> readers{&reader};
        try {
            for (int i = 1; i < jobs; ++i) {
                readers_.push_back(std::make_unique<D88Image>());
                readers.push_back(readers_.back().get());
            }
        } catch (const std::bad_alloc&) {
        }
        pool_ = std::make_unique<Pool>(readers, EntryCheck(options), std::ref(writer),
                                       static_cast<long>(jobs) * kEntriesAheadPerWorker);
    }
    bool working() const { return pool_->working(); }

    bool found(Found&& entry) override {
        writer_.found();
        return pool_->add(EntryTask{index_++, std::move(entry)});
    }
    void finish() { pool_->finish(); }
    bool outOfMemory() const { return pool_->outOfMemory(); }

private:
    using Pool = OrderedPool<EntryTask, EntryOutcome, D88Image>;
    OutcomeWriter& writer_;
    std::vector<std::unique_ptr<D88Image>> readers_;
    std::unique_ptr<Pool> pool_;
    long index_ = 0;
};

#endif

// Checks in this thread until a second entry is found, and from then on in
// workers: a run over one image starts none.
class Sink : public FoundSink {
public:
    Sink(D88Image& reader, const InfoOptions& options, OutcomeWriter& writer, int jobs)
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
    OutcomeWriter& writer_;
    int jobs_;
    std::unique_ptr<Found> held_;
    bool started_ = false;
    std::unique_ptr<ParallelSink> parallel_;
#endif
};

}  // namespace

CollectionResult checkCollection(const std::vector<const char*>& paths, const InfoOptions& options, int jobs,
                                 D88Image& reader, Console& out) {
    OutcomeWriter writer(options, out);
    Sink sink(reader, options, writer, jobs);
    for (const char* path : paths) {
        if (writer.stopped()) break;
        walkPath(path, sink, options.maps() ? &options.mapFolder->identity() : nullptr, jobs);
    }
    sink.finish();
    return writer.finish();
}
