#include "track_index.h"

namespace {

constexpr std::size_t kFirstSlots = 64;

}  // namespace

void TrackIndex::start(std::uint64_t trackStart) {
    inUse_ = true;
    trackStart_ = trackStart;
    walker = TrackWalker(trackStart);
    // A long walk's table is not kept for the next track, which is most
    // likely a track of 16 records.
    if (slots_.size() > kFirstSlots) {
        std::vector<Slot>().swap(slots_);
    }
    slots_.assign(kFirstSlots, Slot{});
    used_ = 0;
}

std::size_t TrackIndex::slotOf(std::uint32_t id) const {
    // Fibonacci hashing spreads IDs that differ only in R over the table.
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>((id * 2654435769u) >> 7) & mask;
    while (slots_[slot].used && slots_[slot].id != id) slot = (slot + 1) & mask;
    return slot;
}

bool TrackIndex::find(std::uint32_t id, WalkedRecord& record) const {
    if (slots_.empty()) return false;
    const Slot& slot = slots_[slotOf(id)];
    if (!slot.used) return false;
    record = slot.record;
    return true;
}

void TrackIndex::add(const WalkedRecord& record) {
    if (slots_.empty()) slots_.assign(kFirstSlots, Slot{});
    const std::uint32_t id = idOf(record.header);
    Slot& slot = slots_[slotOf(id)];
    if (slot.used) return;
    slot = Slot{record, id, true};
    if (++used_ * 2 > slots_.size()) grow();
}

void TrackIndex::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
        if (s.used) slots_[slotOf(s.id)] = s;
    }
}
