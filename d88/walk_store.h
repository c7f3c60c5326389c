#ifndef D88_WALK_STORE_H
#define D88_WALK_STORE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "d88/chunked_array.h"
#include "d88/header_cache.h"
#include "d88/image_file.h"
#include "d88/keyed_table.h"
#include "d88/track_walker.h"

// Every record header that walks have read, kept so that no walk reads a
// record another walk has read, and no search walks what another has passed.
//
// What follows a record header is fixed by the file alone: the next header
// stands right behind its data. So the records of all walks form chains, kept
// as runs (records read one after another from some start), and a walk that
// reaches a record already kept goes on over the run that holds it instead of
// reading it again. Where a walk ends depends on its own record index as well
// (the count of the header just read, the bound of kMaxRecords): in a run
// entered at index f by a walk at its own index b, the walk ends at the first
// record j with count - 1 - j = b - f, or at j = f + kMaxRecords - 1 - b. Each
// run keeps, for every ID and every value of count - 1 - j, its records in
// order with skew-binary jump pointers (Myers), so the first one at or after
// any index is found in logarithmic time: a search, and the end of a walk, cost
// a few lookups per run crossed, whatever the length of the walk, and no image
// can make walks over one chain quadratic.
//
// At most kMaxRecords records are kept: 56 bytes each (the record and its place
// in a table of positions), and up to 56 more where their IDs and ends are
// looked up; where that many are kept, or memory runs out, the walk in
// progress goes on reading for itself, and the store starts afresh for the next
// one.
class WalkStore {
public:
    static constexpr std::size_t kMaxRecords = kMaxKeptRecords;

    // The first record whose ID is `id` (recordId) of the walk from `start`;
    // false when the walk ends first.
    bool find(ImageFile& file, HeaderCache& headers, std::uint64_t start, std::uint32_t id, WalkedRecord& found);
    // Hands every record of the walk from `start` to `visitor`; why it ended
    // (WalkEnd::Going where the visitor stopped it). The one operation that may
    // throw (std::bad_alloc): telling copies apart on a walk across runs takes
    // a table of the walk's own, up to 65,535 entries.
    WalkEnd walk(ImageFile& file, HeaderCache& headers, std::uint64_t start, WalkVisitor& visitor);
    // The same, where the records before `alone` (a position past `start`)
    // are read straight from the file and not kept: a checker's one pass
    // over a track that no other walk meets, up to where the next one
    // starts. From the first record at or past `alone`, or the first the
    // store holds, the walk goes on through the store, so that no chain is
    // read more than twice.
    WalkEnd walk(ImageFile& file, HeaderCache& headers, std::uint64_t start, WalkVisitor& visitor, std::uint64_t alone);
    // Forgets every record.
    void clear();
    // Whether a run holds more than `records` records: walks that long may
    // well be met again by the walks of the next disk.
    bool holdsRunOver(std::size_t records) const;

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The records of one run with one value each (an ID, or count - 1 - j), in
    // order: the last of each value, and for each record the one before it
    // with its value and a jump pointer further back.
    struct Values {
        KeyedTable last;
        ChunkedArray<std::uint32_t> previous, jump, rank;
        bool add(std::uint64_t value, std::uint32_t index);
        void clear();
        // The first record at or after `from` with `value`; kNone for none.
        std::uint32_t firstFrom(std::uint64_t value, std::uint32_t from) const;
    };
    enum class RunState { Open, Linked, Ended };
    struct Run {
        ChunkedArray<WalkedRecord> records;
        // Taken up only where a search looks back over what the run holds, and
        // for the ends of walks that entered it other than at its first record.
        Values ids, keys;
        std::uint32_t idsTaken = 0, keysTaken = 0;  // records in ids, keys
        // Where a walk that entered at the first record, as its own first,
        // ends; kNone while the run holds no such record.
        std::uint32_t firstWalkEnd = kNone;
        std::uint64_t next = 0;  // header position of the record after the last
        RunState state = RunState::Open;
        WalkEnd end = WalkEnd::Going;              // for Ended: CountZero or EndOfFile
        std::uint32_t linkRun = 0, linkIndex = 0;  // for Linked: the record at `next`
    };
    enum class Step { Added, Linked, Ended, ReadError, Full };

    // Where a walk is: in run `run` at index `index`, at its own record index
    // `walkIndex`.
    struct Cursor {
        std::uint32_t run = 0, index = 0, from = 0;
        std::int64_t walkIndexAtFrom = 0;
        std::int64_t walkIndex() const { return walkIndexAtFrom + (index - from); }
    };

    // The first record of each ID a walk has passed outside the run it is in.
    class FirstCopies;
    // The walk from `position`, at its own record index `walkIndex`, through
    // the store; `earlier` holds what it passed before.
    WalkEnd walkOn(ImageFile& file, HeaderCache& headers, std::uint64_t position, std::int64_t walkIndex,
                   FirstCopies& earlier, WalkVisitor& visitor);
    bool enter(std::uint64_t start, Cursor& at);
    Step extend(ImageFile& file, HeaderCache& headers, std::uint32_t run);
    // Takes every record the run holds into its ids (or its keys); false
    // when memory ran out.
    static bool takeIds(Run& run);
    static bool takeKeys(Run& run);
    // The index in the cursor's run after which the walk ends by its count or
    // its bound, among the records the run holds now; kNone if none does.
    // Sets `ok` false when memory ran out.
    std::uint32_t endInRun(const Cursor& at, bool& ok);

    // Where a record of the first run stands, by its position (the run's
    // records are in file order); of any other, in places_, which takes the
    // first run's records too once there is a second.
    std::uint64_t placeOf(std::uint64_t position) const;

    // A fresh run: one of those kept from the last clear() where there is one.
    std::unique_ptr<Run> newRun();

    std::vector<std::unique_ptr<Run>> runs_;
    // Runs of a track's length, emptied, for the walks of the next disk: no
    // run is allocated again disk after disk.
    std::vector<std::unique_ptr<Run>> spare_;
    KeyedTable places_;  // header position -> run << 32 | index
    std::size_t kept_ = 0;
    // The first and the last header position among the records kept.
    std::uint64_t lowest_ = UINT64_MAX, highest_ = 0;
};

#endif
