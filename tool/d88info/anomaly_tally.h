#ifndef TOOL_D88INFO_ANOMALY_TALLY_H
#define TOOL_D88INFO_ANOMALY_TALLY_H

#include <string>
#include <vector>

#include "anomaly_kinds.h"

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
    static constexpr std::size_t kFirstPlaces = 3;

    // Whether the next instance of `kind` keeps its particulars (so whether
    // they are worth writing out).
    bool keeps(AnomalyKind kind) const;
    void add(AnomalyKind kind, AnomalyClass anomalyClass, const std::string& particulars, long count = 1);
    void add(AnomalyKind kind, const std::string& particulars) { add(kind, kindInfo(kind).anomalyClass, particulars); }
    // An instance whose particulars are not kept.
    void count(AnomalyKind kind, AnomalyClass anomalyClass);

    const std::vector<TalliedAnomaly>& all() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    bool hasDamage() const;

private:
    TalliedAnomaly& entryFor(AnomalyKind kind);

    std::vector<TalliedAnomaly> entries_;
};

// printf into a string of any length.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

#endif
