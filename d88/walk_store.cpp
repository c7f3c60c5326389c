#include "d88/walk_store.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::int64_t kLastWalkIndex = TrackWalker::kMaxRecords - 1;
// Runs kept emptied for the next disk, each of at most a track's records:
// a few hundred KiB in all.
constexpr std::size_t kSpareRuns = 256;
constexpr std::size_t kSpareRunRecords = 64;

// count - 1 - j of record j: a walk that entered the run at index f at its own
// index b ends at the first record whose key is b - f.
std::uint64_t keyOf(std::int64_t value) { return static_cast<std::uint64_t>(value); }

}  // namespace

bool WalkStore::Values::add(std::uint64_t value, std::uint32_t index) {
    // Room for the record first, then its value's last record swapped for it
    // in one lookup: where either fails, nothing of the record stays.
    try {
        previous.push_back(kNone);
        jump.push_back(index);
        rank.push_back(0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::uint64_t before = KeyedTable::kNoValue;
    if (!last.exchange(value, index, before)) {
        previous.pop_back();
        jump.pop_back();
        rank.pop_back();
        return false;
    }
    if (before == KeyedTable::kNoValue) return true;  // a first record is its own root
    const auto p = static_cast<std::uint32_t>(before);
    const std::uint32_t q = jump[p];
    previous[index] = p;
    jump[index] = q != p && rank[p] - rank[q] == rank[q] - rank[jump[q]] ? jump[q] : p;
    rank[index] = rank[p] + 1;
    return true;
}

// Gives the earliest record at or after `from` with this value. For records 2, 5 and 9 and `from`
// 4, it starts at 9, moves to 5 and stops there, as 2 lies before `from`.
std::uint32_t WalkStore::Values::firstFrom(std::uint64_t value, std::uint32_t from) const {
    const std::uint64_t lastIndex = last.find(value);
    if (lastIndex == KeyedTable::kNoValue || lastIndex < from) return kNone;
    auto u = static_cast<std::uint32_t>(lastIndex);
    // Back along the records of this value while the one before is still at
    // or after `from`, by the jump pointer where it lands there too.
    while (previous[u] != kNone && previous[u] >= from) u = jump[u] >= from ? jump[u] : previous[u];
    return u;
}

void WalkStore::Values::clear() {
    last.clear();
    previous.clear();
    jump.clear();
    rank.clear();
}

void WalkStore::clear() {
    for (std::unique_ptr<Run>& run : runs_) {
        // A run of a track's length is kept to be used again; a long one's
        // memory is given back.
        if (spare_.size() >= kSpareRuns || run->records.size() > kSpareRunRecords) continue;
        run->records.clear();
        run->ids.clear();
        run->keys.clear();
        *run = Run{std::move(run->records), std::move(run->ids), std::move(run->keys)};
        try {
            spare_.push_back(std::move(run));
        } catch (const std::bad_alloc&) {
            // Freed with the others instead.
        }
    }
    std::vector<std::unique_ptr<Run>>().swap(runs_);
    places_.clear();
    kept_ = 0;
    lowest_ = UINT64_MAX;
    highest_ = 0;
}

std::unique_ptr<WalkStore::Run> WalkStore::newRun() {
    if (spare_.empty()) return std::make_unique<Run>();
    std::unique_ptr<Run> run = std::move(spare_.back());
    spare_.pop_back();
    return run;
}

std::uint64_t WalkStore::placeOf(std::uint64_t position) const {
    // Most walks of a checker go over the file in order, past every record
    // kept so far: no lookup for them.
    if (runs_.empty() || position < lowest_ || position > highest_) return KeyedTable::kNoValue;
    if (runs_.size() > 1) return places_.find(position);
    const ChunkedArray<WalkedRecord>& records = runs_[0]->records;
    std::size_t low = 0, high = records.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (records[middle].headerPosition < position) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < records.size() && records[low].headerPosition == position ? low : KeyedTable::kNoValue;
}

bool WalkStore::holdsRunOver(std::size_t records) const {
    for (const auto& run : runs_) {
        if (run->records.size() > records) return true;
    }
    return false;
}

bool WalkStore::enter(std::uint64_t start, Cursor& at) {
    if (kept_ >= kMaxRecords) clear();
    const std::uint64_t place = placeOf(start);
    if (place != KeyedTable::kNoValue) {
        const auto index = static_cast<std::uint32_t>(place);
        at = Cursor{static_cast<std::uint32_t>(place >> 32), index, index, 0};
        return true;
    }
    if (runs_.size() == 1) {
        // From the second run on, where a record stands is looked up in places_.
        const Run& first = *runs_[0];
        for (std::uint32_t i = 0; i < first.records.size(); ++i) {
            if (!places_.put(first.records[i].headerPosition, i)) return false;
        }
    }
    try {
        runs_.push_back(newRun());
    } catch (const std::bad_alloc&) {
        return false;
    }
    runs_.back()->next = start;
    at = Cursor{static_cast<std::uint32_t>(runs_.size() - 1), 0, 0, 0};
    return true;
}

WalkStore::Step WalkStore::extend(ImageFile& file, HeaderCache& headers, std::uint32_t run) {
    Run& r = *runs_[run];
    if (r.state == RunState::Linked) return Step::Linked;
    if (r.state == RunState::Ended) return Step::Ended;
    const std::uint64_t place = placeOf(r.next);
    if (place != KeyedTable::kNoValue) {
        r.state = RunState::Linked;
        r.linkRun = static_cast<std::uint32_t>(place >> 32);
        r.linkIndex = static_cast<std::uint32_t>(place);
        return Step::Linked;
    }
    if (kept_ >= kMaxRecords) return Step::Full;
    SectorHeader header{};
    const WalkEnd read = readRecordHeader(file, r.next, header, &headers);
    if (read == WalkEnd::ReadError) return Step::ReadError;
    if (read != WalkEnd::Going) {
        r.state = RunState::Ended;
        r.end = read;
        return Step::Ended;
    }
    const auto index = static_cast<std::uint32_t>(r.records.size());
    const WalkedRecord record{r.next, header};
    bool kept = false;
    try {
        r.records.push_back(record);
        kept = runs_.size() == 1 || places_.put(record.headerPosition, std::uint64_t{run} << 32 | index);
    } catch (const std::bad_alloc&) {
        kept = false;
    }
    if (!kept) {
        // What this run holds may now be partial: nothing more is read into
        // the store, which starts afresh for the next walk.
        kept_ = kMaxRecords;
        r.state = RunState::Ended;
        r.end = WalkEnd::Going;
        if (r.records.size() > index) r.records.pop_back();
        return Step::Full;
    }
    lowest_ = std::min(lowest_, record.headerPosition);
    highest_ = std::max(highest_, record.headerPosition);
    r.next = record.nextHeader();
    if (r.firstWalkEnd == kNone && endAfterRecord(header, index) != WalkEnd::Going) r.firstWalkEnd = index;
    ++kept_;
    return Step::Added;
}

bool WalkStore::takeIds(Run& run) {
    for (; run.idsTaken < run.records.size(); ++run.idsTaken) {
        if (!run.ids.add(recordId(run.records[run.idsTaken].header), run.idsTaken)) return false;
    }
    return true;
}

// A count of 13 gives record 5 the key 13 - 1 - 5 = 7, so it ends a walk that entered at record 3
// with walk index 10.
bool WalkStore::takeKeys(Run& run) {
    for (; run.keysTaken < run.records.size(); ++run.keysTaken) {
        const std::int64_t count = run.records[run.keysTaken].header.sectorCount;
        if (!run.keys.add(keyOf(count - 1 - run.keysTaken), run.keysTaken)) return false;
    }
    return true;
}

// Gives the first held record that ends this cursor's walk, or kNone. `ok` is written only where
// keys are needed, so the caller sets it to true beforehand.
std::uint32_t WalkStore::endInRun(const Cursor& at, bool& ok) {
    Run& r = *runs_[at.run];
    if (at.from == 0 && at.walkIndexAtFrom == 0) return r.firstWalkEnd;
    ok = takeKeys(r);
    if (!ok) return kNone;
    std::uint32_t end = r.keys.firstFrom(keyOf(at.walkIndexAtFrom - at.from), at.from);
    // The record where the walk index reaches its limit; it matters only if the run holds it and
    // no count ends the walk sooner.
    const std::int64_t bound = at.from + (kLastWalkIndex - at.walkIndexAtFrom);
    if (bound < static_cast<std::int64_t>(r.records.size()) && (end == kNone || bound < end)) {
        end = static_cast<std::uint32_t>(bound);
    }
    return end;
}

// False stands for a walk that ended without the ID and for a read error alike.
bool WalkStore::find(ImageFile& file, HeaderCache& headers, std::uint64_t start, std::uint32_t id,
                     WalkedRecord& found) {
    Cursor at;
    std::uint64_t position = start;
    std::int64_t walkIndex = 0;
    if (enter(start, at)) {
        for (;;) {
            Run& r = *runs_[at.run];
            // Among what the run holds: the first record of the ID, and where
            // the walk ends.
            bool ok = true;
            const std::uint32_t end = r.records.size() > at.from ? endInRun(at, ok) : kNone;
            if (!ok || !takeIds(r)) {
                // A failed add may leave the indexes incomplete, so the store is marked for
                // clearing. `position` and `walkIndex` still name the track's start, and the
                // walker below begins again from there.
                kept_ = kMaxRecords;
                break;
            }
            const std::uint32_t first = r.ids.firstFrom(id, at.from);
            if (first != kNone && (end == kNone || first <= end)) {
                found = r.records[first];
                return true;
            }
            if (end != kNone) return false;
            // The walk goes on past the run's last record.
            at.index = static_cast<std::uint32_t>(r.records.size());
            Step step = Step::Added;
            while ((step = extend(file, headers, at.run)) == Step::Added) {
                const WalkedRecord& record = r.records[at.index];
                if (recordId(record.header) == id) {
                    found = record;
                    return true;
                }
                if (endAfterRecord(record.header, at.walkIndex()) != WalkEnd::Going) return false;
                ++at.index;
            }
            if (step == Step::Linked) {
                // The walk index carries over, because whether a shared record ends a walk depends
                // on how many records that walk passed before it.
                at = Cursor{r.linkRun, r.linkIndex, r.linkIndex, at.walkIndex()};
                continue;
            }
            if (step != Step::Full) return false;
            position = r.next;
            walkIndex = at.walkIndex();
            break;
        }
    }
    // The store is full or out of memory: this walk reads on for itself.
    TrackWalker walker(position, static_cast<std::int32_t>(walkIndex));
    WalkedRecord record;
    while (walker.next(file, record, &headers)) {
        if (recordId(record.header) == id) {
            found = record;
            return true;
        }
    }
    return false;
}

// A short list looked through, and a table once the IDs are many: most
// walks pass a few dozen records.
class WalkStore::FirstCopies {
public:
    // The first record of `id` passed, or nullptr.
    const WalkedRecord* find(std::uint32_t id) const {
        if (count_ <= kListed) {
            for (std::size_t i = 0; i < count_; ++i) {
                if (recordId(listed_[i].header) == id) return &listed_[i];
            }
            return nullptr;
        }
        const std::uint64_t at = index_.find(id);
        return at == KeyedTable::kNoValue ? nullptr : &firsts_[static_cast<std::size_t>(at)];
    }
    // Takes `record` where its ID is new. May throw std::bad_alloc.
    void remember(const WalkedRecord& record) {
        if (find(recordId(record.header)) == nullptr) take(record);
    }
    // Takes `record`, whose ID find() has just not found.
    void take(const WalkedRecord& record) {
        if (count_ < kListed) {
            listed_[count_++] = record;
            return;
        }
        if (count_ == kListed) {
            // From here on by the table: the listed ones move into it.
            for (const WalkedRecord& first : listed_) add(first);
        }
        add(record);
        ++count_;
    }

private:
    static constexpr std::size_t kListed = 32;
    void add(const WalkedRecord& record) {
        firsts_.push_back(record);
        if (!index_.put(recordId(record.header), firsts_.size() - 1)) throw std::bad_alloc();
    }
    WalkedRecord listed_[kListed];
    std::size_t count_ = 0;
    std::vector<WalkedRecord> firsts_;
    KeyedTable index_;
};

WalkEnd WalkStore::walk(ImageFile& file, HeaderCache& headers, std::uint64_t start, WalkVisitor& visitor) {
    FirstCopies earlier;
    return walkOn(file, headers, start, 0, earlier, visitor);
}

WalkEnd WalkStore::walk(ImageFile& file, HeaderCache& headers, std::uint64_t start, WalkVisitor& visitor,
                        std::uint64_t alone) {
    FirstCopies earlier;
    TrackWalker walker(start);
    WalkedRecord record;
    std::int64_t walkIndex = 0;
    while (walker.end() == WalkEnd::Going) {
        // The walk meets the next track, or a record the store holds: the
        // store takes it from here, at this record, whose header is not read
        // again (the window may have moved on since the store read it).
        const std::uint64_t at = walker.position();
        if (at >= alone || placeOf(at) != KeyedTable::kNoValue) {
            return walkOn(file, headers, at, walkIndex, earlier, visitor);
        }
        if (!walker.next(file, record, &headers)) break;
        const WalkedRecord* first = earlier.find(recordId(record.header));
        if (!visitor.visit(record, first)) return WalkEnd::Going;
        if (first == nullptr) earlier.take(record);
        ++walkIndex;
    }
    return walker.end();
}

WalkEnd WalkStore::walkOn(ImageFile& file, HeaderCache& headers, std::uint64_t position, std::int64_t walkIndex,
                          FirstCopies& earlier, WalkVisitor& visitor) {
    // The first record of each ID in the runs crossed before the one the walk
    // is in (and in what it read for itself): within one run, the jump
    // pointers find the first copy.
    bool crossed = walkIndex > 0;
    const auto earlierCopy = [&](std::uint32_t id) -> const WalkedRecord* {
        return crossed ? earlier.find(id) : nullptr;
    };

    // For each record the walk passed in the run it is in, from where it
    // entered: the first of its ID since then. A record's is its previous
    // copy's where that copy is passed too, so each takes one step.
    std::vector<std::uint32_t> firstSinceEntry;

    Cursor at;
    if (enter(position, at)) {
        at.walkIndexAtFrom = walkIndex;
        for (;;) {
            Run& r = *runs_[at.run];
            firstSinceEntry.clear();
            Step step = Step::Added;
            while (at.index < r.records.size() || (step = extend(file, headers, at.run)) == Step::Added) {
                if (!takeIds(r)) throw std::bad_alloc();
                const WalkedRecord& record = r.records[at.index];
                const WalkedRecord* first = earlierCopy(recordId(record.header));
                const std::uint32_t previous = r.ids.previous[at.index];
                const std::uint32_t firstHere =
                    previous != kNone && previous >= at.from ? firstSinceEntry[previous - at.from] : at.index;
                firstSinceEntry.push_back(firstHere);
                if (first == nullptr && firstHere != at.index) first = &r.records[firstHere];
                if (!visitor.visit(record, first)) return WalkEnd::Going;
                const WalkEnd end = endAfterRecord(record.header, at.walkIndex());
                if (end != WalkEnd::Going) return end;
                ++at.index;
            }
            if (step == Step::Ended) return r.end;
            if (step == Step::ReadError) return WalkEnd::ReadError;
            // The walk leaves this run: what it passed here counts as earlier.
            for (std::uint32_t i = at.from; i < at.index; ++i) earlier.remember(r.records[i]);
            crossed = true;
            if (step == Step::Linked) {
                at = Cursor{r.linkRun, r.linkIndex, r.linkIndex, at.walkIndex()};
                continue;
            }
            position = r.next;
            walkIndex = at.walkIndex();
            break;
        }
    }
    crossed = true;
    TrackWalker walker(position, static_cast<std::int32_t>(walkIndex));
    WalkedRecord record;
    while (walker.next(file, record, &headers)) {
        const WalkedRecord* first = earlierCopy(recordId(record.header));
        if (!visitor.visit(record, first)) return WalkEnd::Going;
        if (first == nullptr) earlier.take(record);
    }
    return walker.end();
}
