/*
 * Tallies anomalies by kind: each instance finds or creates its kind's entry and updates it there.
 */
#include "tool/d88info/scan/anomaly_tally.h"

TalliedAnomaly& AnomalyTally::newEntry(AnomalyKind kind) {
    entries_.push_back(TalliedAnomaly{kind, AnomalyClass::Note, 0, {}});
    // Taken after the push, so the first entry gets 1, not 0.
    entryOf_[static_cast<int>(kind)] = static_cast<int>(entries_.size());
    return entries_.back();
}

void AnomalyTally::add(AnomalyKind kind, AnomalyClass anomalyClass, const std::string& particulars, long count) {
    const bool kept = keeps(kind);
    TalliedAnomaly& entry = entryFor(kind);
    entry.count += count;
    // Only raised: a later, milder instance leaves Damage standing.
    if (anomalyClass == AnomalyClass::Damage) entry.anomalyClass = AnomalyClass::Damage;
    if (kept) entry.particulars.push_back(particulars);
}

// False for an empty tally.
bool AnomalyTally::hasDamage() const {
    for (const TalliedAnomaly& entry : entries_) {
        if (entry.anomalyClass == AnomalyClass::Damage) return true;
    }
    return false;
}
