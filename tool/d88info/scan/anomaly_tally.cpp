#include "tool/d88info/scan/anomaly_tally.h"

#include <cstdarg>
#include <cstdio>

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

TalliedAnomaly& AnomalyTally::newEntry(AnomalyKind kind) {
    entries_.push_back(TalliedAnomaly{kind, AnomalyClass::Note, 0, {}});
    entryOf_[static_cast<int>(kind)] = static_cast<int>(entries_.size());
    return entries_.back();
}

void AnomalyTally::add(AnomalyKind kind, AnomalyClass anomalyClass, const std::string& particulars, long count) {
    const bool kept = keeps(kind);
    TalliedAnomaly& entry = entryFor(kind);
    entry.count += count;
    if (anomalyClass == AnomalyClass::Damage) entry.anomalyClass = AnomalyClass::Damage;
    if (kept) entry.particulars.push_back(particulars);
}

bool AnomalyTally::hasDamage() const {
    for (const TalliedAnomaly& entry : entries_) {
        if (entry.anomalyClass == AnomalyClass::Damage) return true;
    }
    return false;
}
