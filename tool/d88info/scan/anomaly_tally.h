#ifndef TOOL_D88INFO_SCAN_ANOMALY_TALLY_H
#define TOOL_D88INFO_SCAN_ANOMALY_TALLY_H

#include <string>
#include <vector>

#include "tool/d88info/info_limits.h"
#include "tool/d88info/scan/anomaly_kinds.h"

// One kind of anomaly of an image or a disk, however many times it was found.
struct TalliedAnomaly {
    AnomalyKind kind;
    AnomalyClass anomalyClass;  // the worst of its instances
    long count = 0;             // places found; for sector-status, the records
    // What and where, for a person: of a kind found many times a disk the
    // first kFirstPlaces, of any other kind every one.
    std::vector<std::string> particulars;
};

// Per kind a count and the first places, in the order the kinds were first
// found; nothing grows with the number of records.
class AnomalyTally {
public:
    static constexpr std::size_t kFirstPlaces = kPlacesKept;

    // Whether the next instance of `kind` keeps its particulars (so whether
    // they are worth writing out).
    bool keeps(AnomalyKind kind) const {
        if (!kindInfo(kind).manyADisk) return true;
        const int slot = entryOf_[static_cast<int>(kind)];
        return slot == 0 || entries_[static_cast<std::size_t>(slot - 1)].particulars.size() < kFirstPlaces;
    }
    void add(AnomalyKind kind, AnomalyClass anomalyClass, const std::string& particulars, long count = 1);
    void add(AnomalyKind kind, const std::string& particulars) { add(kind, kindInfo(kind).anomalyClass, particulars); }
    // An instance whose particulars are not kept.
    void count(AnomalyKind kind, AnomalyClass anomalyClass) {
        TalliedAnomaly& entry = entryFor(kind);
        ++entry.count;
        if (anomalyClass == AnomalyClass::Damage) entry.anomalyClass = AnomalyClass::Damage;
    }

    const std::vector<TalliedAnomaly>& all() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    bool hasDamage() const;

private:
    TalliedAnomaly& entryFor(AnomalyKind kind) {
        const int slot = entryOf_[static_cast<int>(kind)];
        return slot != 0 ? entries_[static_cast<std::size_t>(slot - 1)] : newEntry(kind);
    }
    TalliedAnomaly& newEntry(AnomalyKind kind);

    std::vector<TalliedAnomaly> entries_;
    int entryOf_[kAnomalyKindCount] = {};  // index + 1 in entries_, 0 for none yet
};

#endif
